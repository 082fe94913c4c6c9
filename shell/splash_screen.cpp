/*
 * Shows the splash window, frameless and on top of others: a title, two lines of start-up text and
 * the module pictures of three interface kinds, centred on the primary screen. TSplashGate decides
 * when it may close. The single-shot timer wait and StartupCompleted each ask to close, and
 * closeEvent accepts only after both have happened, so whichever comes second actually closes the
 * window. Because of WA_DeleteOnClose, an accepted close also destroys it.
 */
#include "shell/splash_screen.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/module_attr.h"
#include "ui/module_pictures.h"

namespace klv {

namespace {

// The window keeps this fixed size; each picture is scaled to kPictureWidth, with three pairs side
// by side.
constexpr int kSplashWidth = 800;
constexpr int kSplashHeight = 600;
constexpr int kPictureWidth = 220;

// A heading and the two pictures (semiconductor and relay output) of one
// interface kind.
QWidget* PicturePair(const QString& heading, const char* left, const char* right) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    auto* title = new QLabel(heading);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    for (const char* file : {left, right}) {
        auto* picture = new QLabel;
        picture->setAlignment(Qt::AlignCenter);
        const TJpegResult decoded = ModulePicture(file);
        // scaledToWidth keeps the aspect ratio, so the height follows the width.
        if (decoded.Ok())
            picture->setPixmap(QPixmap::fromImage(
                decoded.Image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation)));
        else
            picture->setText(QString::fromLatin1(file)); // the splash still shows
        layout->addWidget(picture);
    }
    layout->addStretch(1);
    return box;
}

} // namespace

TSplashScreen::TSplashScreen(int minimumMs, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_wait(new QTimer(this)) {
    setObjectName(QStringLiteral("SplashScreen"));
    // An accepted close therefore also deletes the widget and, as its child, the timer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSplashWidth, kSplashHeight);
    setCursor(Qt::BusyCursor); // the application-starting cursor
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("KLVSET Setup"));
    title->setObjectName(QStringLiteral("lblSplashTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(24);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto* lines =
        new QLabel(QStringLiteral("I initialize the data ...\nDaten werden initialisiert ..."));
    lines->setObjectName(QStringLiteral("lblSplashLines"));
    lines->setAlignment(Qt::AlignCenter);
    layout->addWidget(lines);

    auto* pictures = new QGridLayout;
    pictures->addWidget(
        PicturePair(QStringLiteral("-- Ethernet --"), "klv_ke20l.jpg", "klv_ke20r.jpg"), 0, 0);
    pictures->addWidget(
        PicturePair(QStringLiteral("-- RS232 --"), "klv_ks20l.jpg", "klv_ks20r.jpg"), 0, 1);
    pictures->addWidget(PicturePair(QStringLiteral("-- USB --"), "klv_ku20l.jpg", "klv_ku20r.jpg"),
                        0, 2);
    layout->addLayout(pictures, 1);

    // rect() is already valid here because the size was fixed above; without a primary screen the
    // window stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_wait->setObjectName(QStringLiteral("wait"));
    m_wait->setSingleShot(true);
    connect(m_wait, &QTimer::timeout, this, &TSplashScreen::waitTimer);
    // Started last; until it fires, closeEvent refuses every close.
    m_wait->start(minimumMs);
}

void TSplashScreen::waitTimer() {
    // The gate records that the minimum time is over, whether or not start-up is done.
    m_wait->stop();
    // close() only asks: if start-up is not done yet, closeEvent ignores it, and StartupCompleted
    // closes the window later.
    if (m_gate.OnTimer())
        close();
}

void TSplashScreen::StartupCompleted() {
    // If the timer still runs, this close is refused, and waitTimer closes the window when the
    // minimum time is over.
    if (m_gate.OnStartupCompleted())
        close();
}

void TSplashScreen::closeEvent(QCloseEvent* event) {
    // Close requests from anywhere else, such as the window system, are refused until both
    // conditions hold.
    if (m_gate.CanClose())
        event->accept(); // WA_DeleteOnClose destroys the window
    else
        event->ignore();
}

} // namespace klv
