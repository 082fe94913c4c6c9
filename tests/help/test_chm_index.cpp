// The index tables of a compiled help file, read from their bytes: what a
// compiler writes, and damaged tables that must give less, never a read
// outside the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "help/chm_index.h"

using namespace klv;

namespace {

// Writes v as four bytes, least significant first: 16 becomes the bytes 0x10, 0, 0, 0.
std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Two bytes, low byte first, in the same order as U32.
std::string U16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Builds one entry of the system table: its code, then a length that counts the closing NUL, then
// the text and that NUL. For "start.html" (10 characters) the length field is 11.
std::string Entry(std::uint16_t code, const std::string& text) {
    return U16(code) + U16(static_cast<std::uint16_t>(text.size() + 1)) + text + '\0';
}

} // namespace

TEST(ChmIndex, ContextNumbersMapToTheirTopics) {
    // As chmcmd writes it: the size, then (context, offset into #STRINGS).
    const std::string strings = std::string("\0/b/start.html\0/b/menu_file.html\0", 33);
    // The first value is the byte count of the pairs that follow: 16 means two pairs of 8 bytes.
    // The strings table starts with a NUL at offset 0. "/b/start.html" runs from offset 1 to its
    // NUL at 14, so the next string starts at 15. The explicit length 33 keeps the embedded NULs,
    // which a plain C-string construction would stop at.
    const std::string ivb = U32(16) + U32(1200) + U32(1) + U32(1400) + U32(15);
    const auto map = ParseContextMap(ivb, strings);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(1200), "/b/start.html");
    EXPECT_EQ(map.at(1400), "/b/menu_file.html");
}

TEST(ChmIndex, DamagedContextTablesGiveOnlyWhatIsWhole) {
    const std::string strings = std::string("\0a.html\0", 8);
    struct Case {
        const char* what;
        std::string ivb;
        std::size_t expected;
    };
    // The expected counts show that the size field never lets a read go past the data. A size of
    // 800 still yields the one whole pair present, and a trailing half pair is dropped. Offset
    // 9999 lies outside the 8-byte strings table and gives no entry. Offset 0 points at the
    // leading NUL, so its empty topic gives none.
    const Case cases[] = {
        {"empty", "", 0},
        {"short size", "\x08\x00", 0},
        {"size beyond the data", U32(800) + U32(1200) + U32(1), 1},
        {"half a pair", U32(12) + U32(1200) + U32(1) + U32(1400), 1},
        {"offset outside the strings", U32(16) + U32(1200) + U32(1) + U32(1400) + U32(9999), 1},
        {"offset on an empty string", U32(8) + U32(1200) + U32(0), 0},
        {"same context twice: the first", U32(16) + U32(1200) + U32(1) + U32(1200) + U32(0), 1},
    };
    // "a.html" at offset 1 is the only non-empty string. Any entry that survives must therefore
    // map to it.
    for (const Case& c : cases) {
        const auto map = ParseContextMap(c.ivb, strings);
        EXPECT_EQ(map.size(), c.expected) << c.what;
        if (!map.empty()) {
            EXPECT_EQ(map.begin()->second, "a.html") << c.what;
        }
    }
}

TEST(ChmIndex, SystemTableGivesContentsDefaultTopicAndTitle) {
    // After a leading 32-bit value come the entries. Code 9 feeds none of the three fields
    // checked, while codes 0, 2 and 3 give the contents file, default topic and title.
    const std::string system = U32(3) + Entry(9, "HHA Version 4.74") + Entry(2, "start.html") +
                               Entry(3, "KLV Konfigurator - Hilfe") + Entry(0, "klvset.hhc");
    const TChmSystem s = ParseChmSystem(system);
    EXPECT_EQ(s.ContentsFile, "klvset.hhc");
    EXPECT_EQ(s.DefaultTopic, "start.html");
    EXPECT_EQ(s.Title, "KLV Konfigurator - Hilfe");

    // An entry longer than the data ends the table; what came before stays.
    const std::string cut = U32(3) + Entry(2, "start.html") + U16(0) + U16(200) + "klv";
    const TChmSystem c = ParseChmSystem(cut);
    EXPECT_EQ(c.DefaultTopic, "start.html");
    EXPECT_EQ(c.ContentsFile, "");
    EXPECT_EQ(ParseChmSystem("").Title, "");
}

TEST(ChmIndex, SitemapGivesTopicsWithTheirNesting) {
    // The input mixes upper- and lower-case tags and double, single and missing quotes. It also
    // has a site-properties object that is not a topic and a backslash path with a fragment.
    const std::string hhc = R"(<html><body>
<OBJECT type="text/site properties"><param name="Window Styles" value="0x800025"></OBJECT>
<UL>
<LI><OBJECT type="text/sitemap"><param name="Name" value="Start"><param name="Local" value="start.html"></OBJECT>
<LI><object type="text/sitemap"><param name="Name" value="Men&uuml;s &amp; more"></object>
<UL>
  <LI><object type="text/sitemap"><param name="Local" value="menu_file.html"><param name="Name" value='File'></object>
  <LI><object type=text/sitemap><param name=Name value=Link><param name=Local value=sub\menu_link.html#top></object>
</UL>
<LI><object type="text/sitemap"><param name="Name" value="Tabs"><param name="Local" value="tab.html">
</UL></body></html>)";
    const auto topics = ParseSitemap(hhc);
    ASSERT_EQ(topics.size(), 4u); // the last object is never closed
    EXPECT_EQ(topics[0].Name, "Start");
    EXPECT_EQ(topics[0].Local, "start.html");
    // Level counts the enclosing lists beyond the first: topics in the outer UL are 0 and those in
    // the nested UL are 1.
    EXPECT_EQ(topics[0].Level, 0);
    EXPECT_EQ(topics[1].Name, "Men\u00fcs & more");
    EXPECT_EQ(topics[1].Local, "");
    EXPECT_EQ(topics[2].Name, "File");
    EXPECT_EQ(topics[2].Level, 1);
    EXPECT_EQ(topics[3].Name, "Link");
    // The backslash becomes a slash, the fragment is dropped and a leading slash is added.
    EXPECT_EQ(ChmObjectPath(topics[3].Local), "/sub/menu_link.html");
    EXPECT_TRUE(ParseSitemap("<ul><li><object type=\"text/sitemap\"><param name=").empty());
    // Entities in names: German letters, numeric ones; unknown or broken ones stay text.
    const auto named = ParseSitemap(
        R"(<object type="text/sitemap"><param name="Name" value="&Uuml;ber &#223;&#x2013;&bogus; &#99999999; &"></object>)");
    ASSERT_EQ(named.size(), 1u);
    // &#223; and &#x2013; become their characters. The unknown name, the number above the largest
    // code point and the bare & are kept as written.
    EXPECT_EQ(named[0].Name, "\u00dcber \u00df\u2013&bogus; &#99999999; &");
}

// A canonical path always starts with one slash and uses forward slashes. It drops a leading "./"
// and anything from '#' on, and an empty path becomes the root "/".
TEST(ChmIndex, ObjectPathsAreCanonical) {
    EXPECT_EQ(ChmObjectPath("start.html"), "/start.html");
    EXPECT_EQ(ChmObjectPath("/start.html#x"), "/start.html");
    EXPECT_EQ(ChmObjectPath("./img\\a.png"), "/img/a.png");
    EXPECT_EQ(ChmObjectPath(""), "/");
}
