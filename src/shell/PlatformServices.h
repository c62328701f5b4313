#pragma once

#include "app/Platform.h"
#include "shell/WindowSystem.h"

namespace tintwork {

// The real platform services the program wires in (sound lives in its own file).

// Message boxes with the window system's own dialog. `reserve` is how
// much wider than its title a box must be for the title to show whole (see
// titleBarReserve()).
class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(int reserve = titleBarReserve()) : titleBarReserve_(reserve) {}
    int show(const QString& text, int style, const QString& title = QString()) override;

private:
    int titleBarReserve_;
};

// Starts a program as a detached process: the path is one program path, never
// split on spaces and never given to a shell.
class ProcessLauncher : public Launcher {
public:
    bool start(const QString& programPath) override;
};

// Names the operating system knows: host, logged-on user, system-information tool.
// One file per platform, which CMake chooses: SystemNamesLinux.cpp,
// SystemNamesWindows.cpp.
class OsSystemNames : public SystemNames {
public:
    QString machineName() override;
    QString logonName() override;
    QString systemInfoProgram() override;
};

} // namespace tintwork
