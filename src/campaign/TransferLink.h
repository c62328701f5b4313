#pragma once

#include "campaign/Transfer.h"

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tintwork {

// What the Transfer (on the UI thread) and its worker share. The worker may still
// be ending a connection after the Transfer is gone, so the link is shared by both
// and reports reach the Transfer only while it exists.
//
// The link knows every socket of the connection: giving a request up shuts them
// down, which ends every wait of libcurl's on the network at once, also in the
// phases where libcurl waits by itself without asking us (a TLS handshake, the
// server's answer to a stored file), and it wakes the multi handle's poll.
class Transfer::Link {
public:
    explicit Link(Transfer* owner) : owner_(owner) {}

    // Requests below this number are abandoned.
    bool abandoned(quint64 request) const { return request < abandonedBelow_; }

    // From the worker: runs `call` on the Transfer's thread, unless the Transfer is
    // gone or the request has been given up.
    void post(quint64 request, std::function<void(Transfer&)> call);

    // A socket for the request's connection; none once the request is given up.
    curl_socket_t openSocket(quint64 request, int family, int type, int protocol);
    // Under the lock, so that a shutdown never reaches a number already reused.
    int closeSocket(curl_socket_t socket);
    void setMulti(CURLM* multi);

    // From the UI thread; neither waits for the worker.
    void abandonBelow(quint64 request);
    void detach();

private:
    std::mutex mutex_;
    Transfer* owner_;
    std::atomic<quint64> abandonedBelow_{0};
    std::vector<curl_socket_t> sockets_;
    CURLM* multi_ = nullptr;

    void dropConnection();
};

} // namespace tintwork
