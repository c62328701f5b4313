// The text form of a hive that tintwork-reg exports and imports.

#include "tools/HiveText.h"

#include <QTest>

using namespace tintwork;

Q_DECLARE_METATYPE(tintwork::NamedValue)

namespace {

NamedValue named(const QString& name, quint32 type, const QByteArray& data) {
    return {name, RegValue{type, data}};
}

QString withHeader(const QString& lines) {
    return QLatin1String(kHiveTextHeader) + u'\n' + lines;
}

} // namespace

class TestHiveText : public QObject {
    Q_OBJECT
private slots:
    void valueLines_data() {
        QTest::addColumn<NamedValue>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("default text, NUL fill dropped")
            << named(QString(), REG_SZ, QByteArray("007-042-000-999\0", 16))
            << "@=REG_SZ:16:\"007-042-000-999\"";
        QTest::newRow("named text in a slot")
            << named(QStringLiteral("Moves"), REG_SZ, QByteArray("0").leftJustified(50, '\0'))
            << "\"Moves\"=REG_SZ:50:\"0\"";
        QTest::newRow("quote, backslash, byte outside ASCII")
            << named(QStringLiteral("a\"b"), REG_SZ, QByteArray("x\\y\xe9"))
            << "\"a\\\"b\"=REG_SZ:4:\"x\\\\y\\xe9\"";
        QTest::newRow("binary") << named(QStringLiteral("Flags"), REG_BINARY,
                                         QByteArray("\x01\x00\xff\x7f", 4))
                                << "\"Flags\"=REG_BINARY:4:hex:01,00,ff,7f";
        QTest::newRow("empty binary")
            << named(QStringLiteral("E"), REG_BINARY, QByteArray()) << "\"E\"=REG_BINARY:0:hex:";
    }
    void valueLines() {
        QFETCH(NamedValue, value);
        QFETCH(QString, line);
        QCOMPARE(valueLine(value), line);
        // And back: every byte, the fill included.
        const QList<HiveTextKey> keys =
            parseHiveText(withHeader(keyLine(QStringLiteral("K")) + u'\n' + line));
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys[0].path, QStringLiteral("K"));
        QCOMPARE(keys[0].values.size(), 1);
        QCOMPARE(keys[0].values[0].name, value.name);
        QCOMPARE(keys[0].values[0].value.type, value.value.type);
        QCOMPARE(keys[0].values[0].value.data, value.value.data);
    }

    void keyPaths_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("path"); // empty with an error
        QTest::addColumn<QString>("error");
        QTest::newRow("short root") << "HKLM\\SOFTWARE\\Tintwork"
                                    << "SOFTWARE\\Tintwork"
                                    << "";
        QTest::newRow("long root, doubled separators") << "hkey_local_machine\\\\SOFTWARE\\"
                                                       << "SOFTWARE"
                                                       << "";
        QTest::newRow("root alone") << "HKLM"
                                    << ""
                                    << "";
        QTest::newRow("no root") << "SOFTWARE\\Tintwork"
                                 << ""
                                 << "A key starts with HKLM\\ or HKEY_LOCAL_MACHINE\\: "
                                    "\"SOFTWARE\\Tintwork\"";
        QTest::newRow("control character") << "HKLM\\A\tB"
                                           << ""
                                           << "A key name cannot hold control characters.";
        QTest::newRow("too deep") << "HKLM" + QStringLiteral("\\k").repeated(33) << ""
                                  << "A key path can be at most 32 levels deep below HKLM; "
                                     "this one has 33.";
    }
    void keyPaths() {
        QFETCH(QString, arg);
        QFETCH(QString, error);
        QString path;
        QString thrown;
        try {
            path = keyPath(arg);
        } catch (const HiveTextError& e) {
            thrown = e.message;
        }
        QCOMPARE(thrown, error);
        QTEST(path, "path");
    }

    void faultyTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << ""
                               << "the file is empty";
        QTest::newRow("no header") << "[HKLM\\K]"
                                   << "line 1: not a tintwork-reg export (the first line must "
                                      "be \"TINTWORK HIVE 1\")";
        QTest::newRow("value before key")
            << withHeader("@=REG_SZ:1:\"\"") << "line 2: a value before the first [key]";
        QTest::newRow("root key") << withHeader("[HKLM]")
                                  << "line 2: the root HKLM holds no values";
        QTest::newRow("unknown type")
            << withHeader("[HKLM\\K]\n@=REG_X:1:\"\"") << "line 3: unknown value type \"REG_X\"";
        QTest::newRow("count too small") << withHeader("[HKLM\\K]\n@=REG_SZ:1:\"ab\"")
                                         << "line 3: 2 bytes of data do not fit in a byte "
                                            "count of 1";
        QTest::newRow("count too large") << withHeader("[HKLM\\K]\n@=REG_SZ:1048577:\"\"")
                                         << "line 3: bad byte count \"1048577\"";
        QTest::newRow("open quote") << withHeader("[HKLM\\K]\n\"a=REG_SZ:1:\"\"")
                                    << "line 3: expected \"=\" after the value's name";
        QTest::newRow("bad escape")
            << withHeader("[HKLM\\K]\n@=REG_SZ:2:\"\\q\"") << "line 3: unknown escape \"\\q\"";
        QTest::newRow("bad hex") << withHeader("[HKLM\\K]\n@=REG_BINARY:2:hex:0g")
                                 << "line 3: bad hex byte \"0g\"";
        QTest::newRow("text after data") << withHeader("[HKLM\\K]\n@=REG_SZ:2:\"a\" b")
                                         << "line 3: unexpected text after the data";
        // A few bytes a line, each asking for a megabyte: the 16th passes the total.
        QTest::newRow("more than an import writes")
            << withHeader("[HKLM\\K]\n" +
                          QStringLiteral("\"a\"=REG_BINARY:1048576:hex:\n").repeated(17))
            << "line 18: the import would write more than 16777216 bytes (16 MB), the most it "
               "takes";
    }
    void faultyTexts() {
        QFETCH(QString, text);
        QString thrown;
        try {
            parseHiveText(text);
        } catch (const HiveTextError& e) {
            thrown = e.message;
        }
        QTEST(thrown, "error");
    }

    // Text typed by hand holds characters as they are, not as \x escapes: each is
    // stored as its UTF-8 bytes, those beyond the Basic Multilingual Plane included.
    void rawCharactersAreStoredAsUtf8_data() {
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("accented letter")
            << QStringLiteral("\u00e9t\u00e9") << QByteArray("\xc3\xa9t\xc3\xa9");
        QTest::newRow("emoji") << QStringLiteral("a\U0001F600b")
                               << QByteArray("a\xf0\x9f\x98\x80"
                                             "b");
        QTest::newRow("two emoji in a row") << QStringLiteral("\U0001F3B2\U0001F9E9")
                                            << QByteArray("\xf0\x9f\x8e\xb2\xf0\x9f\xa7\xa9");
        QTest::newRow("emoji before an escape")
            << QStringLiteral("\U0001F600\\\\") << QByteArray("\xf0\x9f\x98\x80\\");
    }
    void rawCharactersAreStoredAsUtf8() {
        QFETCH(QString, quoted);
        QFETCH(QByteArray, bytes);
        const QString line =
            u'"' + quoted + QStringLiteral("\"=REG_SZ:%1:\"").arg(bytes.size()) + quoted + u'"';
        const QList<HiveTextKey> keys =
            parseHiveText(withHeader(keyLine(QStringLiteral("K")) + u'\n' + line));
        QCOMPARE(keys[0].values[0].value.data, bytes);
        QCOMPARE(keys[0].values[0].name.toUtf8(), bytes);
        // And out again: the export shows the same bytes.
        QCOMPARE(parseHiveText(withHeader(keyLine(QStringLiteral("K")) + u'\n' +
                                          valueLine(keys[0].values[0])))[0]
                     .values[0]
                     .value.data,
                 bytes);
    }

    void commentsAndBlankLinesAreSkipped() {
        const QList<HiveTextKey> keys = parseHiveText(
            QStringLiteral("; saved\n\nTINTWORK HIVE 1\n; a key\n[HKLM\\A]\n\n[HKLM\\B]\n"
                           "@=REG_SZ:2:\"x\"\n"));
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[0].values.size(), 0);
        QCOMPARE(keys[1].values.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHiveText)
#include "test_hive_text.moc"
