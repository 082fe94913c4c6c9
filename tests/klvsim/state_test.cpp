// The state file: what a module holds must survive a restart of the
// simulator, and a bad file must be refused whole.
#include "tools/klvsim/escape.h"
#include "tools/klvsim/module_engine.h"
#include "tools/klvsim/module_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace klvsim {
namespace {

// Walks every row of klv::ModuleAttrList. Each ModelName must be a built code that SetModelCode
// accepts on a default serial module. Afterwards the module's interface and output kinds must
// equal the row's.
TEST(KlvsimState, TheModelsAUserMayChooseAreTheRowsOfTheModelTable) {
    for (const klv::TModuleAttributes& row : klv::ModuleAttrList()) {
        SCOPED_TRACE(row.ModelName);
        ModuleState s = DefaultSerialModule();
        EXPECT_TRUE(IsBuiltModelCode(row.ModelName));
        ASSERT_TRUE(SetModelCode(s, row.ModelName));
        EXPECT_EQ(s.modelCode(), row.ModelName);
        EXPECT_EQ(s.interfaceKind(), row.InterfaceKind);
        EXPECT_EQ(s.outputKind, row.OutputKind);
    }
    // A variant a k command may form is a model code, but none to choose.
    EXPECT_TRUE(IsModelCode("KE-21L"));
    EXPECT_FALSE(IsBuiltModelCode("KE-21L"));
    EXPECT_FALSE(IsModelCode("KX-20L"));
    EXPECT_FALSE(IsModelCode("KE-20X"));
}

// A hand-written file uses '#' comment lines, a \x00 escape in the name and a CRLF ending on its
// last line, and all of these must be accepted.
TEST(KlvsimState, GoldenFileIsReadIntoTheModule) {
    const char* text = "# a module\n"
                       "model = KU-20R\n"
                       "name = Halle\\x002\n"
                       "channel5 = 08 20 00 01 00 01 00 FF\n"
                       "watchdog_time = 25\n"
                       "watchdog_outputs = 81\n"
                       "watchdog_ping = 1\n"
                       "telegram3 = 41 42 0D\n"
                       "serial = 10 20 30 40 50 60 70 80\n"
                       "mac = 002.000.000.171.205.239\n"
                       "ip = 127.0.0.9\n"
                       "dhcp = 1\n"
                       "interface_version = 2.10a\n"
                       "inputs = A5\r\n";
    ModuleState s = DefaultSerialModule();
    const auto r = ParseState(text, s);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    EXPECT_EQ(s.modelCode(), "KU-20R");
    EXPECT_EQ(s.interfaceKind(), 'U');
    // The literal is split so the 2 is not read into the octal escape. The length 7 keeps the
    // embedded NUL, which a plain char* constructor would stop at.
    EXPECT_EQ(s.name, std::string("Halle\0"
                                  "2",
                                  7));
    EXPECT_EQ(s.channels[5].b,
              (std::array<std::uint8_t, 8>{0x08, 0x20, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF}));
    // watchdog_outputs is read as hex (81 gives 0x81) and watchdog_ping 1 as true.
    EXPECT_EQ(s.watchdog, (klv::TWatchdogSetting{25, 0x81, true}));
    EXPECT_EQ(s.telegrams[3].TelegramCount, 3);
    EXPECT_EQ(s.telegrams[3].TelegramData[2], 0x0D);
    // The file gives the MAC as dotted decimal; 171.205.239 is shown in the menu text as AB-CD-EF.
    EXPECT_EQ(MacMenuText(s.mac), "02-00-00-AB-CD-EF");
    EXPECT_EQ(s.ethernet.Ip, (std::array<int, 4>{127, 0, 0, 9}));
    EXPECT_TRUE(s.ethernet.Dhcp);
    EXPECT_EQ(s.interfaceVersion, "2.10a");
    EXPECT_EQ(s.inputs, 0xA5);
    // firmware is absent from the file, so it keeps DefaultSerialModule's value.
    EXPECT_EQ(s.firmware, "V2.17") << "keys left out keep their value";
}

// Starts from a net module and reads it into a default serial module, so every differing field
// must be written out. The name's backslash, CR and 0xFF test escaping, and the user name's spaces
// test values containing spaces.
TEST(KlvsimState, WrittenStateReadsBackEqual) {
    ModuleState s = DefaultNetModule(4);
    s.name = "a\\b\r\xFF";
    s.channels[7].b = {9, 0xFF, 20, 0, 3, 3, 7, 0xFF};
    s.telegrams[0].TelegramCount = 18;
    s.telegrams[0].TelegramData.fill(0x7F);
    s.variantKey = "ER1";
    s.ethernet.User = "u s e r";
    s.outputs = 0x3C;
    ModuleState back = DefaultSerialModule();
    ASSERT_TRUE(ParseState(FormatState(s), back).ok);
    // Comparing the formatted texts covers every written field at once; name is also checked
    // directly for its raw bytes.
    EXPECT_EQ(FormatState(back), FormatState(s));
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.modelCode(), "KE-20L");
}

// Each malformed text comes with the 1-based number of its bad line, and a blank first line still
// counts. The last four rows fail only because model and variant_key disagree, in either order.
TEST(KlvsimState, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Row {
        const char* text;
        int line;
    } rows[] = {
        {"name = ok\nbogus = 1\n", 2},
        {"channel0 = 00 00 00 01 00 01 00\n", 1},    // 7 bytes
        {"channel8 = 00 00 00 01 00 01 00 00\n", 1}, // no channel 8
        {"\nmac = 02-00-00-AB-CD\n", 2},
        {"model = KX-20L\n", 1},
        {"name = abc\\q\n", 1},
        {"name = 123456789012345678901\n", 1}, // 21 characters
        {"interface_version = 1.0\n", 1},
        {"telegram1 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12\n", 1}, // 19 bytes
        {"ip = 127.0.0.256\n", 1},
        {"watchdog_ping = yes\n", 1},
        {"no equals sign\n", 1},
        {"firmware = 2.17\n", 1}, // the V reply needs its letter
        {"firmware =\n", 1},
        {"name = x\nmodel = KU-21R\n", 2},          // not built, and no key formed it
        {"variant_key = UR1\nmodel = KE-21R\n", 2}, // the key says interface U
        {"model = KU-29R\nvariant_key = AA1\n", 1}, // the key says housing 1
        {"model = KU-21L\nvariant_key = ARX\n", 1},
    };
    for (const auto& row : rows) {
        ModuleState s = DefaultSerialModule();
        // The snapshot is taken before parsing, so any field changed by lines ahead of the bad one
        // shows as a difference.
        const std::string before = FormatState(s);
        const auto r = ParseState(row.text, s);
        EXPECT_FALSE(r.ok) << row.text;
        EXPECT_EQ(r.line, row.line) << row.text;
        EXPECT_EQ(FormatState(s), before)
            << "a refused file leaves the module as it was: " << row.text;
    }
}

// The seven built codes load on their own; other codes load only with a variant_key that forms
// them, given before or after the model line.
TEST(KlvsimState, ModelIsOneOfTheSevenOrFormedByItsVariantKey) {
    struct Row {
        const char* text;
        const char* model; // what the module then reports
    } rows[] = {
        {"model = KE-20L\n", "KE-20L"},
        {"model = KE-20R\n", "KE-20R"},
        {"model = KS-20L\n", "KS-20L"},
        {"model = KS-20R\n", "KS-20R"},
        {"model = KU-20L\n", "KU-20L"},
        {"model = KU-20R\n", "KU-20R"},
        {"model = KS-21R\n", "KS-21R"},
        {"model = KU-21R\nvariant_key = UR1\n", "KU-21R"},
        {"variant_key = AA9\nmodel = KE-29L\n", "KE-29L"},
    };
    for (const auto& row : rows) {
        ModuleState s = DefaultSerialModule();
        const auto r = ParseState(row.text, s);
        EXPECT_TRUE(r.ok) << row.text << r.error;
        EXPECT_EQ(s.modelCode(), row.model);
    }
    ModuleState s = DefaultSerialModule();
    const auto r = ParseState("model = KX-20L\n", s);
    // The refusal lists the seven codes in the table's order.
    EXPECT_NE(r.error.find("KE-20L, KE-20R, KS-20L, KS-20R, KU-20L, KU-20R, KS-21R"),
              std::string::npos)
        << "the message lists the codes: " << r.error;
}

// Each k command must change the state. The file written afterwards is then parsed into a
// different starting module, DefaultNetModule(0), so model and key must come from the file itself.
TEST(KlvsimState, ModuleChangedByTheVariantKeyLoadsBack) {
    // k changes what the module reports; the state file written afterwards
    // must still load when the simulator starts again.
    for (const char* key : {"kUR1", "kAA1", "kEL0", "kAR7"}) {
        ModuleEngine e(DefaultSerialModule());
        e.feedSerial(std::string(key) + "\r", 0);
        ASSERT_TRUE(e.takeStateChanged()) << key;
        ModuleState back = DefaultNetModule(0);
        const auto r = ParseState(FormatState(e.state()), back);
        EXPECT_TRUE(r.ok) << key << ": " << r.line << ": " << r.error;
        EXPECT_EQ(back.modelCode(), e.state().modelCode()) << key;
        EXPECT_EQ(back.variantKey, e.state().variantKey) << key;
    }
}

TEST(KlvsimState, FailedSaveKeepsThePreviousFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("klvsim_state_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "module.ini").string();
    ModuleState s = DefaultSerialModule();
    s.name = "first";
    // The error out-parameter may be nullptr when the message is not wanted.
    ASSERT_TRUE(SaveStateFile(path, s, nullptr));
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::create_directory(path + ".tmp");
    s.name = "second";
    std::string err;
    // The second save must fail and report why, and the file from the first save must still load
    // with name "first".
    EXPECT_FALSE(SaveStateFile(path, s, &err));
    EXPECT_FALSE(err.empty());
    ModuleState back = DefaultSerialModule();
    ASSERT_TRUE(LoadStateFile(path, back).ok);
    EXPECT_EQ(back.name, "first");
    std::filesystem::remove_all(dir);
}

// CR, LF, backslash and non-printable bytes become escapes, while printable bytes such as Q and ~
// stay as they are.
TEST(KlvsimEscape, BinaryTextRoundTripsAndBadEscapesAreRefused) {
    const std::string raw("Q\r\n\\\x00\xEA~", 7);
    EXPECT_EQ(EscapeBytes(raw), "Q\\r\\n\\\\\\x00\\xEA~");
    EXPECT_EQ(UnescapeBytes(EscapeBytes(raw)), raw);
    // Each bad form is refused whole: a lone backslash, \x with no hex digit or one, non-hex
    // digits, and an unknown escape letter.
    for (const char* bad : {"\\", "\\x", "\\x4", "\\xZZ", "\\q"})
        EXPECT_FALSE(UnescapeBytes(bad).has_value()) << bad;
}

} // namespace
} // namespace klvsim
