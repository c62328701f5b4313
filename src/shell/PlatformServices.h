#pragma once

#include "app/Platform.h"

#include <QStringList>

namespace tintwork {

// The real platform services the program wires in (sound lives in its own file).

// Message boxes with the window system's own dialog.
class QtMessageBox : public MessageBox {
public:
    int show(const QString& text, int style, const QString& title = QString()) override;
};

// Starts a program as a detached process: the path is one program path, never
// split on spaces and never given to a shell.
class ProcessLauncher : public Launcher {
public:
    bool start(const QString& programPath) override;
};

// Names the operating system knows: host, logged-on user, system-information tool.
class OsSystemNames : public SystemNames {
public:
    QString machineName() override;
    QString logonName() override;
    QString systemInfoProgram() override;

    // The system-information programs looked for in PATH, best first.
    static const QStringList& systemInfoCandidates();
};

} // namespace tintwork
