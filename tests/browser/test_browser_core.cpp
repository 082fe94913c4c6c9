// The plug-in's plain parts: system strings and VARIANTs (run under
// AddressSanitizer in the sanitizer build, which turns a leak or a double free
// into a failure), the registry file, the registration entries and the
// remembered paths.
#include <gtest/gtest.h>

#include "browser/activation.h"
#include "browser/com_util.h"
#include "browser/device_record.h"
#include "browser/remembered_paths.h"
#include "browser/type_library.h"
#include "browser/vex_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace rt417;
namespace fs = std::filesystem;

namespace {

// Reads the file in binary mode so every byte, newlines included, comes back unchanged for a
// byte-for-byte comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line reads or parses it.
void WriteFile(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Gives each test its own directory, named by process id and test name so concurrent runs and
// separate tests do not share a registry file, and points kRegistryEnv at a registry file inside
// it.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("rt417core-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever a process with the same id left under the same test name, so each test
        // starts from an empty directory.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The registry file itself is not created here: tests start with no file, which the
        // remembered-paths test relies on.
        m_registry = m_dir / "registry.reg";
        ::setenv(kRegistryEnv, m_registry.c_str(), 1);
    }
    // The variable is unset before the directory goes, so nothing later in the process reads a
    // registry path that no longer exists.
    void TearDown() override {
        ::unsetenv(kRegistryEnv);
        fs::remove_all(m_dir);
    }
    fs::path m_dir, m_registry;
};

} // namespace

TEST(SystemString, CarriesItsLengthAndAnyText) {
    for (const std::string text :
         {"", "COM3", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9D\x84\x9E"}) {
        // Each text is converted to a system string and back, and the round trip must give the
        // same bytes, for the empty text and the escaped non-ASCII one alike.
        BSTR s = AllocBstr(text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(TextOf(s), text);
        // Each OLECHAR takes two bytes, so a string of 4 characters reports a byte length of 8.
        EXPECT_EQ(SysStringByteLen(s), SysStringLen(s) * 2);
        // A terminating zero sits one unit past the counted length, even though the length is what
        // ends the text.
        EXPECT_EQ(s[SysStringLen(s)], 0) << "terminated";
        SysFreeString(s);
    }
    // The length, not a zero, ends the text.
    const OLECHAR withZero[] = {u'A', 0, u'B'};
    // All three units are copied, the embedded zero among them.
    BSTR z = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(z), 3u);
    // z is not freed anywhere else in the test, so TakeText is the call that consumes it.
    EXPECT_EQ(TakeText(z), std::string("A\0B", 3));
    // A null string is an empty text and may be freed.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(TextOf(nullptr), "");
    SysFreeString(nullptr);
}

TEST(Variant, CopiesAreIndependentAndClearFreesOnce) {
    struct Case {
        const char* name;
        void (*fill)(VARIANT&);
    };
    // One case per VARIANT kind the copy handles: nothing, an integer, an owned string and an
    // error code.
    const Case cases[] = {
        {"empty", [](VARIANT&) {}},
        {"int", [](VARIANT& v) { TVariant::SetInt(v, -7); }},
        {"text", [](VARIANT& v) { TVariant::SetText(v, "00-50-C2-AA-BB-CC"); }},
        {"error", [](VARIANT& v) { v.vt = VT_ERROR, v.scode = E_OUTOFMEMORY; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT src;
        VariantInit(&src);
        c.fill(src);
        VARIANT dst;
        VariantInit(&dst);
        TVariant::SetText(dst, "held before"); // must be freed by the copy
        ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
        EXPECT_EQ(dst.vt, src.vt);
        // A string must be deep-copied: equal text at a different address.
        if (src.vt == VT_BSTR) {
            EXPECT_NE(dst.bstrVal, src.bstrVal) << "a copy owns its own string";
            EXPECT_EQ(TextOf(dst.bstrVal), TextOf(src.bstrVal));
        } else if (src.vt != VT_EMPTY) {
            // For the integer and error cases lVal is read through the VARIANT's union, which
            // covers the 32-bit payload of both.
            EXPECT_EQ(dst.lVal, src.lVal);
        }
        // Clearing the source first proves that the destination's string does not depend on it.
        VariantClear(&src);
        if (dst.vt == VT_BSTR) {
            EXPECT_EQ(TextOf(dst.bstrVal), "00-50-C2-AA-BB-CC") << "survives the source";
        }
        // The self-copy must not release the string before copying from it.
        EXPECT_EQ(VariantCopy(&dst, &dst), S_OK) << "a copy onto itself keeps the value";
        VariantClear(&dst);
        // Clearing leaves the type at VT_EMPTY, which is what makes the following clear a no-op.
        EXPECT_EQ(dst.vt, VT_EMPTY);
        VariantClear(&dst); // a second clear of an empty VARIANT frees nothing
    }
    VARIANT odd, dst;
    VariantInit(&odd);
    VariantInit(&dst);
    odd.vt = 0x4008; // a reference kind the ABI does not carry
    TVariant::SetText(dst, "x");
    // The failed copy still clears the destination: its "x" is released and its type is VT_EMPTY,
    // so no stale string is left behind.
    EXPECT_EQ(VariantCopy(&dst, &odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(dst.vt, VT_EMPTY);
}

TEST(Guid, TextRoundTrip) {
    // The text form is uppercase with braces, and parsing accepts lowercase hex.
    EXPECT_EQ(GuidText(CLSID_Rt417BrowseDlg), "{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}");
    EXPECT_EQ(ParseGuid("{44679e5d-abe5-49ab-9f98-de0fe160ebdf}"), CLSID_Rt417BrowseDlg);
    // Rejected: an empty text, a GUID without braces, a non-hex digit, and a wrong separator.
    for (const char* bad :
         {"", "44679E5D-ABE5-49AB-9F98-DE0FE160EBDF", "{44679E5D-ABE5-49AB-9F98-DE0FE160EBDG}",
          "{44679E5D+ABE5-49AB-9F98-DE0FE160EBDF}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(RegistryStore, KeepsEveryTextAndComparesNamesWithoutCase) {
    TRegistryStore store;
    // The value mixes quotes, backslashes, a newline, a tab and an embedded zero, characters a
    // text file format has to escape or carry.
    static constexpr char kOdd[] = "a \"quoted\" C:\\path\nline\t\0end";
    // sizeof counts the literal's terminating zero; subtracting one drops only that and keeps the
    // inner zero.
    const std::string odd(kOdd, sizeof kOdd - 1); // the zero inside included
    store.SetValue("HKEY_CURRENT_USER\\Software\\Vexo", "Odd", odd);
    // An empty value name stores the key's default value, which the one-argument Value reads back
    // below.
    store.SetValue("HKEY_CLASSES_ROOT\\Rt417ui.BrowseDlg", "", "Rt417BrowseDlg Class");
    // A key with no values must still survive serialization.
    store.CreateKey("HKEY_CLASSES_ROOT\\CLSID\\{X}\\Programmable");
    TRegistryStore back;
    ASSERT_EQ(back.Parse(store.Serialize()), TRegistryOutcome::Ok);
    // Both the key path and the value name are looked up in a different case from the one they
    // were written in.
    EXPECT_EQ(back.Value("hkey_current_user\\software\\VEXO", "odd"), odd);
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\rt417ui.browsedlg"), "Rt417BrowseDlg Class");
    EXPECT_TRUE(back.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{x}\\programmable"));
    // Serializing the parsed store gives the same text, so reading and rewriting an unchanged file
    // does not alter it.
    EXPECT_EQ(back.Serialize(), store.Serialize());
}

TEST(RegistryStore, RefusesMalformedFilesAndNeverOverwritesThem) {
    // Each text breaks one rule: a value before any key, an unclosed key bracket, an unterminated
    // string, an unknown escape, a missing equals sign, an empty key name, text after a value, a
    // leading backslash and an empty path component.
    for (const char* bad :
         {"@=\"value before a key\"\n", "[HKEY_CLASSES_ROOT\\A\n", "[A]\n@=\"unterminated\n",
          "[A]\n\"n\"=\"bad \\q escape\"\n", "[A]\n\"n\" \"no equals\"\n", "[]\n",
          "[A]\n@=\"x\" trailing\n", "[\\A]\n", "[A\\\\B]\n"}) {
        TRegistryStore store;
        EXPECT_EQ(store.Parse(bad), TRegistryOutcome::Malformed) << bad;
    }
    const fs::path file = fs::temp_directory_path() / ("rt417-bad-" + std::to_string(::getpid()));
    WriteFile(file, "[A]\n@=\"unterminated\n");
    bool called = false;
    // ModifyRegistry parses before it calls the callback; on a malformed file it returns Malformed
    // without calling it and without writing the file.
    EXPECT_EQ(ModifyRegistry(file,
                             [&](TRegistryStore& s) {
                                 called = true;
                                 s.SetValue("B", "", "x");
                                 return true;
                             }),
              TRegistryOutcome::Malformed);
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadFile(file), "[A]\n@=\"unterminated\n");
    fs::remove(file);
    // The lock file that ModifyRegistry may have created next to the registry file is removed as
    // well.
    fs::remove(file.string() + ".lock");
}

TEST(Registration, TwiceLeavesOneClassKeyAndRemovalKeepsTheRoot) {
    const TClassEntry cls = Rt417BrowseDlgClass();
    const std::string root = "HKEY_CLASSES_ROOT";
    const std::string key = root + "\\CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}";
    TRegistryStore store;
    // An unrelated class is registered first, so the counts of 2 and then 1 below prove that only
    // this class's key is touched.
    store.SetValue(root + "\\CLSID\\{00000000-1111-2222-3333-444444444444}", "", "other class");
    WriteClassEntries(store, cls, "/old/librt417ui.so");
    // A subkey the writer does not produce, which the second write has to remove.
    store.SetValue(key + "\\Stale", "", "left by an older version");
    WriteClassEntries(store, cls, "/lib/librt417ui.so");

    // Two subkeys, not three: writing again replaced this class's key instead of adding another.
    EXPECT_EQ(store.SubKeys(root + "\\CLSID").size(), 2u);
    EXPECT_FALSE(store.KeyExists(key + "\\Stale")) << "the CLSID key is replaced whole";
    // Default values relative to HKEY_CLASSES_ROOT; the InprocServer32 path is the one from the
    // second write.
    const std::pair<std::string, std::string> expected[] = {
        {"Rt417ui.BrowseDlg.1", "Rt417BrowseDlg Class"},
        {"Rt417ui.BrowseDlg.1\\CLSID", "{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}"},
        {"Rt417ui.BrowseDlg", "Rt417BrowseDlg Class"},
        {"Rt417ui.BrowseDlg\\CLSID", "{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}"},
        {"Rt417ui.BrowseDlg\\CurVer", "Rt417ui.BrowseDlg.1"},
        {"CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}", "Rt417BrowseDlg Class"},
        {"CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}\\ProgID", "Rt417ui.BrowseDlg.1"},
        {"CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}\\VersionIndependentProgID",
         "Rt417ui.BrowseDlg"},
        {"CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}\\InprocServer32", "/lib/librt417ui.so"},
        {"CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}\\TypeLib",
         "{1AA4122A-0EB2-4F64-AAF3-F8D7816CAD31}"},
    };
    for (const auto& [k, v] : expected)
        EXPECT_EQ(store.Value(root + "\\" + k), v) << k;
    // The threading model is a named value stored beside the library path's default value.
    EXPECT_EQ(store.Value(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(store.KeyExists(key + "\\Programmable"));

    // Removal deletes both ProgID keys and the CLSID key, but leaves the CLSID root and the other
    // class.
    RemoveClassEntries(store, cls);
    EXPECT_TRUE(store.KeyExists(root + "\\CLSID"));
    EXPECT_EQ(store.SubKeys(root + "\\CLSID").size(), 1u) << "other classes stay";
    for (const char* gone : {"Rt417ui.BrowseDlg.1", "Rt417ui.BrowseDlg"})
        EXPECT_FALSE(store.KeyExists(root + "\\" + gone));
    EXPECT_FALSE(store.KeyExists(key));
}

TEST_F(TempDir, RememberedPathsRoundTrip) {
    // Before anything is saved the file does not exist, and loading yields empty paths instead of
    // failing.
    EXPECT_EQ(LoadRememberedPaths(m_registry).FirmwarePath, "") << "no file: empty paths";
    // The paths contain a space and non-ASCII bytes, and both must come back unchanged.
    SaveRememberedPaths(m_registry, {"/data/fw/rt417 v2.bin", "/data/app/\xC3\xBC.vpc"});
    const TRememberedPaths back = LoadRememberedPaths(m_registry);
    EXPECT_EQ(back.FirmwarePath, "/data/fw/rt417 v2.bin");
    EXPECT_EQ(back.ApplicationPath, "/data/app/\xC3\xBC.vpc");
}

TEST(RememberedPaths, StoredZeroAndBufferLimit) {
    struct Case {
        std::string stored;
        std::string read;
    };
    // A value of kMaxPathChars - 1 characters leaves one place for the terminating zero and is
    // read whole; one character more and the path reads as empty.
    const std::string longest(kMaxPathChars - 1, 'p');
    const Case cases[] = {
        {"/fw/a.bin", "/fw/a.bin"},
        {std::string("/fw/a.bin\0", 10), "/fw/a.bin"}, // written with its terminating zero
        {"", ""},
        {longest, longest},
        {longest + "p", ""}, // does not fit the buffer: not taken
    };
    for (const auto& c : cases) {
        TRegistryStore store;
        // Only the firmware path is stored, and it goes straight into a store, so
        // ReadRememberedPaths is checked without a file.
        store.SetValue(kRememberedPathsKey, kFirmwarePathValue, c.stored);
        EXPECT_EQ(ReadRememberedPaths(store).FirmwarePath, c.read) << c.stored.size();
    }
}

TEST_F(TempDir, ActivationNamesWhatIsMissing) {
    // p starts non-null so the test can see that a failed creation sets the out pointer to null.
    void* p = reinterpret_cast<void*>(1);
    // No registry file exists yet, so the ProgID is unknown.
    EXPECT_EQ(CreateByProgId("Rt417ui.BrowseDlg", IID_IUnknown, &p), CO_E_CLASSSTRING);
    EXPECT_EQ(p, nullptr);
    // The class is registered in the file that kRegistryEnv points at, with a library path that
    // cannot be loaded.
    ModifyRegistry(m_registry, [](TRegistryStore& s) {
        WriteClassEntries(s, Rt417BrowseDlgClass(), "/nonexistent/librt417ui.so");
        return true;
    });
    // The ProgID now resolves, even in lowercase, so the lookup ignores case and the failure moves
    // on to loading the library.
    EXPECT_EQ(CreateByProgId("rt417ui.browsedlg", IID_IUnknown, &p), CO_E_DLLNOTFOUND);
    // A well-formed CLSID with no registry entry gives the not-registered code instead.
    EXPECT_EQ(CoCreateInstance(GuidOf("{00000000-1111-2222-3333-444444444444}"), nullptr,
                               IID_IUnknown, &p),
              REGDB_E_CLASSNOTREG);
}

// What a user reads when a creation fails: the registry file, the cause and
// the command that registers the library.
TEST_F(TempDir, CreationFailureSaysWhatToDo) {
    // The message must name the file that kRegistryEnv points at, so a user knows which registry
    // was searched.
    const std::string file = m_registry.string();
    std::string text = DescribeCreationFailure("Rt417ui.BrowseDlg", CO_E_CLASSSTRING,
                                               "/usr/lib/rt417/librt417ui.so");
    EXPECT_NE(text.find("Rt417ui.BrowseDlg is not registered"), std::string::npos) << text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("\"rt417host register /usr/lib/rt417/librt417ui.so\""), std::string::npos)
        << text;

    ModifyRegistry(m_registry, [](TRegistryStore& s) {
        WriteClassEntries(s, Rt417BrowseDlgClass(), "/nonexistent/librt417ui.so");
        return true;
    });
    // Without a library argument, the message names the path the registry holds and uses a
    // placeholder library in the register command.
    text = DescribeCreationFailure("Rt417ui.BrowseDlg", CO_E_DLLNOTFOUND);
    EXPECT_NE(text.find("/nonexistent/librt417ui.so, which cannot be loaded"), std::string::npos)
        << text;
    EXPECT_NE(text.find("rt417host register LIBRARY.so"), std::string::npos) << text;
}

TEST(DeviceTexts, EmptyPasswordLeavesTheSeparatorsInPlace) {
    // An empty password still keeps both slashes, so each field stays in its position: "A", the
    // MAC, "/", the password, "/", the IP.
    EXPECT_EQ(ChangeIpCommand("00-50-C2-00-01-01", "", "10.0.0.5"), "A00-50-C2-00-01-01//10.0.0.5");
    EXPECT_EQ(ChangeIpCommand("00-50-C2-00-01-01", "pw", "10.0.0.5"),
              "A00-50-C2-00-01-01/pw/10.0.0.5");
    // With an empty password the login target is "@" followed by the address.
    EXPECT_EQ(LoginTarget("", "127.0.0.21"), "@127.0.0.21");
}

TEST(DeviceTexts, SelectionSummaryByKind) {
    const struct {
        int vexos, servers;
        const char* text;
    } cases[] = {
        {0, 0, "No devices selected"},
        {1, 0, "This is a programmable VexOS Device."},
        {0, 1, "This is a \"fixed firmware\" Device Server. This Device is not programmable."},
        {0, 2, "2 \"fixed firmware\" Device Servers selected"},
        {4, 0, "4 VexOS Devices selected"},
        {2, 1, "3 devices selected (2 VexOS Devices, 1 \"fixed firmware\" Device Servers)"},
    };
    // One device of a kind gets a singular sentence, several of one kind get a count, and a mix
    // gets the total with both counts.
    for (const auto& c : cases)
        EXPECT_EQ(SelectionSummary(c.vexos, c.servers), c.text) << c.vexos << "," << c.servers;
}

TEST(DeviceTexts, KindOrderPutsVexOSFirstThenByStateOrReach) {
    DeviceRecord v2, v5, sDirect, sBcast;
    // Records left at the default kind are ordered by AppState.
    v2.AppState = 2;
    v5.AppState = 5;
    sDirect.DeviceKind = sBcast.DeviceKind = FixedFirmwareServer;
    sDirect.DirectReach = -1; // VARIANT_TRUE: smaller than 0 as a signed number
    // Kind decides first: the record with AppState 5 still sorts before a server.
    EXPECT_LT(CompareByKind(v5, sBcast), 0);
    EXPECT_LT(CompareByKind(v2, v5), 0);
    // Servers are ordered by DirectReach, with -1 before 0.
    EXPECT_LT(CompareByKind(sDirect, sBcast), 0);
    // A record compared with itself gives 0.
    EXPECT_EQ(CompareByKind(v2, v2), 0);
}
