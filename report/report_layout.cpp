/*
 * Derives the report geometry in whole page units. RoundHalfEven handles the fractional factors.
 * MakeReportLayout nests the printable area, frame, bands and column stops, each built from the
 * previous one.
 */
#include "report/report_layout.h"

namespace klv {

// The sign is removed, the magnitude is rounded and the sign is put back. So 5/2 gives 2, 7/2
// gives 4, and -5/2 gives -2.
int RoundHalfEven(long long num, long long den) {
    const bool negative = num < 0;
    if (negative)
        num = -num;
    long long q = num / den;
    const long long twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        ++q;
    return static_cast<int>(negative ? -q : q);
}

int CanvasFontSize(int nominal) {
    // For example, nominal 10 gives 22, and nominal 14 gives 308/10, which rounds to 31.
    return RoundHalfEven(22LL * nominal, 10);
}

TReportLayout MakeReportLayout(int paperWidth, int paperHeight, int marginLeft, int marginRight,
                               int marginTop, int marginBottom) {
    TReportLayout l;
    const int ml = marginLeft, mr = marginRight, mt = marginTop, mb = marginBottom;
    // With the defaults the printable area is {69,69,2032,2902} and the centre is (1050,1485).
    l.Printable = {ml, mt, paperWidth - mr, paperHeight - mb};
    const TReportRect& a = l.Printable;
    l.CentreX = a.Left + (a.Right - a.Left) / 2;
    l.CentreY = a.Top + (a.Bottom - a.Top) / 2;
    // The margins are taken off a second time inside the printable area. The defaults give halfW
    // 912, halfH 1347 and a frame of {138,138,1893,2763}, with the right and bottom edges pulled
    // in by one more margin.
    const int halfW = (a.Right - a.Left - mr - ml) / 2;
    const int halfH = (a.Bottom - a.Top - mt - mb) / 2;
    l.Frame = {l.CentreX - halfW, l.CentreY - halfH, l.CentreX + halfW - mr,
               l.CentreY + halfH - mb};
    const TReportRect& f = l.Frame;
    // With the defaults, 2625/29 truncates to U=90 and 1755/20 to V=87.
    l.U = (f.Bottom - f.Top) / 29;
    l.V = (f.Right - f.Left) / 20;
    const int u = l.U;
    l.Header = {f.Left, f.Top, f.Right, f.Top + RoundHalfEven(2LL * u, 1)};
    l.Title = {f.Left, l.Header.Bottom + u / 4, f.Right,
               l.Header.Bottom + RoundHalfEven(3LL * u, 2)};
    l.Footer = {f.Left, f.Bottom - 2 * u, f.Right, f.Bottom};
    l.Body = {f.Left, l.Title.Bottom + u / 4, f.Right, l.Footer.Top - u / 4};
    const int bodyWidth = l.Body.Right - l.Body.Left;
    for (int i = 0; i < static_cast<int>(l.X.size()); ++i)
        l.X[i] = l.Body.Left + i * (bodyWidth / 18);
    l.HalfWidth = bodyWidth / 2 - mr / 2;
    for (int i = 0; i < 8; ++i) {
        l.L[i] = l.Body.Left + i * (l.HalfWidth / 8);
        l.R[i] = l.Body.Right - l.HalfWidth + i * (l.HalfWidth / 8);
    }
    return l;
}

} // namespace klv
