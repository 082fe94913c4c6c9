// A page canvas double that records every drawing operation, with fixed
// text heights so that positions can be pinned.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report/report_canvas.h"

namespace klv {

// Rectangles and colours as gtest prints them in a failure.
inline void PrintTo(const TReportRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TReportRgb& c, std::ostream* os) {
    *os << "rgb(" << int(c.R) << ", " << int(c.G) << ", " << int(c.B) << ")";
}

} // namespace klv

namespace klv::test {

struct CanvasOp {
    enum class Kind { Text, Line, Frame, Fill, Rotated, Picture } kind = Kind::Text;
    TReportRect rect{}; // line: (x1, y1, x2, y2); text and picture: (x, y, x, y)
    std::string text;
    TReportFont font{};
    TTextAlign align = TTextAlign::Left;
    TReportRgb color{}; // text colour or fill
    TReportRgb outline{};
    int penWidth = 0;
    bool topAligned = false;
};

class RecordingCanvas final : public IReportCanvas {
  public:
    std::vector<CanvasOp> ops;

    CanvasOp& Add(CanvasOp::Kind kind, const TReportRect& rect) {
        CanvasOp& op = ops.emplace_back();
        op.kind = kind;
        op.rect = rect;
        return op;
    }
    // Pictures the canvas can draw, by file name.
    std::map<std::string, TReportSize> pictures;

    // A line is one and a half times the font's size (33 for Arial 10).
    int TextHeight(const TReportFont& font) override { return font.Size * 3 / 2; }
    void Text(int x, int y, std::string_view text, const TReportFont& font, TTextAlign align,
              TReportRgb color) override {
        CanvasOp& op = Add(CanvasOp::Kind::Text, {x, y, x, y});
        op.text = text;
        op.font = font;
        op.align = align;
        op.color = color;
    }
    void Line(int x1, int y1, int x2, int y2, int penWidth) override {
        Add(CanvasOp::Kind::Line, {x1, y1, x2, y2}).penWidth = penWidth;
    }
    void Frame(const TReportRect& r) override { Add(CanvasOp::Kind::Frame, r); }
    void FillRect(const TReportRect& r, TReportRgb fill, TReportRgb outline) override {
        CanvasOp& op = Add(CanvasOp::Kind::Fill, r);
        op.color = fill;
        op.outline = outline;
    }
    void RotatedText(const TReportRect& r, std::string_view text, const TReportFont& font,
                     bool topAligned) override {
        CanvasOp& op = Add(CanvasOp::Kind::Rotated, r);
        op.text = text;
        op.font = font;
        op.topAligned = topAligned;
    }
    std::optional<TReportSize> PictureSize(const std::string& file) override {
        const auto it = pictures.find(file);
        if (it == pictures.end())
            return std::nullopt;
        return it->second;
    }
    void Picture(int x, int y, const std::string& file) override {
        Add(CanvasOp::Kind::Picture, {x, y, x, y}).text = file;
    }

    // The texts drawn, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& op : ops)
            if (op.kind == CanvasOp::Kind::Text)
                t.push_back(op.text);
        return t;
    }
    // The first text operation with exactly this text.
    const CanvasOp* FindText(const std::string& text) const {
        const auto it = std::find_if(ops.begin(), ops.end(), [&](const CanvasOp& op) {
            return op.kind == CanvasOp::Kind::Text && op.text == text;
        });
        return it == ops.end() ? nullptr : &*it;
    }
};

} // namespace klv::test
