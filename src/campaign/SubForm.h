#pragma once

#include "shell/Forms.h"

#include <QWidget>

namespace tintwork {

class SubForm : public QWidget {
    Q_OBJECT
public:
    explicit SubForm(Forms& forms);

private:
    Forms& forms_;
};

} // namespace tintwork
