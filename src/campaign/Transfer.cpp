#include "campaign/Transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tintwork {

TransferError::TransferError(const QString& description)
    : std::runtime_error(description.toStdString()) {}

TransferRequest parseTransferRequest(const QString& operation) {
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

// A value as written in the file; the INI reader would split a text at its commas.
QString textValue(const QSettings& ini, const QString& key) {
    const QVariant value = ini.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

int numberValue(const QSettings& ini, const QString& key, int fallback, int lowest, int highest,
                const QString& shownPath) {
    const QString text = textValue(ini, key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest)
        throw TransferError(QStringLiteral("The campaign settings in \"%1\" are wrong: %2 must be "
                                           "a number from %3 to %4.")
                                .arg(shownPath, key)
                                .arg(lowest)
                                .arg(highest));
    return number;
}

// A host name or address that goes into the URL as it is, and nothing else.
bool isUsableHost(const QString& host) {
    static const QString forbidden = QStringLiteral("/@?#\\[]%");
    return !host.isEmpty() && std::none_of(host.begin(), host.end(), [](QChar c) {
        return c.isSpace() || forbidden.contains(c);
    });
}

} // namespace

ServerSettings readServerSettings(const QString& iniPath) {
    const QString shown = QDir::toNativeSeparators(iniPath);
    if (!QFileInfo(iniPath).isFile())
        throw TransferError(
            QStringLiteral("The campaign server is not set up: \"%1\" is missing.").arg(shown));
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw TransferError(
            QStringLiteral("The campaign settings in \"%1\" cannot be read.").arg(shown));

    ini.beginGroup(QStringLiteral("Server"));
    ServerSettings server;
    server.host = textValue(ini, QStringLiteral("Host")).trimmed();
    if (!isUsableHost(server.host))
        throw TransferError(QStringLiteral("The campaign server is not set up: \"%1\" names no "
                                           "usable Host in its [Server] section.")
                                .arg(shown));
    server.port = numberValue(ini, QStringLiteral("Port"), 21, 1, 65535, shown);
    server.user = textValue(ini, QStringLiteral("User"));
    server.password = textValue(ini, QStringLiteral("Password"));
    const QString caFile = textValue(ini, QStringLiteral("CAFile")).trimmed();
    if (!caFile.isEmpty())
        server.caFile = QFileInfo(iniPath).dir().absoluteFilePath(caFile);
    server.connectTimeout = numberValue(ini, QStringLiteral("ConnectTimeout"), 20, 1, 3600, shown);
    server.responseTimeout =
        numberValue(ini, QStringLiteral("ResponseTimeout"), 20, 1, 3600, shown);
    return server;
}

// The connection and the libcurl handle; every member function runs on the
// worker thread. libcurl's callbacks are mapped onto the states of a request.
class Transfer::Session {
public:
    using Reporter = std::function<void(int state, const QString& info)>;

    Session(Reporter reporter, const std::atomic<bool>& stopping)
        : report_(std::move(reporter)), stopping_(stopping) {}
    ~Session() { discard(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void put(const ServerSettings& server, const QByteArray& data, const QString& remote);
    void close();
    // Ends the connection without reporting anything.
    void discard() {
        quiet_ = true;
        if (curl_)
            curl_easy_cleanup(curl_);
        curl_ = nullptr;
        quiet_ = false;
    }

private:
    Reporter report_;
    const std::atomic<bool>& stopping_;
    CURL* curl_ = nullptr;
    char errorText_[CURL_ERROR_SIZE] = {};
    int stage_ = None;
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
    QString secret_;

    void configure(const ServerSettings& server, const QString& remote);
    void emitState(int state, const QString& info = QString());
    // Reports the stages from the last one reached up to this one, in order.
    void reach(int state, const QString& info = QString());
    void replyLine(const QString& line);
    QString failureText(CURLcode code) const;

    static int resolverStart(void*, void*, void* self);
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address);
    static int socketOptions(void* self, curl_socket_t socket, curlsocktype);
    static int closeSocket(void* self, curl_socket_t socket);
    static size_t readUpload(char* buffer, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow);
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
};

namespace {

bool isFinalReply(const QString& line) {
    return line.size() >= 4 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() &&
           line[3] == u' ';
}

int closeSystemSocket(curl_socket_t socket) {
#ifdef _WIN32
    return closesocket(socket);
#else
    return ::close(socket);
#endif
}

} // namespace

void Transfer::Session::put(const ServerSettings& server, const QByteArray& data,
                            const QString& remote) {
    discard(); // a connection that a former PUT left open
    stage_ = None;
    control_ = CURL_SOCKET_BAD;
    dialing_.clear();
    closedWhilePerforming_ = false;
    upload_ = data;
    uploadOffset_ = 0;
    uploadRead_ = false;
    replyBytes_.clear();
    lastReply_.clear();
    secret_ = server.password;
    errorText_[0] = '\0';

    curl_ = curl_easy_init();
    if (!curl_) {
        emitState(Error, QStringLiteral("The transfer could not be started."));
        return;
    }
    configure(server, remote);
    performing_ = true;
    const CURLcode result = curl_easy_perform(curl_);
    performing_ = false;

    if (result == CURLE_OK) {
        reach(ResponseReceived, lastReply_);
        emitState(ResponseCompleted);
    } else {
        emitState(Error, failureText(result));
    }
    if (closedWhilePerforming_)
        emitState(Disconnected);
    if (result != CURLE_OK) {
        curl_easy_cleanup(curl_); // reports the end of a connection still open
        curl_ = nullptr;
    }
}

void Transfer::Session::close() {
    if (!curl_)
        return;
    if (control_ != CURL_SOCKET_BAD)
        emitState(Disconnecting);
    curl_easy_cleanup(curl_); // says QUIT; the socket's close reports the end
    curl_ = nullptr;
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
    // Encrypted when the server offers it, with its certificate checked.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.constData());

    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeout));
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.responseTimeout));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, long(server.responseTimeout));
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText_);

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

void Transfer::Session::emitState(int state, const QString& info) {
    if (quiet_)
        return;
    QString text = info;
    if (!secret_.isEmpty())
        text.replace(secret_, QStringLiteral("********"));
    report_(state, text);
}

void Transfer::Session::reach(int state, const QString& info) {
    while (stage_ < state) {
        ++stage_;
        emitState(stage_, stage_ == state ? info : QString());
    }
}

void Transfer::Session::replyLine(const QString& line) {
    lastReply_ = line;
    if (stage_ < Connected) {
        // The greeting: the one socket still open carries the commands.
        if (dialing_.size() == 1) {
            control_ = dialing_.front();
        } else {
            curl_socket_t active = CURL_SOCKET_BAD;
            if (curl_easy_getinfo(curl_, CURLINFO_ACTIVESOCKET, &active) == CURLE_OK)
                control_ = active;
        }
        dialing_.clear();
        reach(Connected);
        return;
    }
    // The answer to the stored file comes once all of it has been handed over.
    if (stage_ >= Requesting && uploadRead_) {
        if (isFinalReply(line) && line.startsWith(u'2'))
            reach(ResponseReceived, line);
        else
            reach(ReceivingResponse);
    }
}

QString Transfer::Session::failureText(CURLcode code) const {
    // Failures that come from a refusal of the server: its own words tell most.
    static const CURLcode refusals[] = {
        CURLE_LOGIN_DENIED,         CURLE_REMOTE_ACCESS_DENIED, CURLE_UPLOAD_FAILED,
        CURLE_QUOTE_ERROR,          CURLE_FTP_COULDNT_SET_TYPE, CURLE_FTP_WEIRD_PASV_REPLY,
        CURLE_FTP_WEIRD_227_FORMAT, CURLE_FTP_PORT_FAILED,      CURLE_FTP_ACCEPT_FAILED,
        CURLE_REMOTE_DISK_FULL,     CURLE_REMOTE_FILE_EXISTS,   CURLE_REMOTE_FILE_NOT_FOUND,
        CURLE_WEIRD_SERVER_REPLY,   CURLE_FTP_PRET_FAILED,      CURLE_PARTIAL_FILE,
    };
    const bool refused =
        std::find(std::begin(refusals), std::end(refusals), code) != std::end(refusals);
    if (refused && (lastReply_.startsWith(u'4') || lastReply_.startsWith(u'5')))
        return lastReply_;
    if (errorText_[0] != '\0')
        return QString::fromUtf8(errorText_).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

int Transfer::Session::resolverStart(void*, void*, void* self) {
    static_cast<Session*>(self)->reach(ResolvingHost);
    return 0;
}

curl_socket_t Transfer::Session::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* session = static_cast<Session*>(self);
    int type = address->socktype;
#ifdef SOCK_CLOEXEC
    type |= SOCK_CLOEXEC;
#endif
    const curl_socket_t socket = ::socket(address->family, type, address->protocol);
    // Sockets opened after the greeting carry data, not the connection itself.
    if (session->stage_ < Connected) {
        session->reach(HostResolved);
        if (socket != CURL_SOCKET_BAD)
            session->dialing_.push_back(socket);
    }
    return socket;
}

int Transfer::Session::socketOptions(void* self, curl_socket_t socket, curlsocktype) {
    auto* session = static_cast<Session*>(self);
    if (session->stage_ < Connected && std::find(session->dialing_.begin(), session->dialing_.end(),
                                                 socket) != session->dialing_.end())
        session->reach(Connecting);
    return CURL_SOCKOPT_OK;
}

int Transfer::Session::closeSocket(void* self, curl_socket_t socket) {
    auto* session = static_cast<Session*>(self);
    const int result = closeSystemSocket(socket);
    if (socket == session->control_) {
        session->control_ = CURL_SOCKET_BAD;
        // During a request the end is told after the request's own outcome.
        if (session->performing_)
            session->closedWhilePerforming_ = true;
        else
            session->emitState(Disconnected);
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
    if (session->stage_ >= Requesting && upTotal > 0 && upNow >= upTotal)
        session->reach(RequestSent);
    return session->stopping_ ? 1 : 0;
}

int Transfer::Session::debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* session = static_cast<Session*>(self);
    if (type == CURLINFO_HEADER_OUT) {
        // Only the command's name is looked at: the password passes here too.
        if (size >= 5 && std::equal(data, data + 5, "STOR "))
            session->reach(Requesting);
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

Transfer::Transfer(QObject* parent) : QObject(parent) {
    // libcurl's one-time set-up, done on the first transfer's thread before any worker runs.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(curlReady);
    session_ = std::make_unique<Session>(
        [this](int state, const QString& info) { report(state, info); }, stopping_);
}

Transfer::~Transfer() {
    stopping_ = true;
    if (!thread_)
        return;
    runOnWorker([this] {
        session_->discard();
        QThread::currentThread()->quit();
    });
    thread_->wait();
    delete worker_;
    delete thread_;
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
    QFile file(request.localPath);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw TransferError(
            QStringLiteral("The file \"%1\" cannot be read: %2.")
                .arg(QDir::toNativeSeparators(request.localPath), file.errorString()));
    startPut(server, data, request.remoteName);
}

void Transfer::startPut(const ServerSettings& server, const QByteArray& data,
                        const QString& remote) {
    busy_ = true;
    responseInfo_.clear();
    runOnWorker([this, server, data, remote] {
        session_->put(server, data, remote);
        requestDone();
    });
}

void Transfer::startClose() {
    busy_ = true;
    runOnWorker([this] {
        session_->close();
        requestDone();
    });
}

void Transfer::runOnWorker(std::function<void()> job) {
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("transfer"));
        worker_ = new QObject;
        worker_->moveToThread(thread_);
        thread_->start();
    }
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void Transfer::report(int state, const QString& info) {
    QMetaObject::invokeMethod(
        this,
        [this, state, info] {
            if (!info.isEmpty())
                responseInfo_ = info;
            emit StateChanged(state);
        },
        Qt::QueuedConnection);
}

void Transfer::requestDone() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (closeWhenDone_) {
                closeWhenDone_ = false;
                startClose();
                return;
            }
            busy_ = false;
            emit requestFinished();
        },
        Qt::QueuedConnection);
}

} // namespace tintwork
