// Where help files and data sheets are looked for, and the data-sheet name
// of a model in each language.
#include <gtest/gtest.h>

#include "help/help_files.h"
#include "support/memory_fs.h"

using namespace klv;

TEST(HelpFiles, TheFirstFolderHoldingTheFileWins) {
    test::MemoryFileSystem fs;
    fs.files["/exe/klvset_de.chm"] = "x";
    fs.files["/usr/share/klvset/klvset_de.chm"] = "x";
    fs.files["/work/klvset_en.chm"] = "x";
    const std::vector<std::string> folders{"/work", "", "/exe", "/usr/share/klvset"};

    EXPECT_EQ(FindInFolders(fs, folders, "klvset_de.chm"), "/exe/klvset_de.chm");
    EXPECT_EQ(FindInFolders(fs, folders, "klvset_en.chm"), "/work/klvset_en.chm");
    EXPECT_EQ(FindInFolders(fs, {"/usr/share/klvset/"}, "klvset_de.chm"),
              "/usr/share/klvset/klvset_de.chm");
    EXPECT_EQ(FindInFolders(fs, folders, "klvset_fr.chm"), std::nullopt);
    EXPECT_EQ(FindInFolders(fs, {}, "klvset_de.chm"), std::nullopt);
    // An empty folder name is no folder: not the root, not the working one.
    fs.files["/klvset_fr.chm"] = "x";
    fs.files["klvset_fr.chm"] = "x";
    EXPECT_EQ(FindInFolders(fs, {""}, "klvset_fr.chm"), std::nullopt);
}

TEST(HelpFiles, DataSheetPathOfAModelCodeInBothLanguages) {
    EXPECT_EQ(DataSheetPath("/p/doc", "KS-20R", ".pdf"), "/p/doc/ks20r_td.pdf");
    EXPECT_EQ(DataSheetPath("/p/doc", "KS-20R", "_en.pdf"), "/p/doc/ks20r_td_en.pdf");
    EXPECT_EQ(DataSheetPath("/p/doc/", "KE-20L", ".pdf"), "/p/doc/ke20l_td.pdf");
    // Exact model codes only.
    for (const char* code : {"", "ks-20r", "KS-20", "KS-20R ", "KX-20R"})
        EXPECT_EQ(DataSheetPath("/p/doc", code, ".pdf"), std::nullopt) << code;
}

TEST(HelpFiles, AMissingDataSheetIsTakenFromTheShippedCopyElseNamedAsLookedFor) {
    test::MemoryFileSystem fs;
    const std::vector<std::string> shipped{"/exe", "/usr/share/klvset"};
    fs.files["/usr/share/klvset/doc/ks20r_td.pdf"] = "%PDF";
    EXPECT_EQ(ResolveDataSheet(fs, "/data/doc/ks20r_td.pdf", shipped),
              "/usr/share/klvset/doc/ks20r_td.pdf");
    fs.files["/exe/doc/ks20r_td.pdf"] = "%PDF";
    EXPECT_EQ(ResolveDataSheet(fs, "/data/doc/ks20r_td.pdf", shipped), "/exe/doc/ks20r_td.pdf");
    // The one in DocDir comes first.
    fs.files["/data/doc/ks20r_td.pdf"] = "%PDF";
    EXPECT_EQ(ResolveDataSheet(fs, "/data/doc/ks20r_td.pdf", shipped), "/data/doc/ks20r_td.pdf");
    // Found nowhere: the path in DocDir, which the viewer names.
    EXPECT_EQ(ResolveDataSheet(fs, "/data/doc/ks20r_td_en.pdf", shipped),
              "/data/doc/ks20r_td_en.pdf");
}
