#include "campaign/TransferSockets.h"

#include <winsock2.h>

namespace tintwork {

// Windows has no SOCK_CLOEXEC: the socket is made as libcurl would make it.
curl_socket_t openSystemSocket(int family, int type, int protocol) {
    return ::socket(family, type, protocol);
}

int closeSystemSocket(curl_socket_t socket) {
    return closesocket(socket);
}

void shutdownSystemSocket(curl_socket_t socket) {
    ::shutdown(socket, SD_BOTH);
}

// A write to a shut-down socket fails with an error here; there is no signal.
void keepBrokenPipesFromEndingTheProgram() {}

} // namespace tintwork
