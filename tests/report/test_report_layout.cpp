// The report's page geometry on A4 and the font-size rule.
#include <gtest/gtest.h>

#include "report/report_layout.h"
#include "support/recording_canvas.h"

using namespace klv;

TEST(ReportLayout, A4ValuesAreTheTabulatedOnes) {
    // Printable is inset by 69 on each side, and the centre is half of a 2101 by 2971 page rounded
    // down: 1050 and 1485.
    const TReportLayout l = MakeReportLayout();
    EXPECT_EQ(l.Printable, (TReportRect{69, 69, 2032, 2902}));
    EXPECT_EQ(l.CentreX, 1050);
    EXPECT_EQ(l.CentreY, 1485);
    EXPECT_EQ(l.Frame, (TReportRect{138, 138, 1893, 2763}));
    // U is the frame height over 29, (2763-138)/29 = 90, and V the frame width over 20,
    // (1893-138)/20 = 87, both truncated.
    EXPECT_EQ(l.U, 90);
    EXPECT_EQ(l.V, 87);
    EXPECT_EQ(l.Header, (TReportRect{138, 138, 1893, 318}));
    EXPECT_EQ(l.Title, (TReportRect{138, 340, 1893, 453}));
    EXPECT_EQ(l.Footer, (TReportRect{138, 2583, 1893, 2763}));
    EXPECT_EQ(l.Body, (TReportRect{138, 475, 1893, 2561}));
    // Nineteen columns 97 apart, so the last one, X[18], is 138 + 18*97 = 1884.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(l.X[i], 138 + 97 * i) << "x" << i;
    EXPECT_EQ(l.X[18], 1884);
    EXPECT_EQ(l.HalfWidth, 843);
    // Half-width columns are 105 apart, with the right ones starting at CentreX.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l.L[i], 138 + 105 * i) << "l" << i;
        EXPECT_EQ(l.R[i], 1050 + 105 * i) << "r" << i;
    }
}

TEST(ReportLayout, OtherMarginsMoveTheFrame) {
    // A margin of 100: the frame and both units follow the margins.
    const TReportLayout l = MakeReportLayout(2101, 2971, 100, 100, 100, 100);
    EXPECT_EQ(l.Printable, (TReportRect{100, 100, 2001, 2871}));
    EXPECT_EQ(l.Frame, (TReportRect{200, 200, 1800, 2670}));
    EXPECT_EQ(l.U, (2670 - 200) / 29);
    EXPECT_EQ(l.V, (1800 - 200) / 20);
}

TEST(ReportLayout, FontSizesAreRoundedHalfToEven) {
    const std::pair<int, int> sizes[] = {{8, 18}, {10, 22}, {14, 31}, {18, 40}, {5, 11}};
    for (auto [nominal, canvas] : sizes)
        EXPECT_EQ(CanvasFontSize(nominal), canvas) << nominal;
    const struct {
        long long num, den;
        int rounded;
    } halves[] = {{5, 2, 2}, {7, 2, 4}, {-5, 2, -2}, {9, 4, 2}, {11, 4, 3}, {117, 1, 117}};
    // Exact halves go to the even neighbour (5/2 to 2, 7/2 to 4, -5/2 to -2); other quotients
    // round to the nearest, so 9/4 gives 2 and 11/4 gives 3.
    for (const auto& c : halves)
        EXPECT_EQ(RoundHalfEven(c.num, c.den), c.rounded) << c.num << "/" << c.den;
}
