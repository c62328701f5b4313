#include "shell/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tintwork {

namespace {

int signalPipe[2] = {-1, -1};
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void setQuitHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kQuitSignals)
        ::sigaction(sig, &action, nullptr);
}

void onSignal(int signalNumber) {
    const char byte = char(signalNumber);
    // Only async-signal-safe work here: the UI thread does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    // The orderly close runs once; a second request to quit ends the process at
    // once, whatever the close is waiting for.
    setQuitHandler(SIG_DFL);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), onQuit_(std::move(onQuit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1 && onQuit_)
            onQuit_();
    });
    setQuitHandler(onSignal);
}

QuitSignals::~QuitSignals() {
    setQuitHandler(SIG_DFL);
}

} // namespace tintwork
