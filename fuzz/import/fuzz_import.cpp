// The store tool's import text, as a player may bring it from elsewhere. What the
// parser accepts stays within the import's bounds, goes into a store whole, and
// reads back identically: each value's line of the export parses to the same value.

#include "FuzzSupport.h"
#include "tools/HiveText.h"

using namespace tintwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<HiveTextKey> keys;
    try {
        keys = parseHiveText(QString::fromUtf8(fuzz::bytesOf(data, size)));
    } catch (const HiveTextError& e) {
        fuzz::expect(!e.message.isEmpty(), "a refusal says why");
        return 0;
    }
    qint64 total = 0;
    const auto hive = Hive::inMemory();
    HiveSession session(*hive, HiveSession::Write);
    for (const HiveTextKey& key : keys) {
        fuzz::expect(!key.path.isEmpty(), "a key below the root");
        session.createKey(key.path);
        for (const NamedValue& named : key.values) {
            total += named.value.data.size();
            fuzz::expect(named.value.data.size() <= kMaxValueSize, "a value within its bound");
            session.setValue(key.path, named.name, named.value);
            const QString again = QString::fromLatin1(kHiveTextHeader) + u'\n' + keyLine(key.path) +
                                  u'\n' + valueLine(named);
            const QList<HiveTextKey> read = parseHiveText(again);
            fuzz::expect(read.size() == 1 && read[0].path == key.path &&
                             read[0].values.size() == 1 && read[0].values[0].name == named.name &&
                             read[0].values[0].value == named.value,
                         "an exported value reads back identically");
        }
    }
    fuzz::expect(total <= kMaxImportBytes, "an import within its total");
    session.commit();
    return 0;
}
