/*
 * Checks HelpFile's text format through a series of data-driven tests. Each parse_data row feeds
 * HelpFile::parse a text and compares the topic titles and, through describe, the kinds and texts
 * of the first topic's blocks. systemLines parses one text as HelpSystem::Linux and as
 * HelpSystem::Windows to show which tagged lines each system keeps. readProblems has
 * HelpFile::read report a missing, unreadable or topic-less file. shippedHelpFile parses the help
 * file from the source tree for each system and checks its titles and wording, and checks its
 * colour list against the tile colour table.
 */
#include "game/TileArt.h"
#include "shell/HelpFile.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tintwork;

namespace {

// "P:text" for a paragraph, "L:text" for a list item.
QStringList describe(const HelpTopic& topic) {
    // Each block becomes its kind prefix followed by its text, so a row's expected list checks
    // kinds, texts and order in one comparison.
    QStringList out;
    for (const HelpBlock& b : topic.blocks)
        out << (b.kind == HelpBlock::Kind::ListItem ? QStringLiteral("L:") : QStringLiteral("P:")) +
                   b.text;
    return out;
}

// Titles come in file order, and parse compares the whole list, so both order and count matter.
QStringList titles(const HelpFile& file) {
    QStringList out;
    for (const HelpTopic& t : file.topics())
        out << t.title;
    return out;
}

} // namespace

// Registers HelpSystem with the meta-type system so it can be a QTest data column, as in
// shippedHelpFile_data.
Q_DECLARE_METATYPE(HelpSystem)

class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("firstTopic");

        // Lines before the first heading and lines starting with # add no block. One blank line or
        // several end a paragraph, and the lines of a paragraph are joined with single spaces.
        QTest::newRow("paragraphs; comments and preamble skipped")
            << "# comment\nintro\n== A ==\nline one\nline two\n\n\nsecond\n# hidden\n"
            << QStringList{"A"} << QStringList{"P:line one line two", "P:second"};
        // An indented line after an item continues that item, and an unindented line without a
        // dash starts a paragraph.
        QTest::newRow("list items with continuation lines")
            << "== A ==\n- one\n  more\n- two\nafter\n"
            << QStringList{"A"} << QStringList{"L:one more", "L:two", "P:after"};
        // The carriage return is dropped before a line is matched, and the title is trimmed of the
        // spaces around it. B has no body lines yet still counts as a topic.
        QTest::newRow("CRLF lines, spaces in the heading")
            << "==  Keys  ==\r\ntext\r\n== B ==\r\n"
            << QStringList{"Keys", "B"} << QStringList{"P:text"};
        // Text with no heading yields no topics, so parse skips the first-topic check when
        // topics() is empty.
        QTest::newRow("no heading, no topic") << "just text\n" << QStringList{} << QStringList{};
        // A heading with nothing between its marks is text, not a heading. Because it comes before
        // T it belongs to no topic and is dropped, so T ends up with no blocks.
        QTest::newRow("empty heading is text") << "== ==\n== T ==\n"
                                               << QStringList{"T"} << QStringList{};
        // The title runs from the first marks to the last, so "a == b" keeps its inner marks, and
        // trailing spaces and the tab are ignored. "===" and the indented heading are paragraph
        // text joined into one block, and "==c= ==" gives the title "c=".
        QTest::newRow("heading marks inside a title, spaces after the line")
            << "== a == b ==  \t\n===\n  == indented ==\n==c= ==\n"
            << QStringList{"a == b", "c="} << QStringList{"P:=== == indented =="};
        // Once read in time of the square of the line's length: half a minute here.
        QTest::newRow("an open heading with 200000 spaces")
            << "== T ==\n== a" + QString(200000, u' ') + "\n"
            << QStringList{"T"} << QStringList{"P:== a"};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, firstTopic);
        const HelpFile file = HelpFile::parse(text);
        QCOMPARE(::titles(file), titles);
        // Only the first topic's blocks are compared, while every topic is checked through its
        // title.
        if (!file.topics().isEmpty())
            QCOMPARE(describe(file.topics().first()), firstTopic);
    }

    // Lines tagged for one system: read untagged there, left out elsewhere (a left
    // out line neither ends a paragraph nor starts one).
    void systemLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("onLinux");
        QTest::addColumn<QStringList>("onWindows");
        // A tag followed by a space keeps the rest of the line on its own system only, so on each
        // system the three kept lines join into one paragraph.
        QTest::newRow("a sentence each, inside one paragraph")
            << "== A ==\nSaved.\n[Linux] In a file.\n[Windows] In the registry.\nDone.\n"
            << QStringList{"P:Saved. In a file. Done."}
            << QStringList{"P:Saved. In the registry. Done."};
        // The tag comes before the dash or the indent, so a tagged continuation line continues the
        // item only on its system.
        QTest::newRow("list items and their continuation lines")
            << "== A ==\n[Linux] - a file\n[Windows] - a key\n[Windows]   more\n- both\n"
            << QStringList{"L:a file", "L:both"} << QStringList{"L:a key more", "L:both"};
        // A tag with nothing after it is a blank line on its system. On Windows it splits the
        // paragraph in two; on Linux it is left out and the lines join.
        QTest::newRow("a blank line on one system only")
            << "== A ==\none\n[Windows]\ntwo\n"
            << QStringList{"P:one two"} << QStringList{"P:one", "P:two"};
        // Only the two known tags count, and only when followed by a space or the line's end.
        // "[Mac]" and "[Linux]y" stay as text on both systems.
        QTest::newRow("other brackets stay text")
            << "== A ==\n[Mac] x\n[Linux]y\n"
            << QStringList{"P:[Mac] x [Linux]y"} << QStringList{"P:[Mac] x [Linux]y"};
    }
    void systemLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, onLinux);
        QFETCH(QStringList, onWindows);
        QCOMPARE(describe(HelpFile::parse(text, HelpSystem::Linux).topics().first()), onLinux);
        QCOMPARE(describe(HelpFile::parse(text, HelpSystem::Windows).topics().first()), onWindows);
    }

    void readProblems_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "none"
                                 << "could not be found";
        QTest::newRow("a folder") << "folder"
                                  << "could not be read";
        QTest::newRow("no topics") << "empty"
                                   << "holds no help topics";
    }
    void readProblems() {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        // Each case starts from a fresh, empty temporary folder, and the path uses the help file's
        // own name because the message must name it. In the "none" case nothing is created there.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TWKHELPFORDEMO.HLP"));
        // A folder at the path exists but cannot be read as a file, which gives "could not be
        // read".
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        // A file holding only a comment line parses to no topics at all.
        if (setup == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("# nothing but a comment\n");
        }
        HelpFile file;
        // read reports its problem as text, and on each of these failures topics must stay empty.
        const QString problem = file.read(path);
        QVERIFY2(problem.contains(expected), qPrintable(problem));
        QVERIFY2(problem.contains(QLatin1String("TWKHELPFORDEMO.HLP")), qPrintable(problem));
        QVERIFY(file.topics().isEmpty());
    }

    // The help file the program ships covers what a player needs to know, and
    // tells each system's players where their game is kept and what a stop during
    // the close does there.
    void shippedHelpFile_data() {
        QTest::addColumn<HelpSystem>("system");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("notTold");
        QTest::newRow("Linux") << HelpSystem::Linux
                               << QStringList{"hive.sqlite3", "whole old game",
                                              "Play with edge marks", "'HKLM\\SOFTWARE", "hardinfo"}
                               << QStringList{"HKEY_CURRENT_USER", "Task Manager", "msinfo32"};
        QTest::newRow("Windows") << HelpSystem::Windows
                                 << QStringList{"HKEY_CURRENT_USER\\SOFTWARE\\Tintwork\\Demo",
                                                "Task Manager",
                                                "part of the new game",
                                                "\"HKLM\\SOFTWARE",
                                                "msinfo32",
                                                "leaves your saved game in the registry"}
                                 << QStringList{"hive.sqlite3",      "XDG",   "whole old game",
                                                "applications menu", "'HKLM", "hardinfo"};
    }
    void shippedHelpFile() {
        QFETCH(HelpSystem, system);
        QFETCH(QStringList, told);
        QFETCH(QStringList, notTold);
        // TW_SOURCE_DIR must name the source tree; if it is unset, the path starts at /resources.
        QFile source(qEnvironmentVariable("TW_SOURCE_DIR") +
                     QStringLiteral("/resources/TWKHELPFORDEMO.HLP"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const HelpFile file = HelpFile::parse(QString::fromUtf8(source.readAll()), system);
        // QStringList::contains matches whole titles, so each required title must appear exactly
        // as written.
        for (const char* title :
             {"How to play", "Using the keyboard", "The Game menu", "The status bar",
              "Completing the game", "Colours and edge marks", "Where your game is saved"})
            QVERIFY2(titles(file).contains(QLatin1String(title)), title);
        QString all;
        // The blocks of every topic, each with its prefix, are gathered into one text so that
        // words can be searched for wherever they fall.
        for (const HelpTopic& t : file.topics())
            all += describe(t).join(u'\n');
        for (const char* word :
             {"Backspace", "Enter", "F1", "Ctrl+X", "Sound Effect", "Online Help", "About Tintwork",
              "Exit", "Timer", "Moved", "Correct tiles", "prize", "tintwork-reg", "tooltip",
              "tintwork --edge-marks on", "tintwork --edge-marks off"})
            QVERIFY2(all.contains(QLatin1String(word)), word);
        for (const QString& text : told)
            QVERIFY2(all.contains(text), qPrintable(text));
        for (const QString& text : notTold)
            QVERIFY2(!all.contains(text), qPrintable(text));
        // On either system no tag text survives parsing, whether its line is kept or dropped.
        QVERIFY2(!all.contains(QLatin1String("[Linux]")) &&
                     !all.contains(QLatin1String("[Windows]")),
                 "a system tag is shown");

        // Every colour with its own mark, as the tiles show them.
        const auto topic = std::find_if(file.topics().begin(), file.topics().end(), [](auto& t) {
            return t.title == QLatin1String("Colours and edge marks");
        });
        QVERIFY(topic != file.topics().end());
        const QStringList blocks = describe(*topic);
        QSet<QString> colours;
        for (int cell = 1; cell <= 25; ++cell)
            for (const QColor& colour : tileEdgeColours(cell)) {
                const TileColour* row = findTileColour(colour);
                QVERIFY(row);
                const QString item =
                    QStringLiteral("L:%1: %2")
                        .arg(QLatin1String(row->name), QLatin1String(row->mark.name));
                QVERIFY2(blocks.contains(item), qPrintable(item));
                colours.insert(item);
            }
        // colours is a set, so a colour used on several cells counts once. Matching
        // kTileColourCount means the tiles use as many distinct colour lines as the table holds.
        QCOMPARE(colours.size(), kTileColourCount);
    }
};

QTEST_GUILESS_MAIN(TestHelpFile)
#include "test_helpfile.moc"
