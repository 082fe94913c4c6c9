// The 36 terminals of the wiring tab: their fixed names per output kind, the
// default labels, and the rebuild of names and labels that every module type
// report and every language switch runs.
#pragma once

#include <array>
#include <string>

#include "core/module_attr.h"
#include "protocol/configurator.h"

namespace klv {

static_assert(kTerminalCount == kWireLabelCount, "one wiring label per terminal");
inline constexpr std::size_t kTerminalNameMax = 8;
inline constexpr std::size_t kDefaultLabelMax = 22;

// TerminalNames(outputKind) is in the model table (core/module_attr.h).
// From translated words; row 2 and 3 name the load supply by output kind.
TTerminalTexts MakeDefaultWireLabels(char outputKind, const ITranslator& tr);

// The labels the wiring tab shows for a model: the user's labels (single-byte
// in the model) only for kind 'L' or 'R' while UseUserLabels is set,
// otherwise the defaults.
TTerminalTexts WiringLabels(const TModuleConfig& model, const TTerminalTexts& defaults);
// Row headers, terminal names and labels for the current output kind: the
// user's labels only for kind 'L' or 'R' while UseUserLabels is set.
void RebuildWiringViewCore(TConfigurator& c);
// The user typed into the label cell of a row: the label above or below the
// terminal shows the text at once (at most kWireLabelMaxLen characters).
void sgWireLabelEditChange(TConfigurator& c, int row, std::string_view text);
// "Original Beschriftung" and "Beschriftung entfernen".
void btnDefaultLabelClick(TConfigurator& c);
void btnClearLabelClick(TConfigurator& c);

} // namespace klv
