/*
 * Draws the report's primitives through the QPainter m_p, in page units that ScaleToPageUnits
 * fixes at 0.1 mm each. ReportQFont maps each face to the first installed family of its list,
 * turns point sizes into pixel sizes and turns hinting and kerning off. Text, Line, Frame and
 * FillRect each set their own pen and font. RotatedText changes the transform only between save
 * and restore. Pictures are loaded anew by ModulePicture on every call.
 */
#include "report/qt_report_canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <array>

#include "ui/module_pictures.h"

namespace klv {

namespace {

QColor ToColor(TReportRgb c) {
    return QColor(c.R, c.G, c.B);
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the first installed family of the list, else the first name.
QString FirstInstalled(std::initializer_list<const char*> families) {
    for (const char* f : families) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(f)))
            return QString::fromLatin1(f);
    }
    // Nothing of the list: the system's choice for the first name.
    return QString::fromLatin1(*families.begin());
}

// Page units per millimetre.
constexpr double kUnitsPerMm = 10.0;

} // namespace

QString ReportFontFamily(TReportFace face) {
    // Built on the first call only, so the font database is asked once; the face picks index 0 to
    // 2.
    static const std::array<QString, 3> families{
        FirstInstalled({"Arial", "Liberation Sans"}),
        FirstInstalled({"Tahoma", "DejaVu Sans", "Liberation Sans"}),
        FirstInstalled({"Lucida Console", "DejaVu Sans Mono", "Liberation Mono"}),
    };
    return families[static_cast<std::size_t>(face)];
}

QFont ReportQFont(const TReportFont& font) {
    QFont f(ReportFontFamily(font.Face));
    // Points become pixels at 96 per inch: 9 pt gives 12 px and 10 pt gives 13.
    f.setPixelSize(qRound(font.Size * 96.0 / 72.0));
    f.setBold(font.Bold);
    f.setUnderline(font.Underline);
    // The same metrics on the screen, a printer and a PDF file.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

int QtReportCanvas::TextHeight(const TReportFont& font) {
    return qRound(QFontMetricsF(ReportQFont(font)).height());
}

void QtReportCanvas::Text(int x, int y, std::string_view text, const TReportFont& font,
                          TTextAlign align, TReportRgb color) {
    if (text.empty())
        return;
    const QFont f = ReportQFont(font);
    const QFontMetricsF m(f);
    const QString s = Utf8(text);
    double left = x;
    // Right alignment ends the text at x, and centring puts x at its middle. With x = 1000 and a
    // width of 200, centring starts at 900.
    if (align == TTextAlign::Right)
        left -= m.horizontalAdvance(s);
    else if (align == TTextAlign::Centre)
        left -= m.horizontalAdvance(s) / 2;
    m_p.setFont(f);
    m_p.setPen(ToColor(color));
    // y is the top of the text, but drawText needs the baseline, so the ascent is added.
    m_p.drawText(QPointF(left, y + m.ascent()), s);
}

void QtReportCanvas::Line(int x1, int y1, int x2, int y2, int penWidth) {
    // Flat caps end the line exactly at its two points.
    m_p.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::FlatCap));
    m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtReportCanvas::Frame(const TReportRect& r) {
    m_p.setPen(QPen(Qt::black, 1));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRect(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

void QtReportCanvas::FillRect(const TReportRect& r, TReportRgb fill, TReportRgb outline) {
    m_p.setPen(QPen(ToColor(outline), 1));
    m_p.setBrush(ToColor(fill));
    m_p.drawRect(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    // The brush is reset so the fill does not carry over to later drawing.
    m_p.setBrush(Qt::NoBrush);
}

void QtReportCanvas::RotatedText(const TReportRect& r, std::string_view text,
                                 const TReportFont& font, bool topAligned) {
    if (text.empty())
        return;
    const QFont f = ReportQFont(font);
    const QFontMetricsF m(f);
    const QString s = Utf8(text);
    const double width = m.horizontalAdvance(s);
    // Read upwards: the text starts at its lower end.
    const double start =
        topAligned ? r.Top + kRotatedTextInset + width : r.Bottom - kRotatedTextInset;
    // After the turn, the line's height runs along x, so subtracting half of it centres the text
    // across the rectangle.
    const double across = (r.Left + r.Right) / 2.0 - m.height() / 2;
    // The transform is saved and restored so the rotation does not affect later calls.
    m_p.save();
    m_p.translate(across, start);
    m_p.rotate(-90);
    m_p.setFont(f);
    m_p.setPen(Qt::black);
    m_p.drawText(QPointF(0, m.ascent()), s);
    m_p.restore();
}

std::optional<TReportSize> QtReportCanvas::PictureSize(const std::string& pictureFile) {
    const TJpegResult picture = ModulePicture(pictureFile);
    // A picture that fails to load has no size, and Picture then draws nothing.
    if (!picture.Ok())
        return std::nullopt;
    return TReportSize{picture.Image.width(), picture.Image.height()};
}

void QtReportCanvas::Picture(int x, int y, const std::string& pictureFile) {
    const TJpegResult picture = ModulePicture(pictureFile);
    if (picture.Ok())
        m_p.drawImage(QRect(x, y, picture.Image.width(), picture.Image.height()), picture.Image);
}

// At 600 dpi a unit is 600 / 254, about 2.36 dots, and an A4 width of 210 mm spans 2100 units.
void ScaleToPageUnits(QPainter& painter, const QPagedPaintDevice& device) {
    // The device's resolution in dots per inch; a unit is 0.1 mm.
    painter.scale(device.logicalDpiX() / (25.4 * kUnitsPerMm),
                  device.logicalDpiY() / (25.4 * kUnitsPerMm));
}

} // namespace klv
