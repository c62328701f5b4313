#pragma once

#include "shell/Forms.h"

#include <QWidget>

namespace tintwork {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(Forms& forms);
    // Reads the help file; false with a message for the player when it cannot.
    bool load(const QString& path, QString* problem);
private:
    Forms& forms_;
};

} // namespace tintwork
