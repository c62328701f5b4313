#pragma once

#include "shell/Forms.h"

#include <QWidget>

namespace tintwork {

class Desktop : public QWidget {
    Q_OBJECT
public:
    explicit Desktop(Forms& forms);
    bool soundOn() const { return false; }
private:
    Forms& forms_;
};

} // namespace tintwork
