// The reference for the start-up benchmark: a bare Qt 6 MDI program of the game's
// shape (one frame with a menu, one child window, a status bar of three panels),
// with nothing of the game in it.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bare MDI - [Demo]"));
    frame.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("E&xit"));
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    child->setWindowTitle(QStringLiteral("Child"));
    child->resize(400, 400);
    for (int panel = 0; panel < 3; ++panel)
        frame.statusBar()->addWidget(new QLabel(QStringLiteral("Panel %1").arg(panel + 1)), 1);
    frame.resize(640, 560);
    frame.show();
    return app.exec();
}
