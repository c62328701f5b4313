#include "shell/PlatformServices.h"

#include "Version.h"
#include "app/WindowPlacement.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSpacerItem>
#include <algorithm>

namespace tintwork {

namespace {

QMessageBox::Icon iconForStyle(int style) {
    switch (style & 0x70) {
    case mb::Critical:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A message box sizes itself to its text and buttons when it is shown; a row
// as wide as the title needs keeps it from coming out narrower.
void leaveRoomForTitle(QMessageBox& box, int reserve) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (reserve <= 0 || !grid)
        return;
    // Qt's own title bar lays the title out in the program's font and draws
    // it at 14 pixels; window managers draw it in their own, often bold:
    // room for the widest of them.
    QFont drawn = box.font();
    drawn.setPixelSize(16);
    drawn.setBold(true);
    const QString& title = box.windowTitle();
    const int text = std::max(QFontMetrics(box.font()).horizontalAdvance(title),
                              QFontMetrics(drawn).horizontalAdvance(title));
    // In the buttons' row, where it adds no height of its own.
    auto* buttons = box.findChild<QDialogButtonBox*>();
    int row = grid->rowCount();
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    if (buttons && grid->indexOf(buttons) >= 0)
        grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    grid->addItem(new QSpacerItem(text + reserve, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), row,
                  0, 1, grid->columnCount());
}

// The window a message box belongs to: the active one, or else the frame. A
// Wayland compositor places a window that has an owner over it, and may put an
// unowned one below the window that has the focus (mutter does).
QWidget* messageOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto frame = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && qobject_cast<const QMainWindow*>(window);
    });
    return frame == windows.end() ? nullptr : *frame;
}

} // namespace

int QtMessageBox::show(const QString& text, int style, const QString& title) {
    QMessageBox box(iconForStyle(style),
                    title.isEmpty() ? QString::fromLatin1(kProductName) : title, text,
                    QMessageBox::NoButton, messageOwner());
    // The text may carry a server's reply: never let it become a link or a picture.
    box.setTextFormat(Qt::PlainText);
    if ((style & 0xf) == mb::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    leaveRoomForTitle(box, titleBarReserve_);
    // Over the window it speaks for, as the program's own dialogs are, once
    // its size and the window manager's frame are known.
    centreOnOwner(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mb::Yes;
    case QMessageBox::No:
        return mb::No;
    default:
        return mb::Ok;
    }
}

bool ProcessLauncher::start(const QString& programPath) {
    if (programPath.isEmpty())
        return false;
    return QProcess::startDetached(programPath, QStringList());
}

} // namespace tintwork
