// The one table of module models and of the two letters a module reports
// about itself. Everything the program knows about a model (its interface,
// its outputs, its terminals, its picture, its data sheets, where the
// description tab shows it) is read from here; nothing else works it out
// from the characters of a model code.
//
// Adding a model: one row in ModuleAttrList (module_attr.cpp), its picture
// under img/ (tools/mkpictures draws it), nothing else.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

// The socket of an interface kind, as the pictures and the report draw it.
enum class TConnector { None, Rj45, DSub9, UsbB };

// What the interface letter of the U reply ('E', 'S', 'U') stands for.
struct TInterfaceKindAttributes {
    char Letter;                // 0 for the row of an unknown letter
    TConnector Connector;       //
    const char* Name;           // the report's interface word: "Ethernet"; "" unknown
    const char* ConnectorLabel; // the wiring tab's connector: "RJ45"; "--?--" unknown
    const char* PrintedSocket;  // the report's connector: "DSub9"; "" unknown
    bool Telegrams;             // the module keeps data telegrams
};

// How the outputs of an output kind ('L', 'R') are built.
enum class TOutputs { Unknown, Semiconductor, Relay };

struct TOutputKindAttributes {
    char Letter;            // 0 for the row of an unknown letter
    TOutputs Outputs;       //
    const char* TypeText;   // message id of the wiring tab's module type
    const char* SupplyWord; // message id naming the load supply (terminals 2, 3)
    const char* ReportWord; // message id of the report's output word; "" unknown
    bool PairedOutputs;     // each output has a "+" and a "-" terminal
    bool TakesUserLabels;   // the wiring view shows the user's labels
};

// The known letters in this order; an unknown letter finds the last row.
const std::vector<TInterfaceKindAttributes>& InterfaceKinds();
const TInterfaceKindAttributes& InterfaceKindOf(char letter);
const std::vector<TOutputKindAttributes>& OutputKinds();
const TOutputKindAttributes& OutputKindOf(char letter);

// Terminals of the wiring side, numbered 0..35, the same for every model.
inline constexpr int kTerminalCount = 36;
using TTerminalTexts = std::array<std::string, kTerminalCount>;
// Fixed names by output kind: "Ub+", "Us-", "O3" or "O3+"/"O3-", "I5+".
TTerminalTexts TerminalNames(char outputKind);

// One model: its code as the module reports it (ModelText followed by
// OutputKind), its two letters, its picture and data sheet.
struct TModuleAttributes {
    std::string ModelName;   // "KE-20L"
    std::string PictureFile; // "klv_ke20l.jpg"
    std::string DataSheet;   // "ke20l_td", without the language suffix
    char InterfaceKind;      // 'E'
    char OutputKind;         // 'L'
    // Row on the description tab of its output kind (0..2), -1 when the tab
    // does not show it (and no data sheet is shipped for it).
    int DescriptionRow;
};

// Built once, in this order: KE-20L, KE-20R, KS-20L, KS-20R, KU-20L, KU-20R, KS-21R.
const std::vector<TModuleAttributes>& ModuleAttrList();

// The first record whose ModelName equals the model code exactly; nullptr
// when there is none.
const TModuleAttributes* FindModuleAttr(std::string_view modelName);

// The description tab: the output kind of each of its two tabs, in order,
// and the models a tab shows, by DescriptionRow.
inline constexpr std::array<char, 2> kDescriptionTabKinds = {'L', 'R'};
std::vector<const TModuleAttributes*> DescriptionTabModels(char outputKind);

// The data sheets come in two languages: "ke20l_td.pdf", "ke20l_td_en.pdf".
enum class TSheetLanguage { German, English };
inline constexpr std::array<TSheetLanguage, 2> kSheetLanguages = {TSheetLanguage::German,
                                                                  TSheetLanguage::English};
std::string_view DataSheetSuffix(TSheetLanguage language);
std::string DataSheetFile(const TModuleAttributes& model, TSheetLanguage language);

} // namespace klv
