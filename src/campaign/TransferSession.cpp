#include "campaign/TransferSession.h"

#include "campaign/FtpReply.h"
#include "campaign/TransferLink.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

namespace tintwork {

UploadFailure uploadFailureOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return UploadFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return UploadFailure::ConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return UploadFailure::TimedOut;
    case CURLE_USE_SSL_FAILED:
        return UploadFailure::TlsRequired;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        return UploadFailure::UntrustedCertificate;
    case CURLE_SSL_CACERT_BADFILE:
        return UploadFailure::CaFileUnreadable;
    case CURLE_SSL_CONNECT_ERROR:
        return UploadFailure::TlsSetupFailed;
    case CURLE_LOGIN_DENIED:
        return UploadFailure::LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
        return UploadFailure::StoreRefused;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_PORT_FAILED:
        return UploadFailure::ConnectionLost;
    default:
        return UploadFailure::Other;
    }
}

namespace {

// How long a goodbye (QUIT) may wait for the server's answer: the file is stored
// by then, and the player's quit must not wait for a slow server.
constexpr long kGoodbyeSeconds = 2;
// The longest sleep of the worker between two looks at the connection; giving a
// request up wakes it at once.
constexpr int kPollMs = 1000;

// Where a state stands among the phases of a PUT; -1 before the first (and for
// a state that is not a phase).
int phaseIndex(UploadState state) {
    const auto* at = std::find(std::begin(kUploadPhases), std::end(kUploadPhases), state);
    return at == std::end(kUploadPhases) ? -1 : int(at - std::begin(kUploadPhases));
}

} // namespace

bool Transfer::Session::abandoned() const {
    return link_->abandoned(request_);
}

void Transfer::Session::put(quint64 request, const ServerSettings& server, const QByteArray& data,
                            const QString& remote) {
    discard(); // a connection that a former PUT left open
    request_ = request;
    server_ = server;
    stage_ = UploadState::None;
    control_ = CURL_SOCKET_BAD;
    dialing_.clear();
    closedWhilePerforming_ = false;
    upload_ = data;
    uploadOffset_ = 0;
    uploadRead_ = false;
    replyBytes_.clear();
    lastReply_.clear();
    dataPort_ = 0;

    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!curl_ || !multi_) {
        discard();
        emitState(UploadState::Error, QStringLiteral("The transfer could not be started."));
        return;
    }
    link_->setMulti(multi_);
    configure(server, remote);
    performing_ = true;
    const CURLcode result = perform();
    performing_ = false;

    if (result == CURLE_OK) {
        reach(UploadState::ResponseReceived, lastReply_);
        emitState(UploadState::ResponseCompleted);
    } else {
        emitState(
            UploadState::Error,
            failureDescription({.failure = uploadFailureOf(result),
                                .lastReply = lastReply_,
                                .connected = reached(UploadState::Connected),
                                .server = &server_,
                                .dataPort = dataPort_,
                                .otherReason = QString::fromUtf8(curl_easy_strerror(result))}));
    }
    if (closedWhilePerforming_)
        emitState(UploadState::Disconnected);
    if (result != CURLE_OK)
        hangUp(); // reports the end of a connection still open
}

CURLcode Transfer::Session::perform() {
    if (curl_multi_add_handle(multi_, curl_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running > 0 && !abandoned()) {
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0)
            curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl_)
            result = message->data.result;
    // The connection stays in the multi handle for the CLOSE; one given up or failed
    // is closed here.
    curl_multi_remove_handle(multi_, curl_);
    return result;
}

void Transfer::Session::close(quint64 request) {
    request_ = request;
    if (!curl_ || !multi_)
        return;
    if (control_ != CURL_SOCKET_BAD)
        emitState(UploadState::Disconnecting);
    hangUp(); // says QUIT; the socket's close reports the end
}

void Transfer::Session::hangUp() {
    if (curl_ && multi_) {
        // libcurl says goodbye (QUIT) to a connection it keeps with the time-outs of
        // the handle added last: adding the handle once more passes the short one on.
        // Given up, the sockets are shut down and the QUIT fails at once.
        curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, kGoodbyeSeconds);
        if (curl_multi_add_handle(multi_, curl_) == CURLM_OK)
            curl_multi_remove_handle(multi_, curl_);
    }
    if (curl_)
        curl_easy_cleanup(curl_);
    curl_ = nullptr;
    if (multi_) {
        link_->setMulti(nullptr);
        curl_multi_cleanup(multi_);
    }
    multi_ = nullptr;
}

void Transfer::Session::configure(const ServerSettings& server, const QString& remote) {
    // The credentials go to libcurl as options of their own, never inside the URL.
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    const QByteArray url =
        "ftp://" + host.toUtf8() + '/' + QUrl::toPercentEncoding(remote, QByteArray(), "/");
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);

    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_PORT, long(server.port));
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password.constData());
    // Nothing goes in clear: a server that does not take AUTH TLS is left before
    // the login, the data connection is protected too (PROT P), and the commands
    // stay encrypted to the end (no CCC). The certificate is checked against the
    // CAFile, or the system's certificates when there is none.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl_, CURLOPT_FTP_SSL_CCC, long(CURLFTPSSL_CCC_NONE));
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.constData());

    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A request given up during the host's lookup does not wait for the lookup.
    curl_easy_setopt(curl_, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeout));
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.responseTimeout));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, long(server.responseTimeout));

    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload_.size()));
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &Session::readUpload);
    curl_easy_setopt(curl_, CURLOPT_READDATA, this);

    curl_easy_setopt(curl_, CURLOPT_RESOLVER_START_FUNCTION, &Session::resolverStart);
    curl_easy_setopt(curl_, CURLOPT_RESOLVER_START_DATA, this);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETFUNCTION, &Session::openSocket);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, &Session::socketOptions);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &Session::closeSocket);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Session::progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // The server's replies reach us through the debug callback; nothing is printed.
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &Session::debug);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
}

void Transfer::Session::emitState(UploadState state, const QString& info) {
    if (quiet_)
        return;
    const quint64 request = request_;
    link_->post(request, [request, state, info = maskPassword(info, server_.password)](
                             Transfer& transfer) { transfer.report(request, state, info); });
}

void Transfer::Session::reach(UploadState phase, const QString& info) {
    for (int i = phaseIndex(stage_) + 1; i <= phaseIndex(phase); ++i) {
        stage_ = kUploadPhases[i];
        emitState(stage_, stage_ == phase ? info : QString());
    }
}

bool Transfer::Session::reached(UploadState phase) const {
    return phaseIndex(stage_) >= phaseIndex(phase);
}

void Transfer::Session::replyLine(const QString& line) {
    lastReply_ = line;
    if (const int port = dataPortOf(line))
        dataPort_ = port;
    if (!reached(UploadState::Connected)) {
        // The greeting: the one socket still open carries the commands.
        if (dialing_.size() == 1) {
            control_ = dialing_.front();
        } else {
            curl_socket_t active = CURL_SOCKET_BAD;
            if (curl_easy_getinfo(curl_, CURLINFO_ACTIVESOCKET, &active) == CURLE_OK)
                control_ = active;
        }
        dialing_.clear();
        reach(UploadState::Connected);
        return;
    }
    // The answer to the stored file comes once all of it has been handed over.
    if (reached(UploadState::Requesting) && uploadRead_) {
        if (isFinalReply(line) && line.startsWith(u'2'))
            reach(UploadState::ResponseReceived, line);
        else
            reach(UploadState::ReceivingResponse);
    }
}

int Transfer::Session::resolverStart(void*, void*, void* self) {
    static_cast<Session*>(self)->reach(UploadState::ResolvingHost);
    return 0;
}

curl_socket_t Transfer::Session::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* session = static_cast<Session*>(self);
    const curl_socket_t socket = session->link_->openSocket(session->request_, address->family,
                                                            address->socktype, address->protocol);
    // Sockets opened after the greeting carry data, not the connection itself.
    if (!session->reached(UploadState::Connected)) {
        session->reach(UploadState::HostResolved);
        if (socket != CURL_SOCKET_BAD)
            session->dialing_.push_back(socket);
    }
    return socket;
}

int Transfer::Session::socketOptions(void* self, curl_socket_t socket, curlsocktype) {
    auto* session = static_cast<Session*>(self);
    if (!session->reached(UploadState::Connected) &&
        std::find(session->dialing_.begin(), session->dialing_.end(), socket) !=
            session->dialing_.end())
        session->reach(UploadState::Connecting);
    return CURL_SOCKOPT_OK;
}

int Transfer::Session::closeSocket(void* self, curl_socket_t socket) {
    auto* session = static_cast<Session*>(self);
    const int result = session->link_->closeSocket(socket);
    if (socket == session->control_) {
        session->control_ = CURL_SOCKET_BAD;
        // During a request the end is told after the request's own outcome.
        if (session->performing_)
            session->closedWhilePerforming_ = true;
        else
            session->emitState(UploadState::Disconnected);
    } else {
        std::erase(session->dialing_, socket);
    }
    return result;
}

size_t Transfer::Session::readUpload(char* buffer, size_t size, size_t count, void* self) {
    auto* session = static_cast<Session*>(self);
    const qsizetype left = session->upload_.size() - session->uploadOffset_;
    const qsizetype chunk = std::min<qsizetype>(left, qsizetype(size * count));
    std::copy_n(session->upload_.constData() + session->uploadOffset_, chunk, buffer);
    session->uploadOffset_ += chunk;
    if (chunk == 0)
        session->uploadRead_ = true;
    return size_t(chunk);
}

int Transfer::Session::progress(void* self, curl_off_t, curl_off_t, curl_off_t upTotal,
                                curl_off_t upNow) {
    auto* session = static_cast<Session*>(self);
    if (session->reached(UploadState::Requesting) && upTotal > 0 && upNow >= upTotal)
        session->reach(UploadState::RequestSent);
    return session->abandoned() ? 1 : 0;
}

int Transfer::Session::debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* session = static_cast<Session*>(self);
    if (type == CURLINFO_HEADER_OUT) {
        // A failure is told by the reply to the command that failed: a refusal of
        // an earlier command (such as a probe for TLS) is not the reason.
        session->lastReply_.clear();
        // Only the command's name is looked at: the password passes here too.
        if (size >= 5 && std::equal(data, data + 5, "STOR "))
            session->reach(UploadState::Requesting);
    } else if (type == CURLINFO_HEADER_IN) {
        session->replyBytes_.append(data, qsizetype(size));
        qsizetype end;
        while ((end = session->replyBytes_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(session->replyBytes_.left(end)).trimmed();
            session->replyBytes_.remove(0, end + 1);
            if (!line.isEmpty())
                session->replyLine(line);
        }
    }
    return 0;
}

} // namespace tintwork
