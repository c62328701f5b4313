// The data port that a server's reply names, as the upload's failure text tells
// it: whatever digits a hostile or broken server sends.

#include "campaign/FtpReply.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tintwork;

class TestFtpReply : public QObject {
    Q_OBJECT
private slots:
    void dataPort_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("port");
        QTest::newRow("PASV") << "227 Entering Passive Mode (127,0,0,1,39,16)." << 10000;
        QTest::newRow("PASV without brackets") << "227 =10,0,0,2,0,21" << 21;
        QTest::newRow("PASV at the octets' ends") << "227 ok (0,0,0,0,255,255)" << 65535;
        QTest::newRow("PASV after other numbers") << "227 Mode 2 (127,0,0,1,4,1)" << 1025;
        QTest::newRow("PASV port octet 256") << "227 ok (127,0,0,1,256,1)" << 0;
        QTest::newRow("PASV address octet 300") << "227 ok (300,0,0,1,4,1)" << 0;
        // Once a signed overflow in the port's arithmetic.
        QTest::newRow("PASV port octet of seven digits")
            << "227 Entering Passive Mode (127,0,0,1,9999999,1)." << 0;
        QTest::newRow("PASV octet of forty digits")
            << "227 ok (1,1,1,1,1," + QString(40, u'9') + ")" << 0;
        QTest::newRow("PASV five numbers") << "227 ok (127,0,0,1,4)" << 0;
        QTest::newRow("PASV other digits") << QString::fromUtf8("227 ok (١,2,3,4,5,6)") << 0;
        QTest::newRow("EPSV") << "229 Entering Extended Passive Mode (|||50000|)" << 50000;
        QTest::newRow("EPSV highest port") << "229 ok (|||65535|)" << 65535;
        QTest::newRow("EPSV port 65536") << "229 ok (|||65536|)" << 0;
        QTest::newRow("EPSV port 0") << "229 ok (|||0|)" << 0;
        QTest::newRow("EPSV port of twenty digits")
            << "229 ok (|||" + QString(20, u'7') + "|)" << 0;
        QTest::newRow("EPSV without the port") << "229 ok (|||x|)" << 0;
        QTest::newRow("another reply") << "226 Transfer complete (1,2,3,4,5,6)" << 0;
        QTest::newRow("no code") << "(127,0,0,1,4,1)" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void dataPort() {
        QFETCH(QString, line);
        QTEST(dataPortOf(line), "port");
    }

    // A long line costs a time in proportion to its length (the figure is printed,
    // not asserted).
    void longLinesAreReadInOnePass() {
        const QString line = QStringLiteral("227 ") + QString(200000, u'1');
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(dataPortOf(line), 0);
        qInfo("a PASV line of 200000 digits: %lld ms", timer.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestFtpReply)
#include "test_ftp_reply.moc"
