/*
 * Holds the tables of interface kinds, output kinds and module models, each built once on first
 * use, and the lookups on them. Letter lookups skip the last row, whose Letter is 0, and return
 * that row for any letter not found, so a caller always gets a row. TerminalNames and
 * DataSheetFile derive their text from these rows. DescriptionTabModels orders a tab's models by
 * their DescriptionRow.
 */
#include "core/module_attr.h"

namespace klv {

const std::vector<TInterfaceKindAttributes>& InterfaceKinds() {
    static const std::vector<TInterfaceKindAttributes> kinds = {
        {'E', TConnector::Rj45, "Ethernet", "RJ45", "RJ45", true},
        {'S', TConnector::DSub9, "RS-232", "RS232", "DSub9", true},
        {'U', TConnector::UsbB, "USB", "USB-B", "USB-B", false},
        {0, TConnector::None, "", "--?--", "", false},
    };
    return kinds;
}

const TInterfaceKindAttributes& InterfaceKindOf(char letter) {
    const auto& kinds = InterfaceKinds();
    for (const auto& k : kinds)
        if (k.Letter != 0 && k.Letter == letter)
            return k;
    return kinds.back();
}

const std::vector<TOutputKindAttributes>& OutputKinds() {
    static const std::vector<TOutputKindAttributes> kinds = {
        {'L', TOutputs::Semiconductor, "Modul mit Halbleiter-Ausgang", "Us (Last)",
         "Halbleiter Ausgang", true, true},
        {'R', TOutputs::Relay, "Modul mit Relais-Ausgang", "Us (Relais)", "Relais Ausgang", false,
         true},
        {0, TOutputs::Unknown, "Modul-Typ", "Us (2)", "", false, false},
    };
    return kinds;
}

const TOutputKindAttributes& OutputKindOf(char letter) {
    const auto& kinds = OutputKinds();
    for (const auto& k : kinds)
        if (k.Letter != 0 && k.Letter == letter)
            return k;
    return kinds.back();
}

TTerminalTexts TerminalNames(char outputKind) {
    // Terminals 0..3 are the supplies, 4..19 are two per output and 20..35 are two per input.
    constexpr int kFirstOutput = 4;
    constexpr int kFirstInput = 20;
    const bool paired = OutputKindOf(outputKind).PairedOutputs;
    TTerminalTexts n;
    n[0] = "Ub+";
    n[1] = "Ub-";
    n[2] = "Us+";
    n[3] = "Us-";
    for (int k = 0; k < 8; ++k) {
        const std::string out = "O" + std::to_string(k);
        const std::string in = "I" + std::to_string(k);
        // With paired outputs, O3 takes terminal 10 as "O3+" and 11 as "O3-"; unpaired, both slots
        // read "O3".
        n[kFirstOutput + 2 * k] = paired ? out + "+" : out;
        n[kFirstOutput + 2 * k + 1] = paired ? out + "-" : out;
        n[kFirstInput + 2 * k] = in + "+";
        n[kFirstInput + 2 * k + 1] = in + "-";
    }
    return n;
}

const std::vector<TModuleAttributes>& ModuleAttrList() {
    static const std::vector<TModuleAttributes> list = {
        {"KE-20L", "klv_ke20l.jpg", "ke20l_td", 'E', 'L', 0},
        {"KE-20R", "klv_ke20r.jpg", "ke20r_td", 'E', 'R', 0},
        {"KS-20L", "klv_ks20l.jpg", "ks20l_td", 'S', 'L', 1},
        {"KS-20R", "klv_ks20r.jpg", "ks20r_td", 'S', 'R', 1},
        {"KU-20L", "klv_ku20l.jpg", "ku20l_td", 'U', 'L', 2},
        {"KU-20R", "klv_ku20r.jpg", "ku20r_td", 'U', 'R', 2},
        {"KS-21R", "klv_ks21r.jpg", "ks21r_td", 'S', 'R', -1},
    };
    return list;
}

const TModuleAttributes* FindModuleAttr(std::string_view modelName) {
    for (const auto& attr : ModuleAttrList())
        if (attr.ModelName == modelName)
            return &attr;
    return nullptr;
}

std::vector<const TModuleAttributes*> DescriptionTabModels(char outputKind) {
    std::vector<const TModuleAttributes*> models;
    // Rows are asked for from 0 upward, and the first row number with no model ends the list, so a
    // gap hides any later rows. For 'R', rows 0..2 find KE-20R, KS-20R and KU-20R and row 3 finds
    // none; KS-21R, with row -1, is never reached.
    for (int row = 0;; ++row) {
        const TModuleAttributes* found = nullptr;
        for (const auto& attr : ModuleAttrList())
            if (!found && attr.OutputKind == outputKind && attr.DescriptionRow == row)
                found = &attr;
        if (!found)
            return models;
        models.push_back(found);
    }
}

std::string_view DataSheetSuffix(TSheetLanguage language) {
    return language == TSheetLanguage::German ? ".pdf" : "_en.pdf";
}

std::string DataSheetFile(const TModuleAttributes& model, TSheetLanguage language) {
    // For example, "ke20l_td" in English gives "ke20l_td_en.pdf".
    return model.DataSheet + std::string(DataSheetSuffix(language));
}

} // namespace klv
