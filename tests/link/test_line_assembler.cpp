/*
 * Checks TLineAssembler through a small Serial harness that plays the port. BytesArrived takes raw
 * chunks and reports whether a CR came, and LineEvent then hands each finished line to a callback,
 * but only while the link is open and no loader is active. The cases cover lines split across
 * chunks, dropped line feeds, empty lines, long lines taken 256 bytes at a time and the bound on
 * buffered junk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/line_assembler.h"

using namespace klv;

namespace {

struct Serial {
    TLineAssembler a;
    std::vector<std::string> lines;
    bool linkOpen = true;
    bool loaderActive = false;

    // Bytes as the port delivers them; the line event runs when a CR came.
    void Receive(std::string_view chunk) {
        if (a.BytesArrived(chunk))
            Event();
    }
    // Lines are copied into the vector, because the string_view passed to the callback need not
    // outlive the call.
    void Event() {
        a.LineEvent(linkOpen, loaderActive, [&](std::string_view l) { lines.emplace_back(l); });
    }
};

} // namespace

TEST(LineAssembler, LinesAcrossChunksWithLineFeedsDropped) {
    Serial s;
    s.Receive("SA\r\nV1");
    s.Receive(".10\r");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"SA", "V1.10"}));
    EXPECT_TRUE(s.a.PartialLine().empty());
}

TEST(LineAssembler, TwoLinesInOneChunkAndAnEmptyEvent) {
    Serial s;
    s.Receive(">\rD@@\r");
    EXPECT_EQ(s.lines, (std::vector<std::string>{">", "D@@"}));
    // An event with no CR waiting adds no line, so a stray event is harmless.
    s.Event();
    EXPECT_EQ(s.lines.size(), 2u);
}

// A 300-byte line takes two events. The first moves 256 bytes into PartialLine and leaves 44 bytes
// plus the CR buffered (45). The next CR's event completes the whole 300-byte line and then the
// ">" line.
TEST(LineAssembler, LongLineIsTakenIn256ByteSteps) {
    Serial s;
    const std::string longLine(300, 'x');
    s.Receive(longLine + "\r");
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.a.PartialLine().size(), 256u);
    EXPECT_EQ(s.a.Buffered(), 45u); // 44 bytes and the CR wait for the next CR
    s.Receive(">\r");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0], longLine);
    EXPECT_EQ(s.lines[1], ">");
}

TEST(LineAssembler, EmptyLinesAreHandedOn) {
    Serial s;
    s.Receive("\r\n\r");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"", ""}));
}

// While the loader is active or the link is closed, LineEvent takes nothing: "U1\r" and "V2\r"
// stay buffered as 6 bytes. One event after reopening then delivers both lines in order.
TEST(LineAssembler, ClosedLinkOrLoaderKeepsTheBytes) {
    Serial s;
    s.loaderActive = true;
    s.Receive("U1\r");
    s.linkOpen = false;
    s.loaderActive = false;
    s.Receive("V2\r");
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.a.Buffered(), 6u);
    s.linkOpen = true;
    s.Event();
    EXPECT_EQ(s.lines, (std::vector<std::string>{"U1", "V2"}));
}

// The junk holds every byte value except CR, 255 bytes per chunk, sent 1000 times. The buffer must
// still stay within kReceiveBufferLimit, and the final CR yields no line, only a partial line of
// 255 bytes.
TEST(LineAssembler, BinaryJunkNeverGrowsWithoutBound) {
    Serial s;
    std::string junk;
    for (int i = 0; i < 256; ++i)
        if (i != '\r')
            junk.push_back(static_cast<char>(i));
    for (int i = 0; i < 1000; ++i)
        s.Receive(junk);
    EXPECT_LE(s.a.Buffered(), kReceiveBufferLimit);
    s.Receive("\r");
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.a.PartialLine().size(), 256u - 1u); // the LF inside the junk is dropped
}
