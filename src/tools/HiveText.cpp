/*
 * Converts store keys and values to and from a text form. The text starts with kHiveTextHeader,
 * key lines are bracketed HKLM paths, and value lines read name=type:count:data. keyPath checks a
 * key path and strips its root, valueLine writes one value, and parseHiveText reads a whole text
 * back into keys, using LineParser for each value line. While parsing, ImportSize adds up what
 * each key and value would take and throws once the total passes kMaxImportBytes. Every error is a
 * thrown HiveTextError, which parseHiveText prefixes with its 1-based line number.
 */
#include "tools/HiveText.h"

#include "settings/Settings.h"
#include "settings/Text.h"

namespace tintwork {

QString keyPath(const QString& arg) {
    // Empty parts are skipped, so doubled and trailing backslashes vanish: "hklm\Game\\Sub\" gives
    // "Game\Sub". A bare HKLM gives an empty path.
    const QStringList parts = arg.split(u'\\', Qt::SkipEmptyParts);
    const bool rooted =
        !parts.isEmpty() && (parts[0].compare(u"HKLM", Qt::CaseInsensitive) == 0 ||
                             parts[0].compare(u"HKEY_LOCAL_MACHINE", Qt::CaseInsensitive) == 0);
    if (!rooted)
        throw HiveTextError{
            QStringLiteral("A key starts with HKLM\\ or HKEY_LOCAL_MACHINE\\: \"%1\"").arg(arg)};
    if (hasControlCharacter(arg))
        throw HiveTextError{QStringLiteral("A key name cannot hold control characters.")};
    const QStringList names = parts.mid(1);
    if (names.size() > kMaxKeyDepth)
        throw HiveTextError{QStringLiteral("A key path can be at most %1 levels deep below HKLM; "
                                           "this one has %2.")
                                .arg(kMaxKeyDepth)
                                .arg(names.size())};
    // The limit counts UTF-8 bytes, not characters, so each é counts two. The message quotes only
    // the first 20 characters of the name.
    for (const QString& name : names)
        if (name.toUtf8().size() > kMaxKeyNameBytes)
            throw HiveTextError{QStringLiteral("A key name can be at most %1 bytes long; \"%2...\" "
                                               "has %3.")
                                    .arg(kMaxKeyNameBytes)
                                    .arg(name.left(20))
                                    .arg(name.toUtf8().size())};
    return names.join(u'\\');
}

QString shownKey(const QString& path) {
    return path.isEmpty() ? QStringLiteral("HKLM") : QStringLiteral("HKLM\\") + path;
}

// These three types are the ones valueLine writes as quoted text.
bool isTextType(quint32 type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

QString keyLine(const QString& path) {
    return u'[' + shownKey(path) + u']';
}

namespace {

// Escapes byte by byte. A quote or backslash gets a backslash before it, printable ASCII stays as
// it is, and every other byte becomes \x and two hex digits, including each byte of a multi-byte
// UTF-8 character: é becomes \xc3\xa9. LineParser reads these escapes back into the same bytes.
QString quoted(const QByteArray& bytes) {
    QString text = QStringLiteral("\"");
    for (const char ch : bytes) {
        const auto c = static_cast<uchar>(ch);
        if (c == '"' || c == '\\')
            text += u'\\' + QChar(c);
        else if (c >= 0x20 && c < 0x7f)
            text += QChar(c);
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return text + u'"';
}

} // namespace

// Text types lose their trailing NUL bytes in the data shown, while the count still gives the full
// stored size. A REG_SZ of "ab" and one NUL is written with count 3 and the data "ab". Other types
// are written as hex, such as hex:01,00,00,00. An empty value name is written as @.
QString valueLine(const NamedValue& named) {
    const RegValue& value = named.value;
    QString data;
    if (isTextType(value.type)) {
        QByteArray head = value.data;
        while (head.endsWith('\0'))
            head.chop(1);
        data = quoted(head);
    } else {
        data = QStringLiteral("hex:") + QString::fromLatin1(value.data.toHex(','));
    }
    const QString name = named.name.isEmpty() ? QStringLiteral("@") : quoted(named.name.toUtf8());
    return QStringLiteral("%1=%2:%3:%4")
        .arg(name, regTypeName(value.type), QString::number(value.data.size()), data);
}

namespace {

// Reads one value line from left to right.
class LineParser {
public:
    explicit LineParser(const QString& line) : line_(line) {}

    // Reads in a fixed order: the name or @, "=", the type name, ":", the byte count, ":", then
    // quoted text or hex bytes. The data may be shorter than the count and is padded with NUL
    // bytes, matching the NULs valueLine drops; longer data is refused.
    NamedValue value() {
        NamedValue named;
        if (!eat(u'@'))
            named.name = QString::fromUtf8(quotedBytes());
        expect(u'=', "\"=\" after the value's name");
        // upTo leaves the colon in place. If no colon follows, it takes the rest of the line and
        // the next expect fails.
        const QString typeName = upTo(u':');
        const auto type = regTypeFromName(typeName);
        if (!type)
            throw HiveTextError{QStringLiteral("unknown value type \"%1\"").arg(typeName)};
        expect(u':', "\":\" after the type");
        const QString countText = upTo(u':');
        bool ok = false;
        const int count = countText.toInt(&ok);
        if (!ok || count < 0 || count > kMaxValueSize)
            throw HiveTextError{QStringLiteral("bad byte count \"%1\"").arg(countText)};
        expect(u':', "\":\" after the byte count");
        // The first character of the data chooses: a quote means text, and anything else must
        // start with "hex:".
        QByteArray data = peek() == u'"' ? quotedBytes() : hexBytes();
        skipSpaces();
        // After quoted text only whitespace may follow. hexBytes consumes the whole rest of the
        // line, so after hex this check always passes.
        if (pos_ < line_.size())
            throw HiveTextError{QStringLiteral("unexpected text after the data")};
        if (data.size() > count)
            throw HiveTextError{QStringLiteral("%1 bytes of data do not fit in a byte count of %2")
                                    .arg(data.size())
                                    .arg(count)};
        // Pads up to the count: a count of 4 with the data "ab" stores a, b and two NUL bytes.
        data.append(QByteArray(count - data.size(), '\0'));
        named.value = RegValue{*type, data};
        return named;
    }

private:
    // Only a reference: parseHiveText builds and uses each parser within the one expression that
    // holds the line.
    const QString& line_;
    qsizetype pos_ = 0;

    // A null QChar at the end matches none of the expected characters, so eat and expect fail
    // instead of reading past the line.
    QChar peek() const { return pos_ < line_.size() ? line_[pos_] : QChar(); }
    bool eat(QChar c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    void expect(QChar c, const char* what) {
        if (!eat(c))
            throw HiveTextError{QStringLiteral("expected %1").arg(QLatin1String(what))};
    }
    void skipSpaces() {
        while (peek().isSpace())
            ++pos_;
    }
    QString upTo(QChar c) {
        const qsizetype end = line_.indexOf(c, pos_);
        const QString part = line_.mid(pos_, end < 0 ? -1 : end - pos_);
        pos_ += part.size();
        return part;
    }
    QByteArray quotedBytes() {
        expect(u'"', "a quoted text");
        QByteArray bytes;
        while (pos_ < line_.size()) {
            const QChar c = line_[pos_++];
            if (c == u'"')
                return bytes;
            if (c != u'\\') {
                // A character beyond the Basic Multilingual Plane is two UTF-16 units,
                // which must be encoded together.
                const qsizetype units = c.isHighSurrogate() && peek().isLowSurrogate() ? 2 : 1;
                bytes += line_.mid(pos_ - 1, units).toUtf8();
                pos_ += units - 1;
                continue;
            }
            const QChar escaped = peek();
            ++pos_;
            if (escaped == u'"' || escaped == u'\\') {
                bytes += char(escaped.unicode());
            } else if (escaped == u'x') {
                bool ok = false;
                // The length test catches a line that ends after a single digit, which toUInt
                // alone would still accept.
                const uint byte = line_.mid(pos_, 2).toUInt(&ok, 16);
                if (!ok || line_.mid(pos_, 2).size() != 2)
                    throw HiveTextError{QStringLiteral("\\x needs two hex digits")};
                bytes += char(byte);
                pos_ += 2;
            } else {
                throw HiveTextError{QStringLiteral("unknown escape \"\\%1\"").arg(escaped)};
            }
        }
        throw HiveTextError{QStringLiteral("a quoted text has no closing quote")};
    }
    // Takes the rest of the line, removes all whitespace and reads comma-separated pairs of
    // exactly two hex digits. "hex:" with nothing after it gives no bytes, while an empty pair, as
    // in "01,,02" or a trailing comma, is refused.
    QByteArray hexBytes() {
        if (line_.mid(pos_, 4) != u"hex:")
            throw HiveTextError{QStringLiteral("expected quoted text or hex: bytes")};
        pos_ += 4;
        QString digits = line_.mid(pos_).simplified().remove(u' ');
        pos_ = line_.size();
        if (digits.isEmpty())
            return {};
        QByteArray bytes;
        for (const QString& pair : digits.split(u',')) {
            bool ok = false;
            const uint byte = pair.toUInt(&ok, 16);
            if (!ok || pair.size() != 2)
                throw HiveTextError{QStringLiteral("bad hex byte \"%1\"").arg(pair)};
            bytes += char(byte);
        }
        return bytes;
    }
};

// What a key takes in the store: its path and the path of every key above it.
qint64 storedSize(const QString& path) {
    // Adds, for each backslash, the length of the path before it, that is, each ancestor's own
    // path. "A\B\C" counts 5 for itself plus 1 for "A" and 3 for "A\B", 9 in all.
    const QByteArray utf8 = path.toUtf8();
    qint64 size = utf8.size();
    for (qsizetype at = utf8.indexOf('\\'); at >= 0; at = utf8.indexOf('\\', at + 1))
        size += at;
    return size;
}

// A value takes its key's path, its own name and its data bytes.
qint64 storedSize(const QString& keyPath, const NamedValue& named) {
    return keyPath.toUtf8().size() + named.name.toUtf8().size() + named.value.data.size();
}

// Counts what an import writes, and refuses the text as soon as that is too much.
class ImportSize {
public:
    // Checked after each key and each value, so the text is refused at the line that crosses the
    // limit, before the rest is parsed.
    void add(qint64 bytes) {
        total_ += bytes;
        if (total_ > kMaxImportBytes)
            throw HiveTextError{
                QStringLiteral("the import would write more than %1 bytes (%2 MB), the most "
                               "it takes")
                    .arg(kMaxImportBytes)
                    .arg(kMaxImportBytes >> 20)};
    }

private:
    qint64 total_ = 0;
};

} // namespace

QList<HiveTextKey> parseHiveText(const QString& text) {
    QList<HiveTextKey> keys;
    ImportSize size;
    bool headerSeen = false;
    // Splits on LF and trims each line, so CR LF line ends and indentation are accepted.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        try {
            // Blank lines and lines starting with ";" are skipped everywhere, even before the
            // header.
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (!headerSeen) {
                if (line != QLatin1String(kHiveTextHeader))
                    throw HiveTextError{QStringLiteral("not a tintwork-reg export (the first line "
                                                       "must be \"%1\")")
                                            .arg(QLatin1String(kHiveTextHeader))};
                headerSeen = true;
            } else if (line.startsWith(u'[') && line.endsWith(u']')) {
                // The same key path may appear more than once; each occurrence becomes its own
                // entry in the list.
                const QString path = keyPath(line.mid(1, line.size() - 2));
                if (path.isEmpty())
                    throw HiveTextError{QStringLiteral("the root HKLM holds no values")};
                size.add(storedSize(path));
                // Opens the key with no values; a key line with no value lines below it still
                // yields a key.
                keys.append({path, {}});
            } else if (keys.isEmpty()) {
                throw HiveTextError{QStringLiteral("a value before the first [key]")};
            } else {
                const NamedValue named = LineParser(line).value();
                size.add(storedSize(keys.last().path, named));
                keys.last().values.append(named);
            }
        } catch (const HiveTextError& e) {
            // Every error thrown while reading this line, from keyPath, LineParser and ImportSize
            // alike, is rethrown with the 1-based line number.
            throw HiveTextError{QStringLiteral("line %1: %2").arg(i + 1).arg(e.message)};
        }
    }
    // Reached for an empty text, or for one holding only blank and comment lines.
    if (!headerSeen)
        throw HiveTextError{QStringLiteral("the file is empty")};
    return keys;
}

} // namespace tintwork
