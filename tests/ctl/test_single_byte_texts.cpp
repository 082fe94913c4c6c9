// A module name travels as single-byte text between the window, the module,
// the configuration file, the report and klvctl's JSON. Every one of them
// must use the same code page, Windows-1252, so that the characters of bytes
// 0x80..0x9F (the euro sign, quotes, dashes) come back as they went out.
#include <gtest/gtest.h>

#include <algorithm>

#include "ctl/json_writer.h"
#include "ctl/module_words.h"
#include "ctl/no_file_dialogs.h"
#include "files/config_files.h"
#include "link/virtual_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "report/report_layout.h"
#include "report/report_pages.h"
#include "support/memory_fs.h"
#include "support/recording_canvas.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

class LostRecorder final : public IDisplayHooks {
  public:
    std::vector<std::string> fields;
    void LostCharacters(TConfigurator&, const std::vector<std::string>& f) override {
        fields.insert(fields.end(), f.begin(), f.end());
    }
};

bool Drew(const test::RecordingCanvas& canvas, const std::string& text) {
    return std::any_of(canvas.ops.begin(), canvas.ops.end(),
                       [&](const test::CanvasOp& op) { return op.text == text; });
}

} // namespace

TEST(SingleByteTexts, ModuleNameRoundTripsThroughWireFileReportAndJson) {
    const struct {
        const char* typed; // in the name field, UTF-8
        const char* bytes; // on the wire and on disk
        const char* back;  // what comes back into the name field
    } cases[] = {
        {"Preis 5\xE2\x82\xAC", "Preis 5\x80", "Preis 5\xE2\x82\xAC"},
        // 0x82..0x8C and 0x8E: low quotes, dagger, per mille, S and Z caron
        {"\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0"
         "\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD",
         "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
         "\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0"
         "\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD"},
        // 0x91..0x9F without the unassigned 0x9D: quotes, dashes, trade mark, Y diaeresis
        {"\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"
         "\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8",
         "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
         "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"
         "\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        // Omega has no Windows-1252 form: it goes out as '?', and the user is told.
        {"\xCE\xA9-Ventil", "?-Ventil", "?-Ventil"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        const std::string bytes = k.bytes;
        const bool lossy = std::string(k.typed) != k.back;

        // The window writes the name ("n", the bytes, CR) and reads it back.
        LostRecorder hooks;
        test::RecordingTransport wire;
        VirtualClock clock;
        TWaits waits{clock};
        TConfigurator out;
        out.SetHooks(hooks);
        out.SetTransport(wire);
        out.EditLink().LinkKind = lkSerial;
        out.EditFlags().LinkOpen = out.EditFlags().ModuleIdentified = true;
        out.View.edModulCustomID = k.typed;
        WriteName(out, waits, out.View.edModulCustomID);
        EXPECT_EQ(wire.Joined(), "n" + bytes + "\rN\r");
        EXPECT_EQ(hooks.fields,
                  lossy ? std::vector<std::string>{"Modul-Name"} : std::vector<std::string>{});

        // The module's N reply brings the same bytes back into the field.
        TConfigurator in;
        DispatchReply(in, "N" + bytes);
        EXPECT_EQ(in.Model.Identity.ModuleName, bytes);
        EXPECT_EQ(in.View.edModulCustomID, k.back);

        // klvctl read --json shows the characters, not their bytes.
        ctl::TJsonWriter json;
        json.BeginObject();
        ctl::ModuleJson(json, "COM3", in.Model);
        json.EndObject();
        EXPECT_NE(json.Text().find("\"name\":" + ctl::JsonQuote(k.back)), std::string::npos)
            << json.Text();

        // "Speichern" stores the bytes; "Laden" brings the characters back.
        test::MemoryFileSystem fs;
        ctl::TNoFileDialogs dialogs;
        in.EditFlags().ModuleIdentified = true;
        TConfigFiles save(in, fs, dialogs, [] { return std::string("cfg"); });
        std::vector<TFileReport> reports;
        save.OnReport = [&](const TFileReport& r) { reports.push_back(r); };
        save.mnCfgSaveClick();
        EXPECT_TRUE(reports.empty());
        const std::string path = PerModuleFilePath("cfg", in.Model.Identity);
        ASSERT_EQ(fs.files.count(path), 1u);
        EXPECT_NE(fs.files[path].find(bytes), std::string::npos);

        TConfigurator loaded;
        TConfigFiles load(loaded, fs, dialogs, [] { return std::string("cfg"); });
        load.LoadConfigFile(path);
        EXPECT_EQ(loaded.Model.Identity.ModuleName, bytes);
        EXPECT_EQ(loaded.View.edModulCustomID, k.back);

        // The report prints the name field's characters.
        test::RecordingCanvas canvas;
        DrawReportPage(canvas, MakeReportLayout(), CollectReportInput(loaded, {}),
                       IdentityTranslator(), 1);
        EXPECT_TRUE(Drew(canvas, k.back));
    }
}
