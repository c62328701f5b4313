#include "campaign/Transfer.h"

#include "campaign/FtpReply.h"
#include "settings/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tintwork {

TransferRequest parseTransferRequest(const QString& operation) {
    // A line break in a name would end the FTP command early and start another.
    if (hasControlCharacter(operation))
        throw TransferError(QStringLiteral("The operation holds a control character."));
    const qsizetype verbEnd = operation.indexOf(u' ');
    const QString verb = verbEnd < 0 ? operation : operation.left(verbEnd);
    const QString rest = verbEnd < 0 ? QString() : operation.mid(verbEnd + 1);

    if (verb.compare(QLatin1String("CLOSE"), Qt::CaseInsensitive) == 0 && rest.trimmed().isEmpty())
        return {TransferRequest::Kind::Close, {}, {}};
    if (verb.compare(QLatin1String("PUT"), Qt::CaseInsensitive) == 0) {
        // The remote name has no spaces, so the last space ends the local path.
        const qsizetype split = rest.lastIndexOf(u' ');
        if (split > 0 && split + 1 < rest.size())
            return {TransferRequest::Kind::Put, rest.left(split), rest.mid(split + 1)};
        throw TransferError(
            QStringLiteral("PUT needs a local file and a remote file name, separated by a space."));
    }
    throw TransferError(QStringLiteral("The operation \"%1\" is not supported.").arg(operation));
}

namespace {

bool isFinalReply(const QString& line) {
    return line.size() >= 4 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() &&
           line[3] == u' ';
}

} // namespace

QString failureDescription(const FailureFacts& facts) {
    const QString& reply = facts.lastReply;
    const auto code = CURLcode(facts.curlCode);
    // TLS that the settings require is our condition, not a refusal of the server's.
    if (isFinalReply(reply) && (reply.startsWith(u'4') || reply.startsWith(u'5')) &&
        code != CURLE_USE_SSL_FAILED)
        return reply;
    const ServerSettings none;
    const ServerSettings& server = facts.server ? *facts.server : none;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The host \"%1\" was not found.").arg(server.host);
    case CURLE_COULDNT_CONNECT:
        // Once the server has greeted, only the data connection is left to refuse.
        if (facts.connected && facts.dataPort > 0)
            return QStringLiteral("The server %1 refused the data connection on port %2.")
                .arg(server.host)
                .arg(facts.dataPort);
        return QStringLiteral("The server %1 refused the connection on port %2.")
            .arg(server.host)
            .arg(server.port);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The server gave no answer in %1 s.")
            .arg(facts.connected ? server.responseTimeout : server.connectTimeout);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The server offers no encrypted connection, which the campaign "
                              "settings require; nothing was sent.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("The server's certificate is not trusted.");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The certificates of the CAFile cannot be read.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The encrypted connection could not be set up.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The server refused the login.");
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("The server refused to store the file.");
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
        return QStringLiteral("The connection to the server was lost.");
    default:
        return QStringLiteral("The upload failed: %1.")
            .arg(QString::fromUtf8(curl_easy_strerror(code)));
    }
}

QString maskPassword(const QString& text, const QString& password) {
    if (password.isEmpty())
        return text;
    // Starring every match of a short password would tell it by where the stars fall.
    const QRegularExpression word(QStringLiteral("(?<!\\w)") +
                                      QRegularExpression::escape(password) +
                                      QStringLiteral("(?!\\w)"),
                                  QRegularExpression::UseUnicodePropertiesOption);
    QString masked = text;
    return masked.replace(word, QStringLiteral("********"));
}

namespace {

int closeSystemSocket(curl_socket_t socket) {
#ifdef _WIN32
    return closesocket(socket);
#else
    return ::close(socket);
#endif
}

void shutdownSystemSocket(curl_socket_t socket) {
#ifdef _WIN32
    ::shutdown(socket, SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}

} // namespace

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
    void post(quint64 request, std::function<void(Transfer&)> call) {
        const std::lock_guard lock(mutex_);
        if (!owner_ || abandoned(request))
            return;
        Transfer* owner = owner_;
        QMetaObject::invokeMethod(
            owner, [owner, call = std::move(call)] { call(*owner); }, Qt::QueuedConnection);
    }

    curl_socket_t openSocket(quint64 request, int family, int type, int protocol) {
        const std::lock_guard lock(mutex_);
        // Given up meanwhile: no new connection.
        if (abandoned(request))
            return CURL_SOCKET_BAD;
        const curl_socket_t socket = ::socket(family, type, protocol);
        if (socket != CURL_SOCKET_BAD)
            sockets_.push_back(socket);
        return socket;
    }
    // Under the lock, so that a shutdown never reaches a number already reused.
    int closeSocket(curl_socket_t socket) {
        const std::lock_guard lock(mutex_);
        std::erase(sockets_, socket);
        return closeSystemSocket(socket);
    }
    void setMulti(CURLM* multi) {
        const std::lock_guard lock(mutex_);
        multi_ = multi;
    }

    // From the UI thread; neither waits for the worker.
    void abandonBelow(quint64 request) {
        const std::lock_guard lock(mutex_);
        abandonedBelow_ = std::max(abandonedBelow_.load(), request);
        dropConnection();
    }
    void detach() {
        const std::lock_guard lock(mutex_);
        owner_ = nullptr;
        abandonedBelow_ = std::numeric_limits<quint64>::max();
        dropConnection();
    }

private:
    std::mutex mutex_;
    Transfer* owner_;
    std::atomic<quint64> abandonedBelow_{0};
    std::vector<curl_socket_t> sockets_;
    CURLM* multi_ = nullptr;

    void dropConnection() {
        for (const curl_socket_t socket : sockets_)
            shutdownSystemSocket(socket);
        if (multi_)
            curl_multi_wakeup(multi_);
    }
};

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

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The decimal number at `at`, which moves past its digits: -1 when it is larger
// than `max` (read without overflow, whatever its length); nothing when no digit
// stands there.
std::optional<int> decimalAt(const QString& line, qsizetype& at, int max) {
    const qsizetype start = at;
    qint64 value = 0;
    for (; at < line.size() && isAsciiDigit(line[at]); ++at)
        value = std::min<qint64>(value * 10 + (line[at].unicode() - u'0'), qint64(max) + 1);
    if (at == start)
        return std::nullopt;
    return value > max ? -1 : int(value);
}

// The six numbers of a reply to PASV: the first six in a row joined by commas,
// found in one pass (a pattern that backtracks takes time in the square of a long
// line's length). Empty when there are none, or one of them is not an octet.
QList<int> pasvNumbers(const QString& line) {
    for (qsizetype start = 4; start < line.size(); ++start) {
        // A row that fails from the first digit of a number fails from inside it too.
        if (!isAsciiDigit(line[start]) || isAsciiDigit(line[start - 1]))
            continue;
        QList<int> numbers;
        qsizetype at = start;
        while (const auto number = decimalAt(line, at, 255)) {
            numbers.append(*number);
            if (numbers.size() == 6 || at >= line.size() || line[at] != u',')
                break;
            ++at;
        }
        if (numbers.size() == 6)
            return numbers.contains(-1) ? QList<int>() : numbers;
    }
    return {};
}

} // namespace

int dataPortOf(const QString& line) {
    if (line.startsWith(QLatin1String("227 "))) {
        const QList<int> numbers = pasvNumbers(line);
        return numbers.isEmpty() ? 0 : numbers[4] * 256 + numbers[5];
    }
    static const QRegularExpression epsv(QStringLiteral("^229 .*\\(\\|\\|\\|(\\d+)\\|\\)"));
    if (const auto m = epsv.match(line); m.hasMatch()) {
        qsizetype at = m.capturedStart(1);
        return std::max(decimalAt(line, at, 65535).value_or(0), 0);
    }
    return 0;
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
        emitState(UploadState::Error,
                  failureDescription({.curlCode = result,
                                      .lastReply = lastReply_,
                                      .connected = reached(UploadState::Connected),
                                      .server = &server_,
                                      .dataPort = dataPort_}));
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
    // Encrypted when the server offers it, with its certificate checked. A CAFile
    // tells that the campaign's server was set up for TLS: then nothing goes in clear.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL,
                     long(server.caFile.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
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
    int type = address->socktype;
#ifdef SOCK_CLOEXEC
    type |= SOCK_CLOEXEC;
#endif
    const curl_socket_t socket =
        session->link_->openSocket(session->request_, address->family, type, address->protocol);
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

Transfer::Transfer(QObject* parent) : QObject(parent), link_(std::make_shared<Link>(this)) {
    // libcurl's one-time set-up, done on the first transfer's thread before any worker runs.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(curlReady);
    session_ = std::make_shared<Session>(link_);
}

Transfer::~Transfer() {
    link_->detach();
    if (!thread_)
        return;
    // Nothing here waits for the worker: with its sockets shut down it ends the
    // connection at once, then ends itself and is deleted.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    runOnWorker([session = std::move(session_), thread = thread_] {
        session->discard();
        thread->quit();
    });
}

bool Transfer::isAbandoned(quint64 request) const {
    return link_->abandoned(request);
}

void Transfer::abandon() {
    link_->abandonBelow(nextRequest_);
    closeWhenDone_ = false;
    if (thread_)
        runOnWorker([session = session_] { session->discard(); });
    if (busy_) {
        busy_ = false;
        emit requestFinished();
    }
}

void Transfer::execute(const QString& operation) {
    const TransferRequest request = parseTransferRequest(operation);
    if (request.kind == TransferRequest::Kind::Close) {
        if (busy_)
            closeWhenDone_ = true;
        else if (thread_)
            startClose();
        return;
    }
    if (busy_)
        throw TransferError(QStringLiteral("Still executing last request"));

    const ServerSettings server = readServerSettings(settingsFile_);
    // The file is taken whole now: a rewrite during the transfer cannot tear it.
    // Only a regular file: reading a FIFO would wait for a writer forever.
    QFile file(request.localPath);
    QByteArray data;
    if (QFileInfo(request.localPath).isFile() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw TransferError(
            QStringLiteral("The file \"%1\" cannot be read: %2.")
                .arg(QDir::toNativeSeparators(request.localPath),
                     file.isOpen() ? file.errorString() : QStringLiteral("not a regular file")));
    startPut(server, data, request.remoteName);
}

void Transfer::startPut(const ServerSettings& server, const QByteArray& data,
                        const QString& remote) {
    busy_ = true;
    responseInfo_.clear();
    const quint64 request = nextRequest_++;
    // The jobs hold the session and the link, never this object, which may be
    // gone before they run.
    runOnWorker([session = session_, link = link_, request, server, data, remote] {
        session->put(request, server, data, remote);
        link->post(request, [request](Transfer& transfer) { transfer.requestDone(request); });
    });
}

void Transfer::startClose() {
    busy_ = true;
    const quint64 request = nextRequest_++;
    runOnWorker([session = session_, link = link_, request] {
        session->close(request);
        link->post(request, [request](Transfer& transfer) { transfer.requestDone(request); });
    });
}

void Transfer::runOnWorker(std::function<void()> job) {
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("transfer"));
        worker_ = new QObject;
        worker_->moveToThread(thread_);
        thread_->start();
#ifndef _WIN32
        // A write to a socket shut down by abandon() fails; it must not end the program.
        QMetaObject::invokeMethod(worker_, [] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        });
#endif
    }
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void Transfer::report(quint64 request, UploadState state, const QString& info) {
    if (isAbandoned(request))
        return;
    if (!info.isEmpty())
        responseInfo_ = info;
    emit StateChanged(state);
}

void Transfer::requestDone(quint64 request) {
    if (isAbandoned(request))
        return;
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        startClose();
        return;
    }
    busy_ = false;
    emit requestFinished();
}

} // namespace tintwork
