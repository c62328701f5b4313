#include "shell/frmSplash.h"

#include "Version.h"
#include "app/ScreenUnits.h"
#include "app/WindowPlacement.h"
#include "shell/Artwork.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWindow>

namespace tintwork {

using layout::toPixels;

namespace {

const QColor kLightGrey(192, 192, 192);

// Ticks to wait for the window system to show the window before going on anyway.
constexpr int kMaxTicksWaited = 200;

QLabel* boldCentredLabel(QWidget* parent, const char* name, QRect twips) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(toPixels(twips));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmSplash::frmSplash(Forms& forms) : forms_(forms) {
    buildControls();
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
    Form_Load();
}

void frmSplash::buildControls() {
    setObjectName(QStringLiteral("frmSplash"));
    // No caption and no buttons, so no title bar; not in the task bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setWindowIcon(programIcon());
    // The fixed dialog border around a client area of 3720 x 2055 twips.
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    const int border = frameWidth();
    setFixedSize(toPixels(3720) + 2 * border, toPixels(2055) + 2 * border);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kLightGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    client->setGeometry(border, border, toPixels(3720), toPixels(2055));

    auto* Frame1 = new QFrame(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken); // etched, no caption
    Frame1->setGeometry(toPixels(QRect(240, 60, 3225, 1275)));

    // The logo in full colour, in a control that takes no input.
    auto* Command1 = new QLabel(Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(toPixels(QRect(240, 360, 2775, 615)));
    Command1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Command1->setAlignment(Qt::AlignCenter);
    Command1->setPixmap(logoPixmap());

    LblVersion = boldCentredLabel(client, "LblVersion", {240, 1440, 3255, 255});
    LblProductName = boldCentredLabel(client, "LblProductName", {240, 1680, 3255, 255});
}

void frmSplash::Form_Load() {
    LblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(kVersionMajor)
                            .arg(kVersionMinor)
                            .arg(kVersionRevision));
    LblProductName->setText(forms_.state.editionName);

    centreWindow(*this, screenArea(*this));
    show();
}

bool frmSplash::onScreen() const {
    const QWindow* window = windowHandle();
    return window && window->isExposed();
}

void frmSplash::Timer1_Timer() {
    if (handedOver_)
        return;
    // The sounds hold up the thread, so they start once the window is painted.
    if (!onScreen() && ++ticksWaited_ < kMaxTicksWaited)
        return;
    handedOver_ = true; // a tick that falls due from here on finds nothing to do
    Timer1.stop();
    repaint();

    // The splash sounds play whatever the sound switch says. The main window is
    // built while they play; the player sees it, and its clock starts, after them.
    forms_.platform.sound.playInTurn({forms_.state.programFile(QStringLiteral("Drumroll.wav")),
                                      forms_.state.programFile(QStringLiteral("Chimes.wav"))},
                                     [this] { forms_.prepareMainWindow(); });
    QCoreApplication::processEvents();
    forms_.mainWindow();
    forms_.unloadSplash();
}

} // namespace tintwork
