// campaign.ini beside the program, as a damaged installation may hold it. Settings
// that are accepted never hold a control character (which would end an FTP command
// early and start another) and keep every number within its range.

#include "FuzzSupport.h"
#include "campaign/ServerSettings.h"
#include "settings/Text.h"

using namespace tintwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerSettings server;
    try {
        server = parseServerSettings(fuzz::bytesOf(data, size), QStringLiteral("campaign.ini"));
    } catch (const TransferError&) {
        return 0;
    }
    for (const QString* text : {&server.host, &server.user, &server.password, &server.caFile})
        fuzz::expect(!hasControlCharacter(*text), "no control character in accepted settings");
    fuzz::expect(!server.host.isEmpty(), "an accepted server has a host");
    fuzz::expect(server.port >= 1 && server.port <= 65535, "the port in range");
    fuzz::expect(server.connectTimeout >= 1 && server.responseTimeout >= 1, "time-outs in range");
    return 0;
}
