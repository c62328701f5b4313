#pragma once

#include "campaign/Transfer.h"
#include "campaign/UploadTexts.h"

#include <curl/curl.h>

#include <memory>
#include <vector>

namespace tintwork {

// What libcurl's result says of a failed upload.
UploadFailure uploadFailureOf(CURLcode code);

// The connection and the libcurl handle; every member function runs on the
// worker thread. libcurl's callbacks are mapped onto the states of a request.
class Transfer::Session {
public:
    explicit Session(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    ~Session() { discard(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void put(quint64 request, const ServerSettings& server, const QByteArray& data,
             const QString& remote);
    void close(quint64 request);
    // Ends the connection without reporting anything.
    void discard() {
        quiet_ = true;
        hangUp();
        quiet_ = false;
    }

private:
    std::shared_ptr<Link> link_;
    quint64 request_ = 0;
    ServerSettings server_;
    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr; // holds curl_'s connection from a PUT until its CLOSE
    UploadState stage_ = UploadState::None;
    bool quiet_ = false;
    bool performing_ = false;
    bool closedWhilePerforming_ = false;
    curl_socket_t control_ = CURL_SOCKET_BAD; // the command connection, once the server greeted
    std::vector<curl_socket_t> dialing_;      // sockets opened before that
    QByteArray upload_;
    qsizetype uploadOffset_ = 0;
    bool uploadRead_ = false;
    QByteArray replyBytes_;
    QString lastReply_;
    int dataPort_ = 0;

    bool abandoned() const;
    // Runs the request until it ends or is abandoned; libcurl's result.
    CURLcode perform();
    void hangUp();
    void configure(const ServerSettings& server, const QString& remote);
    void emitState(UploadState state, const QString& info = QString());
    // Reports the phases after the last one reached up to this one, in order.
    void reach(UploadState phase, const QString& info = QString());
    // Whether the request has got as far as this phase (one of kUploadPhases).
    bool reached(UploadState phase) const;
    void replyLine(const QString& line);

    static int resolverStart(void*, void*, void* self);
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address);
    static int socketOptions(void* self, curl_socket_t socket, curlsocktype);
    static int closeSocket(void* self, curl_socket_t socket);
    static size_t readUpload(char* buffer, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow);
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
};

} // namespace tintwork
