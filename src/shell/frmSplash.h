#pragma once

#include "shell/Forms.h"

#include <QWidget>

namespace tintwork {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(Forms& forms);

private:
    Forms& forms_;
};

} // namespace tintwork
