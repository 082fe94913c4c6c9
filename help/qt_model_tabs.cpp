#include "help/qt_model_tabs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include "core/module_attr.h"
#include "help/help_files.h"
#include "ui/module_pictures.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

constexpr int kPictureWidth = 140;
constexpr int kPictureHeight = 104;

} // namespace

TVerticalLabel::TVerticalLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

QSize TVerticalLabel::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.height() + 4, fm.horizontalAdvance(m_text) + 8};
}

void TVerticalLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.translate(0, height());
    p.rotate(-90);
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, m_text);
}

TModelTabs::TModelTabs(QWidget* host, std::function<TDataSheetPlace()> place, IFileSystem& fs,
                       const ITranslator& tr, THandleEvent handle, QWidget* window,
                       std::function<void(Tfpdf&)> show)
    : m_place(std::move(place)), m_fs(fs), m_tr(tr), m_show(std::move(show)) {
    if (!m_show)
        m_show = [](Tfpdf& viewer) { viewer.ShowModal(); };
    // Created with the window, shown on demand.
    m_fpdf = new Tfpdf(window);

    m_pcLR = Named(new QTabWidget, "pcLR");
    m_pcLR->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // One tab per output kind ("K....L", "K....R"); the pictures are numbered
    // across both tabs (LMDLImage1 .. 6), the labels from 0 (lblLR0 .. 5).
    int slot = 0;
    for (const char kind : kDescriptionTabKinds) {
        auto* page = Named(new QWidget, QStringLiteral("ts") + QLatin1Char(kind));
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setVerticalSpacing(6);
        int row = 0;
        for (const TModuleAttributes* attr : DescriptionTabModels(kind)) {
            const QString model = QString::fromStdString(attr->ModelName);
            auto* label =
                Named(new TVerticalLabel(model), QStringLiteral("lblLR") + QString::number(slot));
            auto* picture =
                Named(new QLabel, QStringLiteral("LMDLImage") + QString::number(slot + 1));
            ++slot;
            picture->setProperty(kHelpKeywordProperty, model);
            picture->setCursor(Qt::PointingHandCursor);
            picture->setFixedSize(kPictureWidth, kPictureHeight);
            // A closed line on every side: a sunken panel's light lower and right
            // edges vanish on the light page and the frame looks cut.
            picture->setFrameStyle(QFrame::Box | QFrame::Plain);
            const TJpegResult decoded = ModulePicture(attr->PictureFile);
            if (decoded.Ok())
                picture->setPixmap(QPixmap::fromImage(
                    decoded.Image.scaled(kPictureWidth - 4, kPictureHeight - 4, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation)));
            picture->setAlignment(Qt::AlignCenter);
            // A label click uses the caption, a picture click the help keyword.
            OnClick(label, [this, handle, label] {
                handle([this, label] { ShowDataSheet(label->text().toStdString()); });
            });
            OnClick(picture, [this, handle, picture] {
                handle([this, picture] {
                    ShowDataSheet(picture->property(kHelpKeywordProperty).toString().toStdString());
                });
            });
            grid->addWidget(label, row, 0);
            grid->addWidget(picture, row, 1);
            ++row;
        }
        grid->setRowStretch(row, 1);
        m_pcLR->addTab(page, QStringLiteral("K....") + QLatin1Char(kind));
    }

    // On the right of what else the description tab holds (the description
    // editor goes before it, into the same layout).
    if (auto* box = qobject_cast<QBoxLayout*>(host->layout()))
        box->addWidget(m_pcLR, 0, Qt::AlignRight);
    else if (host->layout())
        host->layout()->addWidget(m_pcLR);
    else
        (new QHBoxLayout(host))->addWidget(m_pcLR, 0, Qt::AlignRight);
}

void TModelTabs::ShowDataSheet(const std::string& modelCode) {
    const TDataSheetPlace place = m_place();
    const auto path = DataSheetPath(place.DocDir, modelCode, place.Suffix);
    if (!path)
        return;
    const std::string file = ResolveDataSheet(m_fs, *path, place.Shipped);
    m_fpdf->Load(QString::fromStdString(file), m_tr);
    m_show(*m_fpdf);
}

} // namespace klv
