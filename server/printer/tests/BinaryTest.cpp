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

TEST(BinaryEncoding, CodesUpTo255StayInOneByte)
{
    for (char const* line : {"M255", "G255"})
    {
        auto const p = Encode(line);
        // flags 0x0082 (M) or 0x0084 (G), the code in one byte, two checksum bytes.
        ASSERT_EQ(p.size(), 5u) << line;
        EXPECT_EQ(p[0], line[0] == 'M' ? 0x82 : 0x84) << line;
        EXPECT_EQ(p[1], 0x00) << line;
        EXPECT_EQ(p[2], 0xFF) << line;
        EXPECT_TRUE(FletcherOk(p)) << line;
    }
}

TEST(BinaryEncoding, DisplayTexts)
{
    struct Case
    {
        std::string text;
        std::size_t textBytes;
        bool extended;
    } const cases[] = {
        {"abcdefghij", 16, false},                       // short text padded to 16
        {"abcdefghijklmnop", 16, false},                 // exactly 16 characters still fit the short form
        {"abcdefghijklmnopqrst", 20, true},              // 20 characters, extended form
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
/// A packet built by hand from the field table, so that an encoder that writes a field out of its place
/// or under another bit fails: the fields in table order, little-endian, then the Fletcher-16 sums.
class Packet
{
public:
    Packet& U8(unsigned value)
    {
        _bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    Packet& U16(unsigned value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
    Packet& I32(int32_t value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return U16(bits & 0xFFFF).U16(bits >> 16);
    }
    Packet& F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return U16(bits & 0xFFFF).U16(bits >> 16);
    }
    Packet& Text(std::string const& text)
    {
        _bytes.insert(_bytes.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<uint8_t> Sealed() const
    {
        std::vector<uint8_t> sealed = _bytes;
        unsigned s1 = 0, s2 = 0;
        for (uint8_t byte : _bytes)
        {
            s1 = (s1 + byte) % 255;
            s2 = (s2 + s1) % 255;
        }
        sealed.push_back(static_cast<uint8_t>(s1));
        sealed.push_back(static_cast<uint8_t>(s2));
        return sealed;
    }

private:
    std::vector<uint8_t> _bytes;
};

TEST(BinaryEncoding, EveryFieldHasItsBitAndItsPlace)
{
    // The plain form: every field of the first word, M and G in one byte each.
    EXPECT_EQ(Encode("N7 M104 G28 X1 Y2 Z3 E4 F5 T6 S-7 P8"), Packet()
                                                                  .U16(0x0FFF)
                                                                  .U16(7)
                                                                  .U8(104)
                                                                  .U8(28)
                                                                  .F32(1)
                                                                  .F32(2)
                                                                  .F32(3)
                                                                  .F32(4)
                                                                  .F32(5)
                                                                  .U8(6)
                                                                  .I32(-7)
                                                                  .I32(8)
                                                                  .Sealed());
    // The extended form: the second word after the first, M and G in two bytes, then the second word's
    // fields.
    EXPECT_EQ(Encode("N7 M400 G1 X1 Y2 Z3 E4 F5 T6 S-7 P8 I9 J10 R11 D12 C13 H14 A15 B16 K17 L18 O19"),
              Packet()
                  .U16(0x1FFF)
                  .U16(0x07FF)
                  .U16(7)
                  .U16(400)
                  .U16(1)
                  .F32(1)
                  .F32(2)
                  .F32(3)
                  .F32(4)
                  .F32(5)
                  .U8(6)
                  .I32(-7)
                  .I32(8)
                  .F32(9)
                  .F32(10)
                  .F32(11)
                  .F32(12)
                  .F32(13)
                  .F32(14)
                  .F32(15)
                  .F32(16)
                  .F32(17)
                  .F32(18)
                  .F32(19)
                  .Sealed());
    // Each field of the second word alone: its own bit, and the extended form.
    struct Row
    {
        char letter;
        unsigned bit;
    };
    for (Row const row : {Row{'I', 0x001}, Row{'J', 0x002}, Row{'R', 0x004}, Row{'D', 0x008}, Row{'C', 0x010},
                          Row{'H', 0x020}, Row{'A', 0x040}, Row{'B', 0x080}, Row{'K', 0x100}, Row{'L', 0x200},
                          Row{'O', 0x400}})
        EXPECT_EQ(Encode(std::string("G2 ") + row.letter + "2.5"),
                  Packet().U16(0x1084).U16(row.bit).U16(2).F32(2.5f).Sealed())
            << row.letter;
    // A G number above 255 is written in two bytes of the extended form, as an M number is.
    EXPECT_EQ(Encode("G300"), Packet().U16(0x1084).U16(0).U16(300).Sealed());
    // Letters the table does not name, lower case and the "*" of a checksum, are skipped.
    EXPECT_EQ(Encode("N1 G1 x5 *42 Q3 X1"), Encode("N1 G1 X1"));
    // The record's own setter of a plain move.
    Binary move;
    move.SetNGXYE(9, 1, 1.5f, -2, 0);
    std::vector<uint8_t> written(Binary::kMaxPacket, 0xEE);
    written.resize(move.CreateBinaryData(written.data()));
    EXPECT_EQ(written, Packet().U16(0x00DD).U16(9).U8(1).F32(1.5f).F32(-2).F32(0).Sealed());
    // A long display text: its length right after the second word, before the line number; the text last.
    std::string const text = "Printing part 1 of 3";
    EXPECT_EQ(Encode("N3 M117 " + text),
              Packet().U16(0x9083).U16(0).U8(20).U16(3).U16(117).Text(text).Sealed());
}

} // namespace
