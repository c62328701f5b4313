#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tintwork {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, so a request
// to quit (or the end of the session) runs the program's orderly close. A
// second such signal ends the process at once. Made just before the event loop
// runs: the signals keep their default until then, which ends a start at once.
// One file per platform, which CMake chooses: QuitSignalsLinux.cpp;
// QuitSignalsWindows.cpp, where no such signal comes and this does nothing.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tintwork
