#pragma once

#include "shell/Forms.h"

#include <QDialog>

namespace tintwork {

class FrmCongratuation : public QDialog {
    Q_OBJECT
public:
    explicit FrmCongratuation(Forms& forms);

private:
    Forms& forms_;
};

} // namespace tintwork
