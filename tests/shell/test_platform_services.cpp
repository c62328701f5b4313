/*
 * Exercises the Linux platform services for real: QtMessageBox dialogs, ProcessLauncher starting
 * programs, and OsSystemNames looking up the host, the user and a system-information program. Each
 * message-box test queues a zero-delay timer before calling show, because show blocks in the box's
 * modal loop. The timer fires inside that loop, inspects the active modal box and clicks a button
 * to end it. The launcher test relies on initTestCase making this process a child subreaper, so
 * detached programs can be waited for before checking what they wrote.
 */
#include "shell/PlatformServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tintwork;

namespace {

// Writes a sh script that only its owner can read, write and run. A failing QVERIFY returns from
// this helper alone, so the calling test carries on after it.
void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Waits until every process started from this one has ended. A detached
// program's parent ends at once; the program then comes to this process, a
// subreaper (see initTestCase), and is reaped here.
void waitForDescendants() {
    // waitpid(-1) reaps any child and returns -1 once none are left. EINTR only means a signal
    // interrupted the wait, so the loop waits again.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

} // namespace

class TestPlatformServices : public QObject {
    Q_OBJECT
private slots:
    // Orphaned descendants are reparented to this process, which lets waitForDescendants wait for
    // programs the launcher detached. prctl returns 0 on success.
    void initTestCase() { QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void messageBox_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("press"); // QMessageBox::StandardButton to press
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("answer");

        // An empty title is shown as Tintwork. Among these styles, only 52 offers Yes and No, and
        // its answer follows the button pressed.
        QTest::newRow("48, default title") << 48 << "" << int(QMessageBox::Ok)
                                           << int(QMessageBox::Warning) << "Tintwork" << mb::Ok;
        QTest::newRow("16") << 16 << "Oops" << int(QMessageBox::Ok) << int(QMessageBox::Critical)
                            << "Oops" << mb::Ok;
        QTest::newRow("64") << 64 << "Complete the game" << int(QMessageBox::Ok)
                            << int(QMessageBox::Information) << "Complete the game" << mb::Ok;
        QTest::newRow("52 Yes") << 52 << "" << int(QMessageBox::Yes) << int(QMessageBox::Warning)
                                << "Tintwork" << mb::Yes;
        QTest::newRow("52 No") << 52 << "" << int(QMessageBox::No) << int(QMessageBox::Warning)
                               << "Tintwork" << mb::No;
    }
    void messageBox() {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(int, press);
        QFETCH(int, icon);
        QFETCH(QString, shownTitle);
        QFETCH(int, answer);

        QString seenTitle;
        int seenIcon = -1;
        int buttons = 0;
        // The lambda runs in the event loop of show's modal box, so the box is already the active
        // modal widget. It records what it sees, then clicks a button so that show returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            buttons = int(box->standardButtons());
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QtMessageBox messages;
        QCOMPARE(messages.show(QStringLiteral("text"), style, title), answer);
        QCOMPARE(seenTitle, shownTitle);
        QCOMPARE(seenIcon, icon);
        // Only a style whose low four bits equal mb::YesNo gets Yes and No; every other row
        // expects Ok alone.
        QCOMPARE(buttons, (style & 0xf) == mb::YesNo ? int(QMessageBox::Yes | QMessageBox::No)
                                                     : int(QMessageBox::Ok));
    }

    // Where the program draws its own title bar, a box is wide enough for its
    // whole title beside the window buttons, however short its text.
    void messageBoxLeavesRoomForTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("reserve");
        // reserve is the width given to QtMessageBox for the window buttons, and the box must be
        // at least the title's width plus that reserve.
        QTest::newRow("program's name") << "" << 148;
        QTest::newRow("long title") << "Complete the game, then enter the campaign" << 148;
        QTest::newRow("wide reserve") << "Oops" << 600;
    }
    void messageBoxLeavesRoomForTitle() {
        QFETCH(QString, title);
        QFETCH(int, reserve);
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QFont drawn = box->font();
            // The title is measured in the box's font at 14 pixels, so the check does not depend
            // on the font size the box itself uses.
            drawn.setPixelSize(14);
            titleWidth = QFontMetrics(drawn).horizontalAdvance(box->windowTitle());
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBox(reserve).show(QStringLiteral("Hi"), mb::Information, title);
        QVERIFY2(width >= titleWidth + reserve, qPrintable(QString::number(width)));
    }

    // A text may carry a server's reply: markup in it is shown as it is.
    void messageBoxShowsPlainText_data() {
        // Each row holds markup that a rich-text label would render. The label must stay in
        // plain-text format and show the string unchanged.
        QTest::addColumn<QString>("text");
        QTest::newRow("link") << "Error: 530 <a href=\"https://evil.example/\">Log in here</a>";
        QTest::newRow("local picture")
            << "Error: 530 <img src=\"file:///usr/share/pixmaps/x.png\">";
        QTest::newRow("bold") << "<b>Error</b>: 421 <i>bye</i>";
        QTest::newRow("html document") << "<html><body><h1>Hi</h1></body></html>";
    }
    void messageBoxShowsPlainText() {
        QFETCH(QString, text);
        int format = -1;
        QString labelText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // qt_msgbox_label is the object name QMessageBox gives the label that holds its main
            // text.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            format = label->textFormat();
            labelText = label->text();
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBox messages;
        messages.show(text, mb::Critical, QString());
        QCOMPARE(format, int(Qt::PlainText));
        QCOMPARE(labelText, text);
    }

    // The path is one program: never split on spaces, never given to a shell.
    void launcher() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("my tools"));
        QVERIFY(QDir().mkpath(folder));
        const QString marker = dir.filePath(QStringLiteral("ran"));
        // The script writes its argument count, so "0" shows the program ran with no arguments
        // added.
        writeScript(folder + QStringLiteral("/sys info"),
                    "echo \"$#\" > '" + marker.toUtf8() + "'\n");
        // A script named "sys" sits where a path cut at its first space would point, so its marker
        // appearing would mean the path was split.
        writeScript(folder + QStringLiteral("/sys"), "touch '" + marker.toUtf8() + ".split'\n");

        ProcessLauncher launcher;
        QVERIFY(launcher.start(folder + QStringLiteral("/sys info")));
        const auto contents = [&] {
            QFile f(marker);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE(contents(), QByteArray("0")); // run, with no arguments

        QVERIFY(!launcher.start(folder + QStringLiteral("/sys missing")));
        // If this text were run by a shell, touch would create the .shell marker; run as a program
        // name, it fails to start.
        QVERIFY(!launcher.start(QStringLiteral("echo hi; touch ") + marker + ".shell"));
        QVERIFY(!launcher.start(QString()));
        // Whatever a start left running has ended: nothing more can write a marker.
        waitForDescendants();
        QVERIFY(!QFile::exists(marker + ".split"));
        QVERIFY(!QFile::exists(marker + ".shell"));
    }

    void names() {
        OsSystemNames names;
        QCOMPARE(names.machineName(), QSysInfo::machineHostName());
        // The expected logon name is the effective user's entry in the password database.
        QCOMPARE(names.logonName(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    }

    void systemInfoProgram_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"gnome-system-monitor"} << "gnome-system-monitor";
        // Only known system-information programs count, and when several are installed, hardinfo
        // is chosen before the others.
        QTest::newRow("profiler first")
            << QStringList{"gnome-system-monitor", "kinfocenter", "hardinfo"} << "hardinfo";
        QTest::newRow("other programs do not count") << QStringList{"top"} << "";
    }
    void systemInfoProgram() {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& name : installed)
            writeScript(dir.filePath(name), "exit 0\n");
        const QByteArray path = qgetenv("PATH");
        // PATH is set to the temporary folder alone, so only the scripts written here can be
        // found. It is restored before the comparison, so a failing QCOMPARE still leaves PATH
        // intact.
        qputenv("PATH", dir.path().toLocal8Bit());
        const QString found = OsSystemNames().systemInfoProgram();
        qputenv("PATH", path);
        // An empty expected name means a null QString, meaning nothing was found; otherwise the
        // expected value is the full path inside the temporary folder.
        QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
    }
};

QTEST_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
