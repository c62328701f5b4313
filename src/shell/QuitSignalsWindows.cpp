#include "shell/QuitSignals.h"

namespace tintwork {

// Windows sends a program no such signals: the session's end reaches it as
// commitDataRequest alone.
QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), onQuit_(std::move(onQuit)) {}
QuitSignals::~QuitSignals() = default;

} // namespace tintwork
