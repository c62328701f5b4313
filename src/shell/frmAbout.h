#pragma once

#include "shell/Forms.h"

#include <QDialog>

namespace tintwork {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Forms& forms);
    bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);
    void StartSysInfo();
private:
    Forms& forms_;
};

} // namespace tintwork
