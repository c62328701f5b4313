#pragma once

#include <QString>

#include <stdexcept>

namespace tintwork {

// A request that the transfer refused, or settings it cannot use, with a
// description for the player. Defined here in full: the program throws it
// without the transfer module, the module's code throws it inside the module.
class TransferError : public std::runtime_error {
public:
    explicit TransferError(const QString& description)
        : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromUtf8(what()); }
};

} // namespace tintwork
