/*
 * Builds the texts of the wiring tab's terminals and fills the tab's three per-row arrays: names,
 * the grid of labels and the labels drawn at the terminals. Label edits change only the view. The
 * default and clear buttons also switch UseUserLabels off, so the next rebuild shows the defaults.
 */
#include "protocol/wiring_view.h"

#include <algorithm>

#include "core/ansi_text.h"
#include "core/text.h"

namespace klv {

namespace {
// Truncates to at most n bytes; shorter strings come back unchanged.
std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n)
        s.resize(n);
    return s;
}
constexpr std::size_t kSupplyWordMax = 16;
// Rows 0 to 3 are the two supplies, then 16 output rows (two per bit), then from row 20 the 16
// input rows ending at row 35.
constexpr int kFirstOutputRow = 4;
constexpr int kFirstInputRow = 20;
} // namespace

TTerminalTexts MakeDefaultWireLabels(char outputKind, const ITranslator& tr) {
    TTerminalTexts l;
    const std::string ub = tr.Translate("Ub (Logik)");
    const std::string us = Cut(tr.Translate(OutputKindOf(outputKind).SupplyWord), kSupplyWordMax);
    l[0] = ub + " +";
    l[1] = ub + " -";
    l[2] = us + " +";
    l[3] = us + " -";
    const std::string output = tr.Translate("Ausgang");
    const std::string input = tr.Translate("Eingang");
    // For k = 3 this fills rows 10 and 11 with "Ausgang Bit 3", and rows 26 and 27 with "Eingang
    // Bit 3 +" and "Eingang Bit 3 -".
    for (int k = 0; k < 8; ++k) {
        const std::string bit = " Bit " + std::to_string(k);
        l[kFirstOutputRow + 2 * k] = output + bit;
        l[kFirstOutputRow + 2 * k + 1] = output + bit;
        l[kFirstInputRow + 2 * k] = input + bit + " +";
        l[kFirstInputRow + 2 * k + 1] = input + bit + " -";
    }
    for (auto& s : l)
        s = Cut(std::move(s), kDefaultLabelMax);
    return l;
}

TTerminalTexts WiringLabels(const TModuleConfig& model, const TTerminalTexts& defaults) {
    // The defaults are used unless the output kind accepts user labels and the model has them
    // switched on.
    if (!OutputKindOf(model.Identity.OutputKind).TakesUserLabels || !model.UseUserLabels)
        return defaults;
    TTerminalTexts labels;
    for (int r = 0; r < kTerminalCount; ++r)
        labels[r] = AnsiToUtf8(model.WireLabels[r]);
    return labels;
}

void RebuildWiringViewCore(TConfigurator& c) {
    const TTerminalTexts names = TerminalNames(c.Model.Identity.OutputKind);
    const TTerminalTexts labels = WiringLabels(c.Model, c.DefaultWireLabels);
    for (int r = 0; r < kTerminalCount; ++r) {
        c.View.lblCon[r] = names[r];
        c.View.sgWireLabel[r] = labels[r];
        c.View.lblWire[r] = labels[r];
    }
}

void sgWireLabelEditChange(TConfigurator& c, int row, std::string_view text) {
    if (row < 0 || row >= kTerminalCount)
        return;
    // Only the view changes here; the model's labels stay as they were.
    std::string cut = Utf8Left(text, kWireLabelMaxLen);
    c.View.sgWireLabel[row] = cut;
    c.View.lblWire[row] = std::move(cut);
}

void btnDefaultLabelClick(TConfigurator& c) {
    c.EditModel().UseUserLabels = false;
    c.View.sgWireLabel = c.DefaultWireLabels;
    c.View.lblWire = c.DefaultWireLabels;
}

void btnClearLabelClick(TConfigurator& c) {
    c.EditModel().UseUserLabels = false;
    // With UseUserLabels off, a later rebuild fills these rows with the defaults again.
    c.View.sgWireLabel.fill(std::string());
    c.View.lblWire.fill(std::string());
}

} // namespace klv
