/*
 * Keeps what a Transfer on the UI thread and its worker share, under one mutex: the owner pointer,
 * the abandonment mark, the connection's open sockets and the multi handle. The worker opens and
 * closes sockets and posts results through it. The UI thread raises the mark or detaches, which
 * shuts every socket down and wakes the multi handle, so the worker's waits end without the UI
 * thread waiting for it.
 */
#include "campaign/TransferLink.h"

#include "campaign/TransferSockets.h"

#include <algorithm>
#include <limits>

namespace tintwork {

void Transfer::Link::post(quint64 request, std::function<void(Transfer&)> call) {
    const std::lock_guard lock(mutex_);
    if (!owner_ || abandoned(request))
        return;
    Transfer* owner = owner_;
    QMetaObject::invokeMethod(
        owner, [owner, call = std::move(call)] { call(*owner); }, Qt::QueuedConnection);
}

curl_socket_t Transfer::Link::openSocket(quint64 request, int family, int type, int protocol) {
    const std::lock_guard lock(mutex_);
    // Given up meanwhile: no new connection.
    if (abandoned(request))
        return CURL_SOCKET_BAD;
    // The socket is opened and listed under the same lock that abandonBelow takes, so no socket
    // escapes its shutdown.
    const curl_socket_t socket = openSystemSocket(family, type, protocol);
    if (socket != CURL_SOCKET_BAD)
        sockets_.push_back(socket);
    return socket;
}

int Transfer::Link::closeSocket(curl_socket_t socket) {
    const std::lock_guard lock(mutex_);
    std::erase(sockets_, socket);
    return closeSystemSocket(socket);
}

void Transfer::Link::setMulti(CURLM* multi) {
    const std::lock_guard lock(mutex_);
    multi_ = multi;
}

void Transfer::Link::abandonBelow(quint64 request) {
    const std::lock_guard lock(mutex_);
    // max keeps the mark from falling: after detach sets it to the maximum, abandonBelow(5) leaves
    // it there.
    abandonedBelow_ = std::max(abandonedBelow_.load(), request);
    dropConnection();
}

void Transfer::Link::detach() {
    const std::lock_guard lock(mutex_);
    owner_ = nullptr;
    // The highest mark makes every request abandoned, so no socket opens and no post is queued.
    abandonedBelow_ = std::numeric_limits<quint64>::max();
    dropConnection();
}

void Transfer::Link::dropConnection() {
    for (const curl_socket_t socket : sockets_)
        shutdownSystemSocket(socket);
    if (multi_)
        curl_multi_wakeup(multi_);
}

} // namespace tintwork
