#include "shell/SystemInfoLookup.h"

namespace tintwork {

// The program's own hive stands in for the machine's: a mask with write rights
// needs a hive we may write, as the registry would ask.
bool KeyLookup::machineValue(const QString& key, const QString& name,
                             std::optional<RegValue>& value) const {
    if (accessNeedsWrite(kSysInfoKeyAccess) && !hiveWritable(*hive_))
        return false;
    return valueIn(*hive_, key, name, value);
}

} // namespace tintwork
