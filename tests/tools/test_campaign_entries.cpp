// The operator's collector of campaign entries: each uploaded file checked against
// the record as the entry form writes it, the table of the valid ones, one entry
// per installation, and the draw.
#include "campaign/EntryRecord.h"
#include "support/EntryInputsFixture.h"
#include "tools/CampaignEntries.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>

using namespace tintwork;

namespace {

const QString kCode = QStringLiteral("042-007-913-500");
const QString kFileName = kCode + QStringLiteral(".csv");

EntryInputs fixture(const QString& code = kCode) {
    return test::sampleEntry(code);
}

QByteArray recordBytes(const EntryInputs& in = fixture()) {
    return EntryRecord(in).fileBytes();
}

// The fixture's record with one piece of its text replaced, as a damaged upload.
QByteArray damaged(const char* from, const char* to) {
    QByteArray bytes = recordBytes();
    const qsizetype at = bytes.indexOf(from);
    Q_ASSERT(at >= 0);
    return bytes.replace(at, qsizetype(qstrlen(from)), to);
}

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush()); // before the time is set: a later write would set it anew
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

struct ToolRun {
    int status;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = runEntriesTool(args, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

} // namespace

class TestCampaignEntries : public QObject {
    Q_OBJECT

private slots:
    void recordsAreChecked_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty: accepted
        QTest::addColumn<bool>("eligible");
        QTest::newRow("as the form writes it") << kFileName << recordBytes() << "" << true;
        EntryInputs helped = fixture();
        helped.completeHelp = QStringLiteral("TRUE");
        QTest::newRow("Complete the game used") << kFileName << recordBytes(helped) << "" << false;
        EntryInputs unfinished = fixture();
        unfinished.correctTiles = QStringLiteral("23/25");
        QTest::newRow("picture not complete")
            << kFileName << recordBytes(unfinished) << "" << false;
        EntryInputs awkward = fixture();
        awkward.fullName = QStringLiteral("Lee, \"Nan\" Ann");
        awkward.country = QStringLiteral("Korea, Republic of");
        awkward.occupation = QStringLiteral("Cook\nBaker");
        QTest::newRow("commas, quotes, line break as the form quotes them")
            << kFileName << recordBytes(awkward) << "" << true;

        QTest::newRow("an edition without the campaign")
            << kFileName << damaged("Gold,", "Demo,") << "an edition without the campaign" << false;
        QTest::newRow("an age the form does not offer")
            << kFileName << damaged("\"26 to 40\"", "\"27\"")
            << "field 15 (Age) is none of the form's entries" << false;
        QTest::newRow("an income the form does not offer")
            << kFileName << damaged("\"US$2,001 to US$3,000\"", "\"US$2,500\"")
            << "field 16 (Monthly income) is none of the form's entries" << false;

        QTest::newRow("a missing field")
            << kFileName << damaged(",Female,", ",") << "has 16 fields, not 17" << false;
        QTest::newRow("an extra comma in the country")
            << kFileName << damaged(",Canada,", ",Korea, Republic of,") << "has 18 fields" << false;
        QTest::newRow("a quote typed into a quoted field")
            << kFileName << damaged("\"Ann Lee\"", "\"Ann \"Nan\" Lee\"")
            << "field 11 holds a double quote that is not doubled" << false;
        QTest::newRow("a quote in an unquoted field")
            << kFileName << damaged(",Canada,", ",Cote d\"Ivoire,")
            << "field 13 holds a double quote but is not quoted" << false;
        QTest::newRow("an unclosed quote") << kFileName << damaged("\"Teacher\"", "\"Teacher")
                                           << "field 17 opens a double quote" << false;
        QTest::newRow("a wrong code")
            << kFileName << damaged("042-007-913-500", "042-007-913-5a0")
            << "field 2 (Installation code) does not have the shape" << false;
        QTest::newRow("a code other than the file's")
            << "042-007-913-501.csv" << recordBytes() << "the file's name is not the installation"
            << false;
        QTest::newRow("not an entry's name")
            << "notes.txt" << recordBytes() << "the file's name is not the installation" << false;
        QTest::newRow("a flag other than TRUE/FALSE")
            << kFileName << damaged(",FALSE,", ",yes,") << "field 10 (Complete the game used)"
            << false;
        QTest::newRow("a flag in lower case")
            << kFileName << damaged(",FALSE,", ",false,") << "neither TRUE nor FALSE" << false;
        QTest::newRow("a negative count")
            << kFileName << damaged(",212,", ",-212,") << "field 7 (Moves) is not a count" << false;
        QTest::newRow("a count with a plus")
            << kFileName << damaged(",3725,", ",+3725,") << "field 8 (Seconds played)" << false;
        QTest::newRow("correct tiles of another board")
            << kFileName << damaged(",25/25,", ",36/36,") << "field 9 (Correct tiles)" << false;
        QTest::newRow("more correct tiles than tiles")
            << kFileName << damaged(",25/25,", ",26/25,") << "not of the form n/25" << false;
        QTest::newRow("another sex") << kFileName << damaged(",Female,", ",F,")
                                     << "field 14 (Sex) is neither Male nor Female" << false;
        QTest::newRow("a blank personal field") << kFileName << damaged("\"Teacher\"", "\"  \"")
                                                << "a personal field is blank" << false;
        QTest::newRow("an always-quoted field unquoted")
            << kFileName << damaged("\"DESKTOP-7\"", "DESKTOP-7")
            << "field 3 (Computer name) is not quoted as the form quotes it" << false;
        QTest::newRow("a plain field quoted") << kFileName << damaged(",Canada,", ",\"Canada\",")
                                              << "field 13 (Country) is not quoted" << false;
        QTest::newRow("no line end (a cut upload)")
            << kFileName << recordBytes().chopped(2) << "does not end in CR LF" << false;
        QTest::newRow("a line feed alone") << kFileName << recordBytes().chopped(2) + "\n"
                                           << "does not end in CR LF" << false;
        QTest::newRow("two records")
            << kFileName << recordBytes() + recordBytes() << "more than one line" << false;
        QTest::newRow("not UTF-8")
            << kFileName << damaged("Ann Lee", "Ann \xff Lee") << "not UTF-8" << false;
        QTest::newRow("a byte order mark")
            << kFileName << "\xef\xbb\xbf" + recordBytes() << "not written as the form" << false;
        QTest::newRow("empty") << kFileName << QByteArray() << "does not end in CR LF" << false;
        QTest::newRow("too large") << kFileName << QByteArray(70000, 'a') + "\r\n"
                                   << "larger" << false;
    }
    void recordsAreChecked() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(bool, eligible);
        const RecordCheck check = checkRecord(fileName, bytes);
        if (problem.isEmpty()) {
            QVERIFY2(check.problem.isEmpty(), qPrintable(check.problem));
            QCOMPARE(check.fields.size(), EntryRecord::kFieldCount);
            QCOMPARE(check.fields.at(1), kCode);
        } else {
            QVERIFY2(check.problem.contains(problem), qPrintable(check.problem));
            QVERIFY(check.fields.isEmpty());
        }
        QCOMPARE(check.eligible, eligible);
    }

    // Values come back as typed, whatever the form had to quote.
    void valuesComeBackAsTyped() {
        EntryInputs in = fixture();
        in.fullName = QStringLiteral("Lee, \"Nan\" Ann");
        in.occupation = QStringLiteral("Cook\r\nBaker");
        const RecordCheck check = checkRecord(kFileName, recordBytes(in));
        QVERIFY2(check.problem.isEmpty(), qPrintable(check.problem));
        QCOMPARE(check.fields.at(10), in.fullName);
        QCOMPARE(check.fields.at(15), in.income);
        QCOMPARE(check.fields.at(16), in.occupation);
    }

    void tableLinesAreQuotedAndDefused_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringList{"a", "b c"} << "a,b c\r\n";
        QTest::newRow("comma and quote")
            << QStringList{"US$1,000", "say \"hi\""} << "\"US$1,000\",\"say \"\"hi\"\"\"\r\n";
        QTest::newRow("line break") << QStringList{"Cook\nBaker"} << "Cook\\x0aBaker\r\n";
        QTest::newRow("formula") << QStringList{"=HYPERLINK(\"x\")", "+1", "-2", "@a", "a=b"}
                                 << "\"'=HYPERLINK(\"\"x\"\")\",'+1,'-2,'@a,a=b\r\n";
        QTest::newRow("formula after blanks") << QStringList{"  =1", " \t+A1", "\u3000@a", " a-b"}
                                              << "'  =1,' \\x09+A1,'\u3000@a, a-b\r\n";
        QTest::newRow("full-width formula")
            << QStringList{"\uFF1D1+1", "\uFF0B1", "\uFF0D1", "\uFF20a", " \uFF1D1"}
            << "'\uFF1D1+1,'\uFF0B1,'\uFF0D1,'\uFF20a,' \uFF1D1\r\n";
        QTest::newRow("tab first") << QStringList{"\tx"} << "'\\x09x\r\n";
        QTest::newRow("carriage return first") << QStringList{"\rx"} << "'\\x0dx\r\n";
        QTest::newRow("control characters")
            << QStringList{"a\x1b[2Jb", QString(QChar(0)) + u'n', "del\x7f", "c1\u0085\u009b|"}
            << "a\\x1b[2Jb,\\x00n,del\\x7f,c1\\x85\\x9b|\r\n";
        QTest::newRow("empty") << QStringList{"", ""} << ",\r\n";
    }
    void tableLinesAreQuotedAndDefused() {
        QFETCH(QStringList, values);
        QFETCH(QString, line);
        QCOMPARE(tableLine(values), line);
    }

    // The folders of a month: valid entries as one table by installation code,
    // every other file named with its reason.
    void toolWritesTheTableAndTheRejects() {
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EntryInputs helped = fixture(QStringLiteral("001-002-003-004"));
        helped.completeHelp = QStringLiteral("TRUE");
        writeFile(dir.filePath(kFileName), recordBytes(), now);
        writeFile(dir.filePath(QStringLiteral("001-002-003-004.csv")), recordBytes(helped), now);
        writeFile(dir.filePath(QStringLiteral("900-000-000-000.csv")), "Gold,broken\r\n", now);
#ifdef Q_OS_UNIX // Windows allows no control character in a name
        writeFile(dir.filePath(QStringLiteral("\x1b[2Jevil.csv")), "x", now);
#endif
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

        const ToolRun run = runTool({dir.path()});
        QCOMPARE(run.status, 0);
        const QStringList lines = run.out.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4); // the header, two entries, and the end of the last line
        QVERIFY(lines[0].startsWith(QStringLiteral("Edition,Installation code,Computer name,")));
        QVERIFY(lines[0].endsWith(QStringLiteral(",Occupation,Eligible")));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Gold,001-002-003-004,DESKTOP-7,ann,")),
                 qPrintable(lines[1]));
        QVERIFY(lines[1].endsWith(QStringLiteral(",TRUE,Ann Lee,ann@example.org,Canada,Female,"
                                                 "26 to 40,\"US$2,001 to US$3,000\",Teacher,no")));
        QVERIFY(lines[2].startsWith(QStringLiteral("Gold,042-007-913-500,")));
        QVERIFY(lines[2].endsWith(QStringLiteral(",Teacher,yes")));
        QVERIFY2(run.err.contains(QStringLiteral("900-000-000-000.csv: the record has 2 fields")),
                 qPrintable(run.err));
#ifdef Q_OS_UNIX
        QVERIFY(run.err.contains(QStringLiteral("\\x1b[2Jevil.csv: the record does not end")));
        QVERIFY(!run.err.contains(QChar(0x1b)));
#endif
        QVERIFY(run.err.contains(QStringLiteral("sub: not a regular file.")));
    }

    // Neither the table nor the reasons carry a control character to the
    // terminal: the full name's escape sequence and the file's name are shown.
    void controlCharactersAreShownEscaped() {
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EntryInputs pasted = fixture();
        pasted.fullName = QStringLiteral("Ann\x1b]0;owned\x07 Lee\u009b2J");
        writeFile(dir.filePath(kFileName), recordBytes(pasted), now);
#ifdef Q_OS_UNIX // Windows allows no control character in a name
        writeFile(dir.filePath(QStringLiteral("\x1b[2J\u0085.csv")), "x", now);
#endif
        const ToolRun run = runTool({dir.path()});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QStringLiteral(",Ann\\x1b]0;owned\\x07 Lee\\x9b2J,")),
                 qPrintable(run.out));
        const auto controls = [](const QString& text) {
            return std::count_if(text.begin(), text.end(), [](QChar c) {
                return c.category() == QChar::Other_Control && c != u'\r' && c != u'\n';
            });
        };
        QCOMPARE(controls(run.out), 0);
        QCOMPARE(controls(run.err), 0);
#ifdef Q_OS_UNIX
        QVERIFY2(run.err.contains(QStringLiteral("\\x1b[2J\\x85.csv: ")), qPrintable(run.err));
#endif
    }

    // Two folders with an entry of one installation each: the later upload is kept.
    void onlyTheLatestEntryOfAnInstallationIsKept() {
        QTemporaryDir first;
        QTemporaryDir second;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EntryInputs later = fixture();
        later.moves = 230;
        writeFile(first.filePath(kFileName), recordBytes(later), now);
        writeFile(second.filePath(kFileName), recordBytes(), now.addSecs(-3600));

        for (const QStringList& folders :
             {QStringList{first.path(), second.path()}, QStringList{second.path(), first.path()}}) {
            const ToolRun run = runTool(folders);
            QCOMPARE(run.status, 0);
            const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines[1].contains(QStringLiteral(",230,3725,")), qPrintable(lines[1]));
            QVERIFY2(run.err.contains(second.filePath(kFileName) +
                                      QStringLiteral(": an earlier upload of installation ")),
                     qPrintable(run.err));
        }
    }

    void drawIsReproducible() {
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 7; ++i) {
            const QString code = QStringLiteral("100-000-000-%1").arg(i, 3, 10, QLatin1Char('0'));
            writeFile(dir.filePath(code + QStringLiteral(".csv")), recordBytes(fixture(code)), now);
        }
        EntryInputs helped = fixture(QStringLiteral("100-000-000-999"));
        helped.completeHelp = QStringLiteral("TRUE");
        writeFile(dir.filePath(QStringLiteral("100-000-000-999.csv")), recordBytes(helped), now);

        const QString seed = QStringLiteral("2026-12 lottery 17 23 31");
        const ToolRun run = runTool({QStringLiteral("--draw"), seed, dir.path()});
        QCOMPARE(run.status, 0);
        QCOMPARE(runTool({QStringLiteral("--draw"), seed, dir.path()}).out, run.out);
        // SHA-256 of the seed, its first 8 bytes mod 7, is 3: the fourth code.
        const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("Gold,100-000-000-003,")), qPrintable(run.out));
        QVERIFY(run.err.contains(QStringLiteral("entry 4 of 7 eligible entries")));

        // Other seeds draw others; the entry that used the complete command never wins.
        QSet<qsizetype> winners;
        for (int i = 0; i < 40; ++i)
            winners.insert(drawIndex(QString::number(i), 7));
        QVERIFY(winners.size() > 3);
        QVERIFY(*std::max_element(winners.begin(), winners.end()) < 7);
    }

    void drawWithoutEligibleEntriesFails() {
        QTemporaryDir dir;
        const ToolRun run = runTool({QStringLiteral("--draw"), QStringLiteral("1"), dir.path()});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("no eligible entry")));
    }

    void badUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("draw without a seed") << QStringList{"--draw"};
        QTest::newRow("draw without a folder") << QStringList{"--draw", "1"};
        QTest::newRow("unknown option") << QStringList{"--all", "."};
    }
    void badUsage() {
        QFETCH(QStringList, args);
        const ToolRun run = runTool(args);
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.startsWith(QStringLiteral("Usage: tintwork-entries")));
        QVERIFY(run.out.isEmpty());
    }

    void missingFolderIsReported() {
        QTemporaryDir dir;
        const ToolRun run = runTool({dir.filePath(QStringLiteral("nowhere"))});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("nowhere cannot be read")));
    }
};

QTEST_GUILESS_MAIN(TestCampaignEntries)
#include "test_campaign_entries.moc"
