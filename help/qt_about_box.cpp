/*
 * Builds the About box. The constructor lays out the picture, the maker's labels and the program
 * line once; Translate fills the texts that depend on language or on the executable; ShowModal
 * places and runs the box. Link labels hand their address to the injected openLink. Every other
 * label lets mouse events through, so mouseReleaseEvent closes the box on any click outside the
 * links. Translated tells the owner whether Translate has run, which keeps the texts in their
 * first language.
 */
#include "help/qt_about_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/version.h"
#include "help/maker.h"
#include "ui/module_pictures.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

// The maker's texts hold non-ASCII letters and are read as UTF-8.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Href and text are HTML-escaped before going into the anchor. External opening is off, so a click
// only emits linkActivated and the owner's handler opens the address and reports a failure.
QLabel* LinkLabel(const char* name, const QString& href, const QString& text) {
    auto* l = Named(new QLabel, name);
    l->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped()));
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setOpenExternalLinks(false);
    return l;
}

} // namespace

QString WinExeLine(const QString& exeFileName, const QDateTime& modified, const QLocale& locale) {
    return exeFileName + QLatin1Char(' ') + QString::fromStdString(VersionText()) +
           QStringLiteral(" (") + locale.toString(modified.date(), QLocale::ShortFormat) +
           QLatin1Char(' ') + locale.toString(modified.time(), QLocale::LongFormat) +
           QLatin1Char(')');
}

TFAbout::TFAbout(std::function<void(const QUrl&)> openLink, QWidget* parent)
    : QDialog(parent), m_openLink(std::move(openLink)) {
    setObjectName(QStringLiteral("FAbout"));
    // Title bar with system menu and close button only; no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* picture = Named(new QLabel, "imgAbout");
    const TJpegResult decoded = ModulePicture("klv_ks20r.jpg");
    // A picture that fails to decode leaves the label empty, and the layout goes on without it.
    if (decoded.Ok())
        picture->setPixmap(
            QPixmap::fromImage(decoded.Image.scaledToWidth(200, Qt::SmoothTransformation)));
    // Clicks on the picture and the plain labels reach the box and close it.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_lblCompany = Named(new QLabel, "lblCompany");
    QFont bold = m_lblCompany->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_lblCompany->setFont(bold);
    auto* street = Named(new QLabel(Utf8(kMaker.Street)), "lblStreet");
    auto* city = Named(new QLabel(Utf8(kMaker.City)), "lblCity");
    m_lblPhone = Named(new QLabel, "lblPhone");
    m_lblFax = Named(new QLabel, "lblFax");
    m_lblMail =
        LinkLabel("lblMail", QStringLiteral("mailto:") + Utf8(kMaker.Mail), Utf8(kMaker.Mail));
    m_lblWeb = LinkLabel("lblWeb", QStringLiteral("https://") + Utf8(kMaker.Web), Utf8(kMaker.Web));
    m_lblWinExe = Named(new QLabel, "lblWinExe");
    // The link labels are left out here, so their clicks reach the link instead of closing the
    // box.
    for (QLabel* l : {m_lblCompany, street, city, m_lblPhone, m_lblFax, m_lblWinExe})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* l : {m_lblMail, m_lblWeb})
        connect(l, &QLabel::linkActivated, this,
                [this](const QString& link) { m_openLink(QUrl(link)); });

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    for (QLabel* l : {m_lblCompany, street, city, m_lblPhone, m_lblFax, m_lblMail, m_lblWeb})
        text->addWidget(l);
    text->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(picture, 0, 0);
    grid->addLayout(text, 0, 1);
    // The program line spans both columns below the picture and the texts.
    grid->addWidget(m_lblWinExe, 1, 0, 1, 2);
    // As large as its texts, which are set later, and not resizable.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TFAbout::Translate(const ITranslator& tr) {
    auto t = [&tr](const char* id) { return QString::fromStdString(tr.Translate(id)); };
    setWindowTitle(t("Info"));
    // The company name is set here, together with the texts that depend on the language, not in
    // the constructor.
    m_lblCompany->setText(Utf8(kMaker.Company));
    m_lblPhone->setText(t("Telefon") + QStringLiteral(": ") + Utf8(kMaker.Phone));
    m_lblFax->setText(t("Fax") + QStringLiteral(": ") + Utf8(kMaker.Fax));
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The running executable's file name and modification time.
    m_lblWinExe->setText(WinExeLine(exe.fileName(), exe.lastModified(), QLocale::system()));
    // Owners check this flag and skip further calls, which keeps the texts in their first
    // language.
    m_translated = true;
}

void TFAbout::ShowModal() {
    PlaceOver(this, parentWidget());
    exec();
}

void TFAbout::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the dialog closes it, through accept; other releases go on
    // to QDialog.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace klv
