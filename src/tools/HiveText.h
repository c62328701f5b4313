#pragma once

#include "settings/Hive.h"
#include "settings/Text.h"

#include <QList>
#include <QString>

namespace tintwork {

// The text form of a hive that tintwork-reg exports and imports:
//
//   TINTWORK HIVE 1
//   [HKLM\SOFTWARE\Tintwork]
//   @=REG_SZ:16:"007-042-000-999"
//   "Moves"=REG_SZ:50:"0"
//   "Flags"=REG_BINARY:4:hex:01,00,ff,7f
//
// A value line is NAME=TYPE:BYTE-COUNT:DATA. NAME is @ for the default value or a
// quoted name; DATA is quoted bytes or hex bytes, followed by NUL bytes up to the
// count. Quoted text escapes ", \ and every byte outside printable ASCII as \xHH,
// so the file is plain ASCII and gives back every byte. Lines starting with ; are
// comments.

// The first line of an export; an import refuses text without it.
inline constexpr const char* kHiveTextHeader = "TINTWORK HIVE 1";

// Larger values are surely a typing error (the registry's own limit is about 1 MB).
inline constexpr int kMaxValueSize = 1 << 20;
// Deeper or longer key paths are surely a mistake too; the store grows with the
// square of a path's length, since every key above it is stored as well.
inline constexpr int kMaxKeyDepth = 32;
inline constexpr int kMaxKeyNameBytes = 255;
// The most one import writes: its keys' paths (each key above one counted too), its
// values' names and bytes. A player's whole store is a few kilobytes; a file asking
// for more is refused whole, before anything is written.
inline constexpr qint64 kMaxImportBytes = 16 << 20;

// What is wrong with a key path or a line of the text, for the player.
struct HiveTextError {
    QString message;
};

// "HKLM\SOFTWARE\Tintwork" gives "SOFTWARE\Tintwork"; the root alone gives "".
// Throws HiveTextError for a path without the root, with control characters or
// beyond the bounds.
QString keyPath(const QString& arg);
// The path as written: with its root.
QString shownKey(const QString& path);
// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: written as quoted text.
bool isTextType(quint32 type);

// One key's line, "[HKLM\...]", and one value's line.
QString keyLine(const QString& path);
QString valueLine(const NamedValue& named);

struct HiveTextKey {
    QString path;
    QList<NamedValue> values;
};
// Reads an export. Throws HiveTextError, naming the line, at the first fault (a
// text that would write more than kMaxImportBytes included): nothing of a faulty
// text is taken.
QList<HiveTextKey> parseHiveText(const QString& text);

} // namespace tintwork
