// The store's behaviour at the level of stored bytes, as one table: each row is a
// short story of steps on a store, then what must hold afterwards. The table runs on
// the platform's own kind of store (StoreUnderTest): on Linux the SQLite file, on
// Windows (and under Wine) the registry. What one kind does and the other does not
// is a fault of that kind, never a row of its own.
//
// Steps:   init ISO-TIME       first-run set-up with that start time
//          start               the game's start-up steps (now), counters restored
//          open                as start, but from the file as the game opens it (openGame)
//          write NAME=TEXT     WriteSetting
//          save NAME=TEXT;...  WriteSettings, as the close writes the game
//          create-key PATH     the key and every missing key above it
//          edition NAME        another edition name
//          delete-key PATH     the key and all below it
//          delete-value NAME   a value of the edition key (@ = the product key's default)
//          store NAME=TYPE SIZE TEXT   a value of any type, the text's bytes, NUL fill
//                              (NAME may be a full KEY\NAME); refused when the key is missing
//          mark                remember the whole hive
// Checks:  read NAME=TEXT      ReadSetting
//          code=TEXT           ReadInstallationCode
//          value NAME=TYPE SIZE TEXT   stored type and bytes (the text, then NULs);
//                                      NAME may be a full KEY\NAME, @ = the code
//          no-value NAME       the value is absent
//          first-run-layout    the edition key holds the 31 first values, in order
//                              (by name where the store lists values so)
//          date ISO-TIME       "StartingDate" reads as that time's general date
//          counters=MOVES DURATION
//          unchanged           the hive is byte for byte as at the mark
//          keys PATH=K1;K2     the key and the keys below it
//          refused=N           how many steps the store refused (HiveError)

#include "StoreUnderTest.h"
#include "settings/EditionSettings.h"
#include "settings/GameState.h"
#include "settings/Startup.h"
#include "support/HiveDump.h"

#include <QTest>

using namespace tintwork;

namespace {

const QString kEditionKey = QStringLiteral("SOFTWARE\\Tintwork\\Demo");

struct World {
    test::StoreUnderTest store;
    GameState state;
    // The first code drawn is 007-042-000-999, a second one 001-002-003-004.
    QList<int> draws{7, 42, 0, 999, 1, 2, 3, 4};
    qsizetype drawn = 0;
    QString mark;
    int refused = 0;

    World() {
        state.editionName = QStringLiteral("Demo");
        state.useHive(std::make_unique<Hive>(store.location()));
    }
    GroupDraw draw() {
        return [this] { return draws.value(drawn++ % draws.size()); };
    }
    const Settings& settings() const { return *state.settings; }
};

using test::dump;

// "NAME" in the edition key, "KEY\NAME" anywhere, "@" the product key's default.
std::pair<QString, QString> where(const World& w, const QString& ref) {
    if (ref == u"@")
        return {QStringLiteral("SOFTWARE\\Tintwork"), QString()};
    const qsizetype cut = ref.lastIndexOf(u'\\');
    if (cut < 0)
        return {w.settings().editionKey(), ref};
    return {ref.left(cut), ref.mid(cut + 1)};
}

std::optional<RegValue> storedValue(const World& w, const QString& ref) {
    const auto [key, name] = where(w, ref);
    HiveSession session(*w.state.hive, HiveSession::Read);
    return session.value(key, name);
}

// "REG_SZ 50 text": the type, and the text's bytes with NULs up to the size.
RegValue parseValue(const QString& spec) {
    const QStringList parts = spec.split(u' ');
    const int size = parts.value(1).toInt();
    QByteArray data = parts.mid(2).join(u' ').toLocal8Bit();
    data.append(QByteArray(qMax(0, size - int(data.size())), '\0'));
    return {regTypeFromName(parts.value(0)).value_or(REG_NONE), data};
}

QDateTime isoTime(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// Every first-run value in its own slot of 50 bytes, in the declaration's order
// (its texts are pinned by test_edition_settings); the date stands as "*".
QStringList firstRunLayout() {
    QStringList lines;
    for (const auto& [name, text] : firstRunValues({QStringLiteral("*"), 25}))
        lines.append(QStringLiteral("%1 REG_SZ 50 %2").arg(name, text));
    if (test::StoreUnderTest::listsValuesByName())
        lines.sort(Qt::CaseInsensitive);
    return lines;
}

QStringList editionLayout(const World& w) {
    HiveSession session(*w.state.hive, HiveSession::Read);
    QStringList lines;
    for (const NamedValue& v : session.values(w.settings().editionKey())) {
        const QString text =
            v.name == u"StartingDate" ? QStringLiteral("*") : textBeforeNul(v.value.data);
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(v.name, regTypeName(v.value.type))
                         .arg(v.value.data.size())
                         .arg(text));
    }
    return lines;
}

void runStep(World& w, const QString& step) {
    const QString verb = step.section(u' ', 0, 0);
    const QString arg = step.section(u' ', 1);
    const QString name = arg.section(u'=', 0, 0);
    const QString text = arg.section(u'=', 1);
    if (verb == u"init") {
        w.state.StartTime = isoTime(arg);
        InitSettings(w.state, w.draw());
    } else if (verb == u"start") {
        startGame(w.state, w.state.editionName, w.draw());
    } else if (verb == u"open") {
        const QString path = w.state.hive->location();
        QCOMPARE(openGame(w.state, path, w.state.editionName, w.draw()), QString());
        loadGame(w.state, w.draw());
    } else if (verb == u"write") {
        w.settings().WriteSetting(name, text);
    } else if (verb == u"save") {
        QList<SettingText> values;
        for (const QString& pair : arg.split(u';'))
            values.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
        QCOMPARE(w.settings().WriteSettings(values), QString());
    } else if (verb == u"edition") {
        w.state.editionName = arg;
    } else if (verb == u"delete-key" || verb == u"delete-value" || verb == u"store" ||
               verb == u"create-key") {
        try {
            HiveSession session(*w.state.hive, HiveSession::Write);
            const auto [key, valueName] = where(w, name);
            if (verb == u"delete-key")
                session.deleteKey(arg);
            else if (verb == u"create-key")
                session.createKey(arg);
            else if (verb == u"delete-value")
                session.deleteValue(key, valueName);
            else
                session.setValue(key, valueName, parseValue(text));
            session.commit();
        } catch (const HiveError&) {
            ++w.refused;
        }
    } else if (verb == u"mark") {
        w.mark = dump(*w.state.hive);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

void runCheck(const World& w, const QString& check) {
    const QString verb = check.section(u' ', 0, 0).section(u'=', 0, 0);
    const QString arg = check.section(u' ', 1);
    const QString name = arg.section(u'=', 0, 0);
    const QString text = check.contains(u'=') ? check.section(u'=', 1) : QString();
    if (verb == u"read") {
        QCOMPARE(w.settings().ReadSetting(name), text);
    } else if (verb == u"code") {
        QCOMPARE(w.settings().ReadInstallationCode(), text);
    } else if (verb == u"value") {
        const auto stored = storedValue(w, name);
        QVERIFY2(stored, qPrintable(QStringLiteral("missing ") + name));
        const RegValue expected = parseValue(text);
        QCOMPARE(regTypeName(stored->type), regTypeName(expected.type));
        QCOMPARE(stored->data.toHex(' '), expected.data.toHex(' '));
    } else if (verb == u"no-value") {
        QVERIFY2(!storedValue(w, arg), qPrintable(QStringLiteral("present: ") + arg));
    } else if (verb == u"first-run-layout") {
        QCOMPARE(editionLayout(w), firstRunLayout());
    } else if (verb == u"date") {
        QVERIFY(!generalDateText(isoTime(arg)).isEmpty());
        QCOMPARE(w.settings().ReadSetting(QStringLiteral("StartingDate")),
                 generalDateText(isoTime(arg)));
    } else if (verb == u"counters") {
        QCOMPARE(QStringLiteral("%1 %2").arg(w.state.Moves).arg(w.state.Duration), text);
    } else if (verb == u"keys") {
        HiveSession session(*w.state.hive, HiveSession::Read);
        QCOMPARE(session.keysBelow(name).join(u';'), text);
    } else if (verb == u"refused") {
        QCOMPARE(QString::number(w.refused), text);
    } else if (verb == u"unchanged") {
        QVERIFY(!w.mark.isEmpty());
        QCOMPARE(dump(*w.state.hive), w.mark);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown check: ") + check));
    }
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void behaviour_data();
    void behaviour();
};

void TestStore::behaviour_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("checks");

    const QString t1 = QStringLiteral("2024-03-01T10:20:30");
    const QString t2 = QStringLiteral("2024-03-02T11:22:33");
    const QString longText = QString(60, u'x');

    QTest::newRow("first run: 31 slots of 50 bytes, a 16-byte code with leading zeros")
        << QStringList{"init " + t1}
        << QStringList{"first-run-layout",     "value @=REG_SZ 16 007-042-000-999",
                       "code=007-042-000-999", "date " + t1,
                       "read Puzzle7=7",       "read CompleteHelp=FALSE",
                       "read SoundEffect=TRUE"};
    QTest::newRow("the game's first start makes the same first run")
        << QStringList{"open"}
        << QStringList{"first-run-layout", "value @=REG_SZ 16 007-042-000-999",
                       "code=007-042-000-999", "read Puzzle7=7", "counters=0 0"};
    QTest::newRow("the game's start on a saved game keeps it")
        << QStringList{"init " + t1, "write Moves=4", "delete-value Puzzle3", "open"}
        << QStringList{"value Puzzle3=REG_SZ 50 3", "date " + t1, "code=007-042-000-999",
                       "counters=4 0"};
    QTest::newRow("writes keep the 50-byte slot")
        << QStringList{"init " + t1, "write CompleteHelp=TRUE", "write CompleteHelp=FALSE",
                       "write Moves=17"}
        << QStringList{"value CompleteHelp=REG_SZ 50 FALSE", "read CompleteHelp=FALSE",
                       "value Moves=REG_SZ 50 17", "read Moves=17"};
    QTest::newRow("a write of an unknown name changes nothing")
        << QStringList{"init " + t1, "mark", "write CompleteHlep=TRUE"}
        << QStringList{"unchanged", "read CompleteHlep=", "no-value CompleteHlep"};
    QTest::newRow("edition key deleted: reads empty, writes nothing")
        << QStringList{"init " + t1, "delete-key " + kEditionKey, "mark", "write Moves=5",
                       "write SoundEffect=FALSE"}
        << QStringList{"unchanged", "read Moves=", "read SoundEffect=", "code=007-042-000-999"};
    QTest::newRow("a second start changes nothing")
        << QStringList{"init " + t1, "write Moves=4", "mark", "init " + t2}
        << QStringList{"unchanged", "date " + t1, "code=007-042-000-999"};
    QTest::newRow("deleted edition key: first values again, a new date, the same code")
        << QStringList{"init " + t1, "write Moves=9", "delete-key " + kEditionKey, "init " + t2}
        << QStringList{"first-run-layout", "date " + t2, "read Moves=0", "code=007-042-000-999"};
    QTest::newRow("deleted code: no new code while the product key exists")
        << QStringList{"init " + t1, "delete-value @", "init " + t2}
        << QStringList{"no-value @", "code=", "date " + t1};
    QTest::newRow("another edition: its own values, the same code")
        << QStringList{"init " + t1, "write Moves=9", "edition Pro", "init " + t2}
        << QStringList{"first-run-layout", "read Moves=0", "date " + t2, "code=007-042-000-999",
                       "value " + kEditionKey + "\\Moves=REG_SZ 50 9"};
    QTest::newRow("a write to a value of another type leaves it")
        << QStringList{"init " + t1, "store SoundEffect=REG_BINARY 5 TRUE", "mark",
                       "write SoundEffect=FALSE"}
        << QStringList{"unchanged", "read SoundEffect=TRUE"};
    QTest::newRow("a text longer than its slot is kept whole with its NUL")
        << QStringList{"init " + t1, "write StartingDate=" + longText}
        << QStringList{"value StartingDate=REG_SZ 61 " + longText, "read StartingDate=" + longText};
    QTest::newRow("missing values come back, present ones are kept")
        << QStringList{"init " + t1, "write Moves=12", "delete-value Puzzle3",
                       "delete-value SoundEffect", "init " + t2}
        << QStringList{"value Puzzle3=REG_SZ 50 3", "value SoundEffect=REG_SZ 50 TRUE",
                       "read Moves=12", "date " + t1, "code=007-042-000-999"};
    QTest::newRow("the close's combined write keeps every slot and makes no value")
        << QStringList{"init " + t1, "save Moves=3;Puzzle1=25;Puzzle25=1;Puzzle99=1"}
        << QStringList{"value Moves=REG_SZ 50 3", "value Puzzle1=REG_SZ 50 25",
                       "value Puzzle25=REG_SZ 50 1", "no-value Puzzle99", "read Puzzle2=2"};
    QTest::newRow("keys and values of any type, found whatever their case")
        << QStringList{"init " + t1, "create-key " + kEditionKey + "\\A\\B",
                       "store " + kEditionKey + "\\A\\second=REG_DWORD 4 *",
                       "store " + kEditionKey + "\\A\\first=REG_BINARY 3 ab",
                       "store " + kEditionKey + "\\A\\=REG_SZ 5 code"}
        << QStringList{"value software\\tintwork\\demo\\a\\SECOND=REG_DWORD 4 *",
                       "value " + kEditionKey + "\\A\\first=REG_BINARY 3 ab",
                       "value " + kEditionKey + "\\A\\=REG_SZ 5 code",
                       "keys " + kEditionKey + "\\A=" + kEditionKey + "\\A;" + kEditionKey +
                           "\\A\\B",
                       "keys =SOFTWARE;SOFTWARE\\Tintwork;" + kEditionKey + u';' + kEditionKey +
                           "\\A;" + kEditionKey + "\\A\\B",
                       "refused=0"};
    QTest::newRow("a value is never stored in a missing key")
        << QStringList{"init " + t1, "mark", "store SOFTWARE\\Tintwork\\Nowhere\\x=REG_SZ 2 x"}
        << QStringList{"refused=1", "unchanged", "keys SOFTWARE\\Tintwork\\Nowhere="};
    QTest::newRow("a deleted key takes everything below it")
        << QStringList{"init " + t1, "create-key " + kEditionKey + "\\A\\B",
                       "delete-key " + kEditionKey}
        << QStringList{"keys =SOFTWARE;SOFTWARE\\Tintwork", "no-value Moves",
                       "code=007-042-000-999"};
    QTest::newRow("counters restored at start")
        << QStringList{"init " + t1, "write Moves=3", "write Duration=2147483647", "start"}
        << QStringList{"counters=3 2147483647"};
    QTest::newRow("counters that are not decimal read as 0")
        << QStringList{"init " + t1, "store Moves=REG_SZ 50 12abc", "store Duration=REG_SZ 50 -5",
                       "start"}
        << QStringList{"counters=0 0"};
    QTest::newRow("counters out of range read as 0")
        << QStringList{"init " + t1, "write Moves=2147483648", "write Duration=99999999999",
                       "start"}
        << QStringList{"counters=0 0"};
    QTest::newRow("counters with spaces around them are read")
        << QStringList{"init " + t1, "write Moves= 12", "write Duration=34 ", "start"}
        << QStringList{"counters=12 34"};
    QTest::newRow("counters that are empty read as 0")
        << QStringList{"init " + t1, "write Moves=", "store Duration=REG_SZ 50 +5", "start"}
        << QStringList{"counters=0 0"};
}

void TestStore::behaviour() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, checks);
    World world;
    QVERIFY(!world.store.location().isEmpty());
    for (const QString& step : steps) {
        runStep(world, step);
        if (QTest::currentTestFailed())
            return;
    }
    for (const QString& check : checks) {
        runCheck(world, check);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
