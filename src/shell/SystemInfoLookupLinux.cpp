#include "shell/SystemInfoLookup.h"

namespace tintwork {

// The program's own hive stands in for the machine's. The about box opens the
// tool's keys with write rights among others (access 0x2003F), as its registry
// calls always have, so a hive we may not write opens nothing.
bool KeyLookup::machineValue(const QString& key, const QString& name,
                             std::optional<RegValue>& value) const {
    if (!hiveWritable(*hive_))
        return false;
    return valueIn(*hive_, key, name, value);
}

} // namespace tintwork
