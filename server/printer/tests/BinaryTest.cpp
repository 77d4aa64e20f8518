#include "server/printer/Binary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Fabrivo::Printer;

namespace
{
std::vector<uint8_t> Encode(std::string const& line)
{
    std::vector<uint8_t> out(Binary::kMaxPacket + 16, 0xEE);
    std::size_t const n = BinaryImp::ToBinary(out.data(), line.c_str());
    out.resize(n);
    return out;
}

bool FletcherOk(std::vector<uint8_t> const& p)
{
    unsigned s1 = 0, s2 = 0;
    for (std::size_t i = 0; i + 2 < p.size(); ++i)
    {
        s1 = (s1 + p[i]) % 255;
        s2 = (s2 + s1) % 255;
    }
    return p[p.size() - 2] == s1 && p[p.size() - 1] == s2;
}

TEST(BinaryEncoding, ElevenBytePacket)
{
    EXPECT_EQ(Encode("N5 G1 X10"),
              (std::vector<uint8_t>{0x8D, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x20, 0x41, 0xF4, 0xA3}));
}

TEST(BinaryEncoding, ResetIsThirtyTwoZeroBytes)
{
    EXPECT_EQ(Encode("reset"), std::vector<uint8_t>(32, 0));
    EXPECT_EQ(BinaryImp::ToBinary(nullptr, "G1"), 0u);
    uint8_t buffer[4];
    EXPECT_EQ(BinaryImp::ToBinary(buffer, nullptr), 0u);
}

TEST(BinaryEncoding, LargeMSwitchesToTheExtendedForm)
{
    auto const p = Encode("M300");
    // flags 0x1082, second word 0, M in two bytes, two checksum bytes.
    EXPECT_EQ(p, (std::vector<uint8_t>{0x82, 0x10, 0x00, 0x00, 0x2C, 0x01, p[6], p[7]}));
    EXPECT_TRUE(FletcherOk(p));
}

TEST(BinaryEncoding, DisplayTexts)
{
    struct Case
    {
        std::string text;
        std::size_t textBytes;
        bool extended;
    } const cases[] = {
        {"abcdefghij", 16, false},                  // short text padded to 16
        {"abcdefghijklmnopqrst", 20, true},         // 20 characters, extended form
        {std::string(120, 'x'), Binary::kMaxText, true}, // cut at the buffer
    };
    for (auto const& c : cases)
    {
        auto const p = Encode("M117 " + c.text + ";comment");
        std::size_t const header = c.extended ? 2 + 2 + 1 + 2 : 2 + 1;
        ASSERT_EQ(p.size(), header + c.textBytes + 2) << c.text;
        EXPECT_EQ((p[1] & 0x10) != 0, c.extended);
        if (c.extended)
        {
            EXPECT_EQ(p[4], c.textBytes);
        }
        std::size_t const copied = std::min(c.text.size(), c.textBytes);
        EXPECT_EQ(std::string(p.begin() + header, p.begin() + header + copied), c.text.substr(0, copied));
        EXPECT_TRUE(FletcherOk(p));
    }
}

TEST(BinaryEncoding, OddValuesNeverThrow)
{
    auto const x = Encode("G1 X");
    ASSERT_EQ(x.size(), 2u + 1 + 4 + 2);
    EXPECT_EQ(x[3] | x[4] | x[5] | x[6], 0); // X = 0.0
    EXPECT_EQ(Encode("G1.5")[2], 1);          // G 1
    auto const bad = Encode("M23 Sfile.gco Tname Xabc");
    EXPECT_TRUE(FletcherOk(bad));
    auto const comment = Encode("G1 X1 ;X2 Y3");
    EXPECT_EQ(comment[0], 0x8C); // G and X only
    EXPECT_TRUE(FletcherOk(Encode("G2 X1 Y2 I3 J4 R5")));
}
} // namespace
