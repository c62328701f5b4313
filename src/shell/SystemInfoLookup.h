#pragma once

#include "app/Platform.h"
#include "settings/Hive.h"

#include <QString>

#include <optional>

namespace tintwork {

// The about box finds the system-information tool the way the registry API would
// answer it: open a key below a root with an access mask, query one value into a
// buffer of fixed size, trim it, turn it into text.

// The root the tool's keys are read below: the machine's keys, as the registry
// numbers that root (its only one here).
inline constexpr quint32 kMachineKeyRoot = 0x80000002u;

inline constexpr int kValueBufferSize = 1024;

inline const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString kSysInfoValue = QStringLiteral("PATH");
inline const QString kSysInfoFolderKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString kSysInfoFolderValue = QStringLiteral("MSINFO");
inline const QString kSysInfoFileName = QStringLiteral("MSINFO32.EXE");

// Whether the hive may be written: a hive in memory always; a file when the file
// system lets us and the file is not marked read-only.
bool hiveWritable(const Hive& hive);

class KeyLookup {
public:
    enum class Result {
        Found,  // the value was read
        Failed, // no such key or value, or it cannot be opened or does not fit
        Error,  // the value is there but unusable (empty): no use trying elsewhere
    };

    // The operating system owns the tool's path on the platform this design comes
    // from; here the hive may hold it (set by hand) and otherwise `names` answers.
    KeyLookup(const Hive* hive, SystemNames& names) : hive_(hive), names_(names) {}

    // Reads the value `name` of `key` below `root` into `text` (REG_SZ as text,
    // REG_DWORD as "&h" and hex, other types leave `text` as it was). On anything
    // but Found, `text` is empty.
    Result read(quint32 root, const QString& key, const QString& name, QString& text) const;

    // Where the system-information tool is: the first key's path as it stands, or
    // the second key's folder holding the tool. Nothing when neither serves.
    std::optional<QString> systemInfoProgram() const;

private:
    const Hive* hive_;
    SystemNames& names_;

    std::optional<RegValue> osOwnedValue(const QString& key, const QString& name) const;
    // Looks the value up in `hive`, or asks `names_` for the one the system owns;
    // false when neither the key nor such a value is there, or the hive fails.
    bool valueIn(const Hive& hive, const QString& key, const QString& name,
                 std::optional<RegValue>& value) const;
    // valueIn() on the machine's hive as this platform has it, opened with the
    // about box's access. One file per platform, which CMake chooses:
    // SystemInfoLookupLinux.cpp, SystemInfoLookupWindows.cpp.
    bool machineValue(const QString& key, const QString& name,
                      std::optional<RegValue>& value) const;
};

} // namespace tintwork
