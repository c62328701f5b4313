// The help file, as a damaged installation may hold it: read in time linear in its
// size (libFuzzer's time-out tells of a slow input), every topic with a title and
// every block with text.

#include "FuzzSupport.h"
#include "shell/HelpFile.h"

using namespace tintwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HelpFile file = HelpFile::parse(QString::fromUtf8(fuzz::bytesOf(data, size)));
    for (const HelpTopic& topic : file.topics()) {
        fuzz::expect(!topic.title.isEmpty(), "a topic has a title");
        for (const HelpBlock& block : topic.blocks)
            fuzz::expect(!block.text.isEmpty(), "a block has text");
    }
    return 0;
}
