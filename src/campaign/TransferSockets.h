#pragma once

#include <curl/curl.h>

namespace tintwork {

// The system's socket calls that the transfer makes itself, so that giving a
// request up can shut its connection down. One file per platform, which CMake
// chooses: TransferSocketsLinux.cpp, TransferSocketsWindows.cpp.

// A new socket, which a program the game starts does not inherit.
curl_socket_t openSystemSocket(int family, int type, int protocol);
int closeSystemSocket(curl_socket_t socket);
// Ends every wait on the socket at once, in both directions.
void shutdownSystemSocket(curl_socket_t socket);
// Called on the worker thread before its first request: a write to a socket that
// was shut down then fails instead of ending the program.
void keepBrokenPipesFromEndingTheProgram();

} // namespace tintwork
