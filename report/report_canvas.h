// The page canvas the report draws on: a few drawing operations in page
// units of 0.1 mm, coordinates growing right and down from the page's top
// left corner. The program draws through QPainter (on the preview, a printer
// or a PDF file); tests record the operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/report_layout.h"

namespace klv {

struct TReportRgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TReportRgb&, const TReportRgb&) = default;
};
inline constexpr TReportRgb kReportBlack{0, 0, 0};
inline constexpr TReportRgb kReportGreen{0, 128, 0};
inline constexpr TReportRgb kReportBlue{0, 0, 255};
inline constexpr TReportRgb kReportRed{255, 0, 0};
inline constexpr TReportRgb kReportSilver{192, 192, 192};
inline constexpr TReportRgb kReportLightGreen{138, 226, 158};
inline constexpr TReportRgb kReportLightYellow{239, 230, 171};

// The three faces the report is set in; the canvas chooses the installed
// family for each.
enum class TReportFace : std::uint8_t { Arial, Tahoma, LucidaConsole };

struct TReportFont {
    TReportFace Face = TReportFace::Arial;
    int Size = 22; // the canvas size, CanvasFontSize of the nominal size
    bool Bold = false;
    bool Underline = false;
    friend bool operator==(const TReportFont&, const TReportFont&) = default;
};

// Where the given x lies on the text.
enum class TTextAlign : std::uint8_t { Left, Right, Centre };

struct TReportSize {
    int Width = 0, Height = 0;
    friend bool operator==(const TReportSize&, const TReportSize&) = default;
};

class IReportCanvas {
  public:
    virtual ~IReportCanvas() = default;
    // The height of a line of text in the font.
    virtual int TextHeight(const TReportFont& font) = 0;
    // Text placed by its top edge; no fill behind it. Text is UTF-8.
    virtual void Text(int x, int y, std::string_view text, const TReportFont& font,
                      TTextAlign align, TReportRgb color) = 0;
    // A black straight line.
    virtual void Line(int x1, int y1, int x2, int y2, int penWidth) = 0;
    // A black outline, pen width 1.
    virtual void Frame(const TReportRect& r) = 0;
    virtual void FillRect(const TReportRect& r, TReportRgb fill, TReportRgb outline) = 0;
    // Turned to read upwards, centred across the rectangle; its upper end
    // kRotatedTextInset below the top (topAligned) or its lower end that far
    // above the bottom.
    virtual void RotatedText(const TReportRect& r, std::string_view text, const TReportFont& font,
                             bool topAligned) = 0;
    // The size of a module picture (one pixel per page unit); nothing when it
    // cannot be drawn.
    virtual std::optional<TReportSize> PictureSize(const std::string& pictureFile) = 0;
    virtual void Picture(int x, int y, const std::string& pictureFile) = 0;
};

inline constexpr int kRotatedTextInset = 5;

} // namespace klv
