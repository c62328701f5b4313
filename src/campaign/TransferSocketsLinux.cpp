/*
 * Makes the transfer's socket calls with POSIX: sockets close on exec, and shutdown ends both
 * directions.
 */
#include "campaign/TransferSockets.h"

#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tintwork {

curl_socket_t openSystemSocket(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int closeSystemSocket(curl_socket_t socket) {
    return ::close(socket);
}

void shutdownSystemSocket(curl_socket_t socket) {
    ::shutdown(socket, SHUT_RDWR);
}

void keepBrokenPipesFromEndingTheProgram() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Blocking SIGPIPE holds for the calling thread only; other threads keep their own masks.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

} // namespace tintwork
