#pragma once

#include "shell/Forms.h"

#include <QMainWindow>

namespace tintwork {

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(Forms& forms);
    Desktop* desktop() const { return nullptr; }
    QString statusPanelText(int panel) const;
private:
    Forms& forms_;
};

} // namespace tintwork
