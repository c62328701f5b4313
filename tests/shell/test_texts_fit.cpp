// Every text of the about box, the entry form and the message boxes fits its
// control in the fonts of the system the test runs on: no line cut off below,
// no word cut off at the side. The Wine test runs it with the Windows build at
// 96, 144 and 192 dots per inch.
#include "app/TextFit.h"
#include "campaign/EntryFormFixture.h"
#include "game/Board.h"
#include "settings/Startup.h"
#include "shell/PlatformServices.h"
#include "shell/frmAbout.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace tintwork;

namespace {

// Needs more room than it has: "name: needs W x H in W x H", or empty text.
QString cutText(const QString& name, QSize needed, QSize has) {
    if (needed.width() <= has.width() && needed.height() <= has.height())
        return QString();
    return QStringLiteral("%1: needs %2 x %3 in %4 x %5")
        .arg(name)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

QString cutLabel(const QLabel& label) {
    if (label.text().isEmpty() || !label.isVisibleTo(label.window()))
        return QString();
    // A wrapped text takes the lines its width gives it; one line needs its width.
    const QSize needed = label.wordWrap()
                             ? QSize(0, label.heightForWidth(label.width()))
                             : QSize(label.minimumSizeHint().width(), label.sizeHint().height());
    return cutText(label.objectName() + u' ' + label.text(), needed, label.size());
}

QString cutRadio(const QRadioButton& radio) {
    const QStyle* style = radio.style();
    const QFontMetrics metrics = radio.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(QString(radio.text()).remove(u'&'));
    const QSize needed(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &radio) +
                           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &radio) +
                           textWidth,
                       metrics.height());
    return cutText(radio.objectName() + u' ' + radio.text(), needed, radio.size());
}

// Every cut text of a window, one a line.
QStringList cutTexts(const QWidget& window) {
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (const QString text = cutLabel(*label); !text.isEmpty())
            cut << text;
    for (const QRadioButton* radio : window.findChildren<QRadioButton*>())
        if (const QString text = cutRadio(*radio); !text.isEmpty())
            cut << text;
    return cut;
}

// Where the fonts and the scale come from, for the failure's message.
QString system(const QWidget& window) {
    return QStringLiteral("font %1 %2 pt, %3 dpi, scale %4")
        .arg(window.font().family())
        .arg(window.font().pointSizeF())
        .arg(window.logicalDpiY())
        .arg(window.devicePixelRatioF());
}

} // namespace

class TestTextsFit : public QObject, test::EntryFormFixture {
    Q_OBJECT

private slots:
    // A wrapped label that needs more lines grows into the room below it, and
    // where that is too little, its font gets smaller; one that fits stays.
    void fitLabelText_data() {
        QTest::addColumn<int>("lines");    // lines of text the label needs at first
        QTest::addColumn<int>("designed"); // its height, in lines
        QTest::addColumn<int>("room");     // the height down to the bottom, in lines
        QTest::addColumn<bool>("smaller"); // whether its font gets smaller
        QTest::newRow("fits: kept") << 2 << 3 << 4 << false;
        QTest::newRow("grows into the room") << 3 << 2 << 4 << false;
        QTest::newRow("too little room: smaller font") << 5 << 2 << 4 << true;
    }
    void fitLabelText() {
        QFETCH(int, lines);
        QFETCH(int, designed);
        QFETCH(int, room);
        QFETCH(bool, smaller);
        QWidget window;
        QLabel label(&window);
        label.setWordWrap(true);
        const int line = label.fontMetrics().lineSpacing();
        label.setText(QStringList(lines, QStringLiteral("word")).join(u'\n'));
        label.setGeometry(0, 10, 200, designed * line);
        const qreal pointSize = label.font().pointSizeF();
        tintwork::fitLabelText(label, 10 + room * line);
        QCOMPARE(label.font().pointSizeF() < pointSize, smaller);
        QCOMPARE(label.pos(), QPoint(0, 10));
        QCOMPARE(label.width(), 200);
        if (smaller)
            QVERIFY(label.height() <= room * line);
        else
            QCOMPARE(label.height(), std::max(lines, designed) * line);
        QVERIFY(label.heightForWidth(200) <= label.height());
    }

    // The fonts the system gives the program's menus, status bar and dialogs are
    // the one family the test was told to expect (the Wine test: Wine's Tahoma),
    // never a fallback of another shape.
    void systemFonts_data() {
        QTest::addColumn<QString>("className");
        for (const char* name : {"", "QMenu", "QMenuBar", "QStatusBar", "QMessageBox", "QLabel"})
            QTest::newRow(*name ? name : "application") << QString::fromLatin1(name);
    }
    void systemFonts() {
        const QString expected = qEnvironmentVariable("TW_EXPECTED_FONT");
        if (expected.isEmpty())
            QSKIP("no font family expected (TW_EXPECTED_FONT)");
        QFETCH(QString, className);
        const QFont font = className.isEmpty()
                               ? QApplication::font()
                               : QApplication::font(className.toLatin1().constData());
        QCOMPARE(QFontInfo(font).family(), expected);
    }

    void aboutBox() {
        GameState aboutState;
        aboutState.editionName = QStringLiteral("Demo");
        aboutState.useHive(Hive::inMemory());
        test::FakePlatform fake;
        Forms aboutForms(aboutState, fake.platform);
        frmAbout about(aboutForms);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QStringList cut = cutTexts(about);
        QVERIFY2(cut.isEmpty(), qPrintable(system(about) + u'\n' + cut.join(u'\n')));
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text().isEmpty());
    }

    void entryForm() {
        QVERIFY(openForm());
        const QStringList cut = cutTexts(form());
        QVERIFY2(cut.isEmpty(), qPrintable(system(form()) + u'\n' + cut.join(u'\n')));
        closeForms();
    }

    // The message boxes the game shows, the real ones, with their longest texts.
    void messageBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::newRow("refused tile") << BoardPlay::invalidTileText() << int(mb::Exclamation);
        QTest::newRow("repaired arrangement") << repairedArrangementText() << int(mb::Exclamation);
        QTest::newRow("prize loss, a question")
            << BoardPlay::prizeLossText() << int(mb::Exclamation | mb::YesNo);
        QTest::newRow("save failed")
            << saveFailedNotice(QStringLiteral("C:\\Users\\Player\\AppData\\Local\\Tintwork"),
                                QStringLiteral("The disk is full."))
            << int(mb::Exclamation);
    }
    void messageBox() {
        QFETCH(QString, text);
        QFETCH(int, style);
        QStringList cut;
        QString where;
        bool seen = false;
        // Looks at the box once it is up, then closes it.
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            look.stop();
            seen = QTest::qWaitForWindowExposed(box);
            cut = cutTexts(*box);
            where = system(*box);
            box->close();
        });
        look.start(10);
        QtMessageBox().show(text, style);
        QVERIFY(seen);
        QVERIFY2(cut.isEmpty(), qPrintable(where + u'\n' + cut.join(u'\n')));
    }
};

QTEST_MAIN(TestTextsFit)
#include "test_texts_fit.moc"
