// The model table and everything that reads it: every fact a part of the
// program shows about a model is the fact of the model's row.
#include <gtest/gtest.h>

#include <set>

#include "core/module_attr.h"
#include "help/help_files.h"
#include "protocol/dispatcher.h"
#include "protocol/wiring_view.h"
#include "report/report_pages.h"
#include "report/report_texts.h"
#include "shell/captions.h"

using namespace klv;

TEST(ModelTable, EachRowAgreesWithTheCodeTheModuleReports) {
    std::set<std::string> pictures, sheets;
    for (const TModuleAttributes& row : ModuleAttrList()) {
        SCOPED_TRACE(row.ModelName);
        // The U reply carries the model text, whose second character is the
        // interface letter, and the output letter, which the code ends with.
        ASSERT_EQ(row.ModelName.size(), 6u);
        EXPECT_EQ(row.InterfaceKind, row.ModelName[1]);
        EXPECT_EQ(row.OutputKind, row.ModelName.back());
        EXPECT_EQ(InterfaceKindOf(row.InterfaceKind).Letter, row.InterfaceKind);
        EXPECT_EQ(OutputKindOf(row.OutputKind).Letter, row.OutputKind);
        EXPECT_EQ(FindModuleAttr(row.ModelName), &row);
        EXPECT_TRUE(pictures.insert(row.PictureFile).second);
        EXPECT_TRUE(sheets.insert(row.DataSheet).second);
    }
}

TEST(ModelTable, EachDescriptionTabShowsItsKindsModelsOnceInRowOrder) {
    std::size_t shown = 0;
    for (const char kind : kDescriptionTabKinds) {
        const auto models = DescriptionTabModels(kind);
        for (std::size_t i = 0; i < models.size(); ++i) {
            EXPECT_EQ(models[i]->OutputKind, kind);
            EXPECT_EQ(models[i]->DescriptionRow, static_cast<int>(i));
        }
        shown += models.size();
    }
    std::size_t placed = 0;
    for (const TModuleAttributes& row : ModuleAttrList())
        placed += row.DescriptionRow >= 0 ? 1 : 0;
    EXPECT_EQ(shown, placed); // no row lost to a gap or a second row of the same number

    std::vector<std::string> left;
    for (const TModuleAttributes* m : DescriptionTabModels('L'))
        left.push_back(m->ModelName);
    EXPECT_EQ(left, (std::vector<std::string>{"KE-20L", "KS-20L", "KU-20L"}));
    EXPECT_EQ(FindModuleAttr("KS-21R")->DescriptionRow, -1);
}

// A module of each model reports itself; the window state, the wiring view,
// the report and the data-sheet lookup all say what the model's row says.
TEST(ModelTable, EveryReaderAnswersWithTheModelsRow) {
    const IdentityTranslator german;
    for (const TModuleAttributes& row : ModuleAttrList()) {
        SCOPED_TRACE(row.ModelName);
        const TInterfaceKindAttributes& iface = InterfaceKindOf(row.InterfaceKind);
        const TOutputKindAttributes& outputs = OutputKindOf(row.OutputKind);
        TConfigurator c;
        DispatchReply(c, "U" + std::string(1, row.OutputKind) + row.ModelName.substr(0, 5));

        EXPECT_EQ(c.Model.Features.ffTelegrams, iface.Telegrams);
        EXPECT_EQ(c.View.btnSgSendEnabled, iface.Telegrams);
        EXPECT_EQ(c.View.lblConLink, iface.ConnectorLabel);
        EXPECT_EQ(c.View.lblWiringID, row.ModelName);
        EXPECT_EQ(c.View.lblCon, TerminalNames(row.OutputKind));
        EXPECT_EQ(c.View.lblCon[4], outputs.PairedOutputs ? "O0+" : "O0");
        EXPECT_EQ(MakeDefaultWireLabels(row.OutputKind, german)[2],
                  std::string(outputs.SupplyWord) + " +");

        const TReportInput in = CollectReportInput(c, TReportExtras{});
        EXPECT_EQ(FindModuleAttr(in.ModelCode), &row); // the report's picture
        EXPECT_EQ(ReportInterfaceLine(in.InterfaceKind, in.OutputKind, german),
                  std::string("   - KLV-Modul mit ") + iface.Name + " Interface und " +
                      outputs.ReportWord);

        EXPECT_EQ(DataSheetPath("/doc", row.ModelName, DataSheetSuffixFor(kLangGerman)),
                  "/doc/" + DataSheetFile(row, TSheetLanguage::German));
        EXPECT_EQ(DataSheetPath("/doc", row.ModelName, DataSheetSuffixFor(kLangEnglish)),
                  "/doc/" + DataSheetFile(row, TSheetLanguage::English));
    }
}

TEST(ModelTable, UnknownLettersFindTheRowsThatShowNothingOfAKind) {
    const IdentityTranslator german;
    TConfigurator c;
    DispatchReply(c, "UXKQ-20");
    EXPECT_FALSE(c.Model.Features.ffTelegrams);
    EXPECT_EQ(c.View.lblConLink, "--?--");
    EXPECT_EQ(c.View.lblWiringID, "Modul-Typ");
    EXPECT_EQ(c.View.lblCon, TerminalNames('R'));
    EXPECT_EQ(MakeDefaultWireLabels('X', german)[2], "Us (2) +");
    EXPECT_EQ(ReportInterfaceLine('Q', 'L', german), "");
    EXPECT_EQ(ReportInterfaceLine('E', 'X', german), "");
    EXPECT_EQ(InterfaceKindOf(0).Letter, 0); // a NUL letter is no known kind either
    EXPECT_EQ(OutputKindOf(0).Outputs, TOutputs::Unknown);
}

TEST(ModelTable, DataSheetsComeInGermanAndEnglish) {
    const TModuleAttributes& ks20r = *FindModuleAttr("KS-20R");
    EXPECT_EQ(DataSheetFile(ks20r, TSheetLanguage::German), "ks20r_td.pdf");
    EXPECT_EQ(DataSheetFile(ks20r, TSheetLanguage::English), "ks20r_td_en.pdf");
    EXPECT_EQ(DataSheetSuffixFor(kLangGerman), ".pdf");
    EXPECT_EQ(DataSheetSuffixFor(kLangEnglish), "_en.pdf");
    EXPECT_EQ(DataSheetSuffixFor(7), "_en.pdf");
}
