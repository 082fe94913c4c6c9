// The configuration file: codec against the layout, the File menu's
// operations on an in-memory file system, the description files.
#include <gtest/gtest.h>

#include "core/ansi_text.h"
#include "files/config_files.h"
#include "protocol/wiring_view.h"
#include "tests/support/memory_fs.h"
#include "tests/support/scripted_dialogs.h"

using namespace klv;
using klv::test::MemoryFileSystem;
using klv::test::ScriptedDialogs;

namespace {

// Directory that the fixture's directory callback returns; the per-module file, its description
// and the Save-as proposal all live here.
const std::string kDir = "/data/xconfigs";

// Fills the first and the last label slots and changes one channel, so the golden layout below
// pins both ends of the label table and one channel block.
TConfigFileRec SampleRec() {
    TConfigFileRec rec;
    rec.FileName = "plant.cfg";
    rec.ModelText = "KE-20";
    rec.ModuleName = "Halle 2";
    rec.Channels[2].Func() = cfOnDelay;
    rec.Channels[2].T1Value() = 15;
    rec.Labels[0] = "Pumpe";
    rec.Labels[35] = "Ventil \xe4"; // a-umlaut in Windows-1252
    return rec;
}

} // namespace

// The decoder returns an optional record, and equality with the original proves that every field
// written is read back unchanged.
TEST(ConfigFileCodec, RoundTripKeepsEveryField) {
    const TConfigFileRec rec = SampleRec();
    const Bytes bytes = EncodeConfigFile(rec);
    // 985 is the record size: a name length byte and 64 name bytes, 8 model bytes at 65, 20
    // module-name bytes at 73, eight 8-byte channel blocks at 93, then 36 labels of 23 bytes from
    // 157, so 157 + 36 * 23 = 985.
    ASSERT_EQ(bytes.size(), 985u);
    EXPECT_EQ(DecodeConfigFile(bytes), rec);
}

// Each field at its offset, written out by hand from the layout table.
TEST(ConfigFileCodec, GoldenLayout) {
    // Starting from all zeros also pins that every unused byte, and the padding after each text,
    // is written as zero.
    Bytes golden(985, '\0');
    // Only the file name and the labels carry a length byte; the model text and the module name
    // are plain zero-padded fields.
    golden[0] = 9;
    golden.replace(1, 9, "plant.cfg");
    golden.replace(65, 5, "KE-20");
    golden.replace(73, 7, "Halle 2");
    // Even an untouched channel block is not all zeros: bytes 3 and 5 of each block hold 1.
    for (int ch = 0; ch < 8; ++ch) {
        golden[93 + ch * 8 + 3] = 1; // T1 in seconds
        golden[93 + ch * 8 + 5] = 1; // T2 in seconds
    }
    // Channel 2 starts at 93 + 2 * 8 = 109, with its function at byte 0 of the block and its T1
    // value at byte 2.
    golden[93 + 16] = 2;  // channel 2: on-delay
    golden[93 + 18] = 15; // channel 2: T1 15
    golden[157] = 5;
    golden.replace(158, 5, "Pumpe");
    // Label 35 starts at 157 + 35 * 23 = 962: a length byte of 8 (seven ASCII characters plus one
    // single-byte character), then its text from 963.
    golden[157 + 35 * 23] = 8;
    golden.replace(157 + 35 * 23 + 1, 8, "Ventil \xe4");
    EXPECT_EQ(EncodeConfigFile(SampleRec()), golden);
}

// Each text is cut to its capacity when encoded, and the decoder then returns the cut text.
TEST(ConfigFileCodec, FieldsAreCutToTheirCapacity) {
    TConfigFileRec rec;
    rec.ModelText = "KE-20LXYZ";                  // 9 characters
    rec.ModuleName = "ABCDEFGHIJKLMNOPQRSTUVWXY"; // 25 characters
    rec.Labels[4] = std::string(25, 'L');
    // 70 characters against a 64-byte name field; the length byte shows the cut.
    rec.FileName = std::string(70, 'f');
    const Bytes bytes = EncodeConfigFile(rec);
    // The 8-byte model field keeps 7 characters and a zero, and the 20-byte module-name field
    // keeps 19 characters and a zero.
    EXPECT_EQ(bytes.substr(65, 8), std::string("KE-20LX\0", 8));
    EXPECT_EQ(bytes.substr(73, 20), std::string("ABCDEFGHIJKLMNOPQRS\0", 20));
    // Label 4's length byte sits at 157 + 4 * 23 = 249 and is cut from 25 to 20.
    EXPECT_EQ(bytes[157 + 4 * 23], 20);
    EXPECT_EQ(bytes[0], 64);
    const auto back = DecodeConfigFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ModelText, "KE-20LX");
    EXPECT_EQ(back->ModuleName.size(), 19u);
    EXPECT_EQ(back->Labels[4], std::string(20, 'L'));
}

// DecodeConfigFile takes exactly 985 bytes, so one byte short, one byte extra or empty input all
// give no record.
TEST(ConfigFileCodec, OnlyTheExactLengthIsAFile) {
    const Bytes good = EncodeConfigFile(SampleRec());
    EXPECT_FALSE(DecodeConfigFile(good.substr(0, 984)));
    EXPECT_FALSE(DecodeConfigFile(good + "x"));
    EXPECT_FALSE(DecodeConfigFile(""));
    // The per-module file is read when it is at least one record long.
    EXPECT_EQ(DecodeConfigFilePrefix(good + "trailing"), SampleRec());
    EXPECT_FALSE(DecodeConfigFilePrefix(good.substr(0, 984)));
    // Binary junk of the right size decodes without reading past a field:
    // length bytes above the capacity are cut to it.
    const auto junk = DecodeConfigFile(Bytes(985, '\xff'));
    ASSERT_TRUE(junk);
    EXPECT_EQ(junk->FileName.size(), 64u);
    EXPECT_EQ(junk->ModelText.size(), 8u);
    EXPECT_EQ(junk->Labels[35].size(), 20u);
}

// On disk the description is Windows-1252 with a CRLF after every line, the last line included. In
// memory it is UTF-8 with LF and no final line end. The decoder drops that one final line end
// again.
TEST(DescriptionFile, Windows1252WithCrLfBothWays) {
    bool lost = false;
    const std::string text = "Zeile 1\nGr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac\n\nEnde";
    const Bytes bytes = EncodeDescription(text, &lost);
    EXPECT_FALSE(lost);
    EXPECT_EQ(bytes, "Zeile 1\r\nGr\xfc\xdf\x65 \x80\r\n\r\nEnde\r\n");
    EXPECT_EQ(DecodeDescription(bytes), text);
    // Empty text encodes to no bytes at all, not to a lone CRLF.
    EXPECT_EQ(EncodeDescription(""), "");
    // Texts that end in a newline, or that are only blank lines, come back unchanged, so the
    // encoder's closing CRLF is told apart from a real empty last line.
    for (const char* t : {"a\n", "\n", "a\n\n"})
        EXPECT_EQ(DecodeDescription(EncodeDescription(t)), t) << t;
    // A lone CR, a lone LF and a CRLF each count as one line end.
    EXPECT_EQ(DecodeDescription("a\rb\nc\r\n"), "a\nb\nc");
    // A character Windows-1252 does not have is written as '?' and said.
    EXPECT_EQ(EncodeDescription("\xe2\x88\x9e", &lost), "?\r\n");
    EXPECT_TRUE(lost);
    // The extension of the last path part is swapped for .txt, or .txt is appended when that part
    // has none; a dot in a directory name is not taken as an extension.
    EXPECT_EQ(DescriptionFilePath("/d/a.cfg"), "/d/a.txt");
    EXPECT_EQ(DescriptionFilePath("/d.x/a"), "/d.x/a.txt");
}

// Bytes 1 to 255 (zero is left out) go to UTF-8 and back unchanged, with nothing reported as lost.
TEST(AnsiText, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    bool lost = false;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all), &lost), all);
    EXPECT_FALSE(lost);
    EXPECT_EQ(AnsiToUtf8("\x80\x9f"), "\xe2\x82\xac\xc5\xb8");
    EXPECT_EQ(Utf8ToAnsi("a\xc3", &lost), "a?"); // cut sequence
    EXPECT_TRUE(lost);
}

// ------------------------------------------------------------ the operations

class ConfigFiles : public ::testing::Test {
  protected:
    // The default wire labels are set and the view rebuilt first, so tests can compare the grid
    // with c.DefaultWireLabels. OnReport collects every report, so tests can also assert that none
    // was raised.
    ConfigFiles() {
        c.SetDefaultWireLabels(MakeDefaultWireLabels(' ', *c.Tr));
        RebuildWiringViewCore(c);
        files.OnReport = [this](const TFileReport& r) { reports.push_back(r); };
    }
    // Marks the module as read and fills its identity. From these serial bytes, PerModule expects
    // the name 00001A2B3C4D: the four non-zero bytes appear in reverse order after four zeros.
    void Identify() {
        c.EditFlags().ModuleIdentified = true;
        c.EditModel().Identity.ModelText = "KE-20";
        c.EditModel().Identity.OutputKind = 'L';
        c.EditModel().Identity.ModuleName = "Tor";
        c.EditModel().Identity.SerialBytes = {0, 0x4D, 0x3C, 0x2B, 0x1A, 0, 0, 0};
    }
    std::string PerModule() const { return kDir + "/00001A2B3C4D.cfg"; }

    TConfigurator c;
    MemoryFileSystem fs;
    ScriptedDialogs dialogs;
    // The lambda supplies the directory that Save and Save as use.
    TConfigFiles files{c, fs, dialogs, [] { return kDir; }};
    std::vector<TFileReport> reports;
};

// Save writes nothing until a module is identified. It then writes the per-module file named from
// the serial, taking the labels from the view grid, not from the model.
TEST_F(ConfigFiles, SaveWritesTheModulesFileWithItsDescription) {
    files.mnCfgSaveClick(); // no module: nothing
    EXPECT_TRUE(fs.files.empty());

    Identify();
    c.View.sgWireLabel[8] = "Pumpe 3";
    c.EditModel().Description = "Nordhalle";
    // A non-zero Extra on channel 0 must be cleared by the save, both in the file and in the
    // editor.
    c.EditModel().Channels[0].Extra() = 7;
    files.mnCfgSaveClick();
    ASSERT_EQ(fs.files.count(PerModule()), 1u);
    const auto rec = DecodeConfigFile(fs.files[PerModule()]);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->FileName, "00001A2B3C4D.cfg");
    EXPECT_EQ(rec->ModelText, "KE-20");
    EXPECT_EQ(rec->ModuleName, "Tor");
    EXPECT_EQ(rec->Labels[8], "Pumpe 3");
    EXPECT_EQ(rec->Channels[0].Extra(), 0);
    EXPECT_EQ(c.Model.Channels[0].Extra(), 0); // mended in the editor too
    // The description goes next to the record under the same base name, as Windows-1252 with CRLF.
    EXPECT_EQ(fs.files[kDir + "/00001A2B3C4D.txt"], "Nordhalle\r\n");
    // A save that succeeds raises no report.
    EXPECT_TRUE(reports.empty());
}

// With no current config name, Save as proposes klv00001.cfg in kDir. A dialog with no savePath
// counts as cancelled and writes nothing.
TEST_F(ConfigFiles, SaveAsProposesANameAndWritesNothingWhenCancelled) {
    files.mnCfgSaveAsClick();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].FileName, "klv00001.cfg");
    EXPECT_EQ(dialogs.requests[0].Dir, kDir);
    EXPECT_EQ(dialogs.requests[0].DefaultSuffix, "cfg");
    EXPECT_EQ(dialogs.requests[0].Filter, "Konfigurationsdatei (*.cfg)");
    EXPECT_EQ(dialogs.requests[0].Title, "Konfiguration speichern");
    EXPECT_TRUE(fs.files.empty());

    // Before any module was read: "Name ?" and an empty model text.
    dialogs.savePath = "/x/a.cfg";
    files.mnCfgSaveAsClick();
    const auto rec = DecodeConfigFile(fs.files["/x/a.cfg"]);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->ModuleName, "Name ?");
    EXPECT_EQ(rec->ModelText, "");
    // The .txt is written even though the description is empty.
    EXPECT_EQ(fs.files.count("/x/a.txt"), 1u);
    EXPECT_EQ(c.CurrentConfigName, "klv00001.cfg");

    // The file's own name is stored as single-byte text like every text.
    dialogs.savePath = "/x/Pr\xc3\xbc"
                       "fung.cfg";
    // The UTF-8 path from the dialog is stored in the FileName field as single-byte text.
    files.mnCfgSaveAsClick();
    EXPECT_EQ(DecodeConfigFile(fs.files[*dialogs.savePath])->FileName, "Pr\xfc"
                                                                       "fung.cfg");
}

// Loading takes channels, labels, model text and module name from the record, and the config name
// from the file name. Channels are marked changed only against the baseline of an identified
// module.
TEST_F(ConfigFiles, LoadTakesTheFileAndMarksChangesOnlyAgainstAModule) {
    TConfigFileRec rec = SampleRec();
    rec.Channels[0].Extra() = 9;
    rec.Channels[1].Extra() = 5; // the interval "5sec"
    fs.files["/d/plant.cfg"] = EncodeConfigFile(rec);
    dialogs.openPath = "/d/plant.cfg";
    c.EditModel().Description = "old";
    files.mnCfgLoadClick();
    EXPECT_EQ(c.CurrentConfigName, "plant.cfg");
    EXPECT_EQ(c.Model.Channels[2].Func(), cfOnDelay);
    // Channel 0's Extra is cleared on load as on save.
    EXPECT_EQ(c.Model.Channels[0].Extra(), 0);
    // Channel 1's Extra of 5 picks list index 5; an Extra with no matching entry (200 below)
    // leaves the index as it was.
    EXPECT_EQ(c.View.lbAMIntervallIndex, 5); // the write sends the file's interval
    // With no module identified, the loaded channels count as unchanged.
    EXPECT_FALSE(c.Model.AnyChannelChanged());
    EXPECT_EQ(c.Model.WireLabels[0], "Pumpe");
    EXPECT_EQ(c.Model.Identity.ModelText, "KE-20");
    EXPECT_EQ(c.View.edModulCustomID, "Halle 2");
    EXPECT_EQ(c.Model.Description, ""); // plant.txt is missing

    // Save as now proposes the loaded name.
    files.mnCfgSaveAsClick();
    EXPECT_EQ(dialogs.requests.back().FileName, "plant.cfg");

    Identify();
    // Committing the baseline makes the next load compare with it: channel 5 differs and is
    // marked, while channel 2 equals the baseline and is not.
    c.EditModel().CommitBaseline();
    rec.Channels[5].Func() = cfRemote;
    rec.Channels[1].Extra() = 200; // no interval of the list: the list stays
    fs.files["/d/plant.cfg"] = EncodeConfigFile(rec);
    fs.files["/d/plant.txt"] = "Beschreibung\r\n";
    files.LoadConfigFile("/d/plant.cfg");
    EXPECT_TRUE(c.Model.ChannelChanged(5));
    EXPECT_FALSE(c.Model.ChannelChanged(2));
    EXPECT_EQ(c.View.lbAMIntervallIndex, 5);
    EXPECT_EQ(c.View.Panels[5].lblChanged, "Einstellungen veraendert");
    EXPECT_EQ(c.Model.Description, "Beschreibung");
}

// A file of any other length leaves the file on disk untouched and resets the channels to the
// default block. It also clears the model text and leaves the wire labels alone, yet the file name
// is still taken as the current config name.
TEST_F(ConfigFiles, LoadOfAnotherLengthGivesDefaultsAndLeavesTheFile) {
    c.EditModel().WireLabels[3] = "kept";
    c.EditModel().Channels[1].Func() = cfDirect;
    const Bytes odd(1000, 'z');
    fs.files["/d/odd.cfg"] = odd;
    files.LoadConfigFile("/d/odd.cfg");
    EXPECT_EQ(fs.files["/d/odd.cfg"], odd);
    EXPECT_EQ(fs.WritesTo("/d/odd.cfg"), 0);
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
    EXPECT_EQ(c.Model.WireLabels[3], "kept");
    EXPECT_EQ(c.Model.Identity.ModelText, "");
    EXPECT_EQ(c.CurrentConfigName, "odd.cfg");
}

// New resets the config name, the channels, the label grid and the description. The model's wire
// labels and the module identity stay as they were.
TEST_F(ConfigFiles, NewResetsTheEditorButNotTheModuleIdentity) {
    Identify();
    c.SetCurrentConfigName("plant.cfg");
    c.EditModel().Channels[3].Func() = cfDirect;
    c.View.sgWireLabel[4] = "x";
    c.EditModel().Description = "text";
    c.EditModel().WireLabels[4] = "user";
    files.mnCfgNewClick();
    EXPECT_EQ(c.CurrentConfigName, "");
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
    EXPECT_EQ(c.View.sgWireLabel, c.DefaultWireLabels);
    EXPECT_EQ(c.Model.Description, "");
    EXPECT_EQ(c.Model.WireLabels[4], "user");
    EXPECT_EQ(c.Model.Identity.ModuleName, "Tor");
}

// The per-module file is read by prefix, so trailing bytes are allowed. Its labels reach the model
// as single-byte text, the view as UTF-8 and the grid, but its channels are not taken.
TEST_F(ConfigFiles, ModuleSideFilesBringBackLabelsAndDescription) {
    Identify();
    TConfigFileRec rec = SampleRec();
    fs.files[PerModule()] = EncodeConfigFile(rec) + "extra";
    fs.files[kDir + "/00001A2B3C4D.txt"] = "Halle\r\n";
    files.LoadModuleSideFiles();
    EXPECT_EQ(c.Model.WireLabels[35], "Ventil \xe4");
    EXPECT_EQ(c.View.lblWire[35], "Ventil \xc3\xa4");
    EXPECT_EQ(c.View.sgWireLabel[0], "Pumpe");
    EXPECT_EQ(c.Model.Description, "Halle");
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock()); // the module's, not the file's

    // A short file is ignored; its description still counts; without one the
    // description stays.
    fs.files[PerModule()] = "short";
    fs.files.erase(kDir + "/00001A2B3C4D.txt");
    c.View.sgWireLabel[0] = "typed";
    // A file shorter than one record leaves the grid as typed, and a missing .txt leaves the
    // description; neither case raises a report.
    files.LoadModuleSideFiles();
    EXPECT_EQ(c.View.sgWireLabel[0], "typed");
    EXPECT_EQ(c.Model.Description, "Halle");
    EXPECT_TRUE(reports.empty());
}

// When the record write fails, the old content stays and the description is not written. One
// report names WriteFailed, the path and a non-empty reason.
TEST_F(ConfigFiles, AFailedSaveKeepsTheOldFileAndReportsIt) {
    Identify();
    fs.files[PerModule()] = "old";
    fs.failWritesTo.insert(PerModule());
    files.mnCfgSaveClick();
    EXPECT_EQ(fs.files[PerModule()], "old");
    EXPECT_EQ(fs.files.count(kDir + "/00001A2B3C4D.txt"), 0u);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].Failures.size(), 1u);
    EXPECT_EQ(reports[0].Failures[0].Kind, TStoreOutcomeKind::WriteFailed);
    EXPECT_EQ(reports[0].Failures[0].Path, PerModule());
    EXPECT_FALSE(reports[0].Failures[0].Reason.empty());
}

// Characters with no Windows-1252 form are written as '?', and every lossy field of one save is
// listed in a single report.
TEST_F(ConfigFiles, CharactersWithoutASingleByteFormAreReportedOncePerSave) {
    Identify();
    c.View.sgWireLabel[4] = "Pumpe \xe2\x88\x9e"; // infinity sign
    c.EditModel().Description = "\xe2\x9c\x93";   // check mark
    c.View.sgWireLabel[5] = "\xc3\xa4";           // a-umlaut: fine
    files.mnCfgSaveClick();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].LossyFields,
              (std::vector<std::string>{"Beschriftung O0", "Beschreibung"}));
    const auto rec = DecodeConfigFile(fs.files[PerModule()]);
    EXPECT_EQ(rec->Labels[4], "Pumpe ?");
    EXPECT_EQ(rec->Labels[5], "\xe4");
}

// A read failure changes neither the editor nor the config name and raises one ReadFailed report.
TEST_F(ConfigFiles, UnreadableFileAbortsTheLoad) {
    fs.files["/d/a.cfg"] = EncodeConfigFile(SampleRec());
    fs.unreadable.insert("/d/a.cfg");
    c.EditModel().Channels[1].Func() = cfDirect;
    files.LoadConfigFile("/d/a.cfg");
    EXPECT_EQ(c.Model.Channels[1].Func(), cfDirect);
    EXPECT_EQ(c.CurrentConfigName, "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Failures[0].Kind, TStoreOutcomeKind::ReadFailed);
}
