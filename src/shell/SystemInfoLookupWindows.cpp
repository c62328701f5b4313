#include "shell/SystemInfoLookup.h"

namespace tintwork {

// Windows answers from its own registry, the key opened for reading only: the
// mask's write rights are refused to every player without administrator
// rights, which would leave the button without any use.
bool KeyLookup::machineValue(const QString& key, const QString& name,
                             std::optional<RegValue>& value) const {
    const Hive machine(QStringLiteral("HKEY_LOCAL_MACHINE"));
    return valueIn(machine, key, name, value);
}

} // namespace tintwork
