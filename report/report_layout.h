// The geometry of the configuration report: one A4 page in units of 0.1 mm,
// and the bands, units and column stops every page is laid out on. All of it
// follows from the paper size and the margins, so it is computed once.
#pragma once

#include <array>

namespace klv {

struct TReportRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TReportRect&, const TReportRect&) = default;
};

// A4 portrait in page units of 0.1 mm, the same margin on every side.
inline constexpr int kReportPaperWidth = 2101;
inline constexpr int kReportPaperHeight = 2971;
inline constexpr int kReportMargin = 69;

struct TReportLayout {
    TReportRect Printable; // A
    int CentreX = 0, CentreY = 0;
    TReportRect Frame; // F
    int U = 0;         // vertical unit
    int V = 0;         // horizontal unit
    TReportRect Header, Title, Footer, Body;
    std::array<int, 19> X{}; // column stops x0..x18
    int HalfWidth = 0;       // w2
    std::array<int, 8> L{};  // left stops l0..l7
    std::array<int, 8> R{};  // right stops r0..r7
};

TReportLayout MakeReportLayout(int paperWidth = kReportPaperWidth,
                               int paperHeight = kReportPaperHeight, int marginLeft = kReportMargin,
                               int marginRight = kReportMargin, int marginTop = kReportMargin,
                               int marginBottom = kReportMargin);

// The whole number nearest to num / den (den > 0), a half going to the even
// neighbour.
int RoundHalfEven(long long num, long long den);

// A nominal font size s as the page canvas takes it: [s × 2.2].
int CanvasFontSize(int nominal);

} // namespace klv
