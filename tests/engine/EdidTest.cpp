/*
 * Builds a synthetic EDID base block and checks the display name the engine derives from it.
 * dellBlock assembles one valid block. Each kCases entry edits a fresh copy and either re-seals
 * the checksum or leaves it broken, then compares parseEdid's string, where an empty string means
 * the block was refused. The second test writes blocks as "edid" files under a temporary directory
 * and checks that monitorNameFromEdid falls back to "Monitor" for a short file, a bad checksum or
 * a missing file.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "Edid.hpp"
#include "TempDir.hpp"

namespace {

using Block = std::array<unsigned char, kEdidBlockSize>;

// Lays out an 18-byte display descriptor at offset: three zero bytes, the tag in byte 3, a zero,
// then 13 text bytes padded with spaces; longer text is cut at 13 bytes.
void putText(Block& b, std::size_t offset, unsigned char tag, const char* text) {
    b[offset] = b[offset + 1] = b[offset + 2] = 0;
    b[offset + 3] = tag;
    b[offset + 4] = 0;
    std::memset(&b[offset + 5], ' ', 13);
    std::memcpy(&b[offset + 5], text, std::min<std::size_t>(std::strlen(text), 13));
}

// Sets byte 127 so that all 128 bytes sum to 0 modulo 256. For example, a sum of 0x1234 over bytes
// 0..126 has low byte 0x34, so byte 127 becomes 0xCC and 0x34 + 0xCC = 0x100.
void fixChecksum(Block& b) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 127; ++i) {
        sum += b[i];
    }
    b[127] = static_cast<unsigned char>(-sum);
}

// A Dell U2412M's base block: manufacturer bytes 0x10 0xAC, a timing, a serial,
// the name and a range-limits descriptor, 52 x 32 cm.
Block dellBlock() {
    Block b{};
    const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(b.data(), header, sizeof header);
    // Under the EDID packing these two bytes hold three 5-bit letters in bits 14..0: 0x10AC gives
    // 4, 5 and 12, which read as "DEL".
    b[8] = 0x10;
    b[9] = 0xAC;
    // Product code, low byte first; the fallback name prints only this low byte as four hex
    // digits, so 0x7A becomes "007a".
    b[10] = 0x7A;
    b[11] = 0xA0;
    b[18] = 1;
    b[19] = 4;
    // Width and height in centimetres: sqrt(52² + 32²) ≈ 61.1 cm ≈ 24.04 inches, which shows as
    // 24″; 48 × 27 gives ≈ 21.7 inches and rounds to 22″.
    b[21] = 52;
    b[22] = 32;
    const unsigned char timing[] = {0x28, 0x3C, 0x80, 0xA0, 0x70, 0xB0, 0x23, 0x40, 0x30,
                                    0x20, 0x36, 0x00, 0x06, 0x44, 0x21, 0x00, 0x00, 0x1A};
    std::memcpy(&b[54], timing, sizeof timing);
    // Tag FF is the serial, FC is the name and FD is the range limits; only the FC text is
    // expected in the result.
    putText(b, 72, 0xFF, "YMYH13AR0ANL\n");
    putText(b, 90, 0xFC, "DELL U2412M\n");
    putText(b, 108, 0xFD, "8L\x1eS\x11");
    fixChecksum(b);
    return b;
}

struct EdidCase {
    const char* what;
    void (*change)(Block&);
    bool fixSum;
    const char* expected;
};

// Every change starts from a fresh dellBlock. A false fixSum keeps the deliberately broken
// checksum, and an expected "" means parseEdid refused the block.
const EdidCase kCases[] = {
    {"good block", [](Block&) {}, true, "DEL DELL U2412M 24\u2033"},
    {"bad checksum", [](Block& b) { b[127] ^= 1; }, false, ""},
    {"header byte 0 not 00 or FF", [](Block& b) { b[0] = 0x01; }, true, ""},
    {"header byte 3 not FF", [](Block& b) { b[3] = 0x00; }, true, ""},
    {"header of only FF", [](Block& b) { b[0] = b[7] = 0xFF; }, true, "DEL DELL U2412M 24\u2033"},
    {"no name descriptor: low byte of the product code",
     [](Block& b) {
         // With no FC descriptor left, the name falls back to the product code, and byte 11 (0x5A)
         // does not appear in it.
         putText(b, 90, 0xFE, "NOT A NAME\n");
         b[10] = 0x3C;
         b[11] = 0x5A;
     },
     true, "DEL 003c 24\u2033"},
    {"name starting with a newline falls back",
     [](Block& b) {
         // A name whose first byte is a newline counts as empty, so the fallback is used here too.
         putText(b, 90, 0xFC, "\nDELL");
         b[10] = 0x3C;
     },
     true, "DEL 003c 24\u2033"},
    {"the later of two names wins", [](Block& b) { putText(b, 108, 0xFC, "SECOND\n"); }, true,
     "DEL SECOND 24\u2033"},
    {"a name of all 13 bytes", [](Block& b) { putText(b, 90, 0xFC, "ABCDEFGHIJKLM"); }, true,
     "DEL ABCDEFGHIJKLM 24\u2033"},
    {"name ends at a zero byte", [](Block& b) { b[95 + 4] = 0; }, true, "DEL DELL 24\u2033"},
    {"no height: no diagonal", [](Block& b) { b[22] = 0; }, true, "DEL DELL U2412M"},
    {"no width: no diagonal", [](Block& b) { b[21] = 0; }, true, "DEL DELL U2412M"},
    {"diagonal rounds to whole inches", [](Block& b) { b[21] = 48, b[22] = 27; }, true,
     "DEL DELL U2412M 22\u2033"},
    {"a timing descriptor with FC in byte 3 is no name",
     [](Block& b) {
         putText(b, 90, 0xFC, "DELL U2412M\n");
         // A nonzero byte 1 makes the 18 bytes a detailed timing rather than a descriptor, so its
         // FC tag is not read as a name.
         b[91] = 0x1D;
     },
     true, "DEL 007a 24\u2033"},
    {"control and non-ASCII bytes are left out of the name",
     [](Block& b) { putText(b, 90, 0xFC, "DE\x01LL\xff U2412M"); }, true, "DEL DELL U2412M 24\u2033"},
    {"bit 15 of the manufacturer is ignored", [](Block& b) { b[8] |= 0x80; }, true,
     "DEL DELL U2412M 24\u2033"},
};

}  // namespace

// A fresh block per case keeps one case's edits out of the next.
TEST(Edid, NamesFromBaseBlocks) {
    for (const EdidCase& c : kCases) {
        Block b = dellBlock();
        c.change(b);
        if (c.fixSum) {
            fixChecksum(b);
        }
        EXPECT_EQ(parseEdid(b.data()), c.expected) << c.what;
    }
}

// Four directories cover a good file, a short file, a bad-checksum file and no file at all; only
// the first yields a real name.
TEST(Edid, MonitorNameFromTheOutputsFile) {
    TempDir dir;
    const Block good = dellBlock();
    Block bad = good;
    bad[127] ^= 1;
    const std::string goodText(reinterpret_cast<const char*>(good.data()), good.size());
    const std::string badText(reinterpret_cast<const char*>(bad.data()), bad.size());

    // The trailing 128 zero bytes of an extension block do not stop the base block's name from
    // being read.
    dir.write("good/edid", goodText + std::string(128, '\0'));   // with an extension block
    // A single byte short of a full block is enough to fall back to "Monitor".
    dir.write("short/edid", goodText.substr(0, 127));
    dir.write("bad/edid", badText);
    dir.mkdir("none");

    EXPECT_EQ(monitorNameFromEdid(dir.path() + "/good"), "DEL DELL U2412M 24\u2033");
    EXPECT_EQ(monitorNameFromEdid(dir.path() + "/short"), "Monitor");
    EXPECT_EQ(monitorNameFromEdid(dir.path() + "/bad"), "Monitor");
    EXPECT_EQ(monitorNameFromEdid(dir.path() + "/none"), "Monitor");
}
