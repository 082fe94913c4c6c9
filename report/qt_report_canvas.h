// The report's page canvas on a QPainter: page units of 0.1 mm, set up by
// the caller (BeginReportPainter), and the report's three faces mapped once
// to the families installed here.
#pragma once

#include <QFont>
#include <QString>

#include "report/report_canvas.h"

class QPainter;
class QPagedPaintDevice;

namespace klv {

// Arial, Tahoma and Lucida Console when installed; otherwise Liberation Sans
// (metrics of Arial), DejaVu Sans and DejaVu Sans Mono. Chosen at the first
// call and kept for the run.
QString ReportFontFamily(TReportFace face);
// The font of a canvas size: the size is taken as points on a 96 dpi canvas
// whose pixel is one page unit.
QFont ReportQFont(const TReportFont& font);

class QtReportCanvas final : public IReportCanvas {
  public:
    // The painter's coordinates must already be page units.
    explicit QtReportCanvas(QPainter& painter) : m_p(painter) {}

    int TextHeight(const TReportFont& font) override;
    void Text(int x, int y, std::string_view text, const TReportFont& font, TTextAlign align,
              TReportRgb color) override;
    void Line(int x1, int y1, int x2, int y2, int penWidth) override;
    void Frame(const TReportRect& r) override;
    void FillRect(const TReportRect& r, TReportRgb fill, TReportRgb outline) override;
    void RotatedText(const TReportRect& r, std::string_view text, const TReportFont& font,
                     bool topAligned) override;
    std::optional<TReportSize> PictureSize(const std::string& pictureFile) override;
    void Picture(int x, int y, const std::string& pictureFile) override;

  private:
    QPainter& m_p;
};

// Scales the painter of a page device (a printer, a PDF writer) so that one
// unit is 0.1 mm from the paper's top left corner.
void ScaleToPageUnits(QPainter& painter, const QPagedPaintDevice& device);

} // namespace klv
