/*
 * Turns one line of G-code text into the binary packet that Repetier firmware reads.
 * BinaryImp::ToBinary splits the line into words and hands each value to a Binary setter, which
 * stores it and raises its bit in a flag word. CreateBinaryData then writes the flags, the flagged
 * values in a fixed order and a two-byte checksum. The packet carries no field names, so the flag
 * bits, the value widths and the write order must change together.
 */
#include "server/printer/Binary.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace Fabrivo::Printer
{
namespace
{
// Switches the packet to its wide form: a second flag word follows the first, M and G take two
// bytes instead of one, and text carries its own length.
constexpr uint16_t kExtended = 0x1000;
constexpr uint16_t kTextBit = 0x8000;

// Appends to the caller's buffer without a bounds check; n is both the next position and the
// packet length so far. Numbers go out low byte first whatever the host's byte order, so 0x1234
// becomes 34 12.
struct Writer
{
    uint8_t* out;
    std::size_t n = 0;
    void U8(uint8_t v) { out[n++] = v; }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v & 0xFF));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void F32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
};

long ToLong(std::string const& value)
{
    return std::strtol(value.c_str(), nullptr, 10);
}

float ToFloat(std::string const& value)
{
    return std::strtof(value.c_str(), nullptr);
}
} // namespace

void Binary::Reset()
{
    // Bit 7 belongs to no field. As the low byte goes out first, it makes the packet's first byte
    // 0x80 or more, which no ASCII character is.
    _flags1 = 0x0080;
    _flags2 = 0;
    _textLength = 0;
}

void Binary::SetN(uint16_t v)
{
    _n = v;
    _flags1 |= 0x0001;
}
void Binary::SetM(uint16_t v)
{
    _m = v;
    _flags1 |= 0x0002;
    // One byte ends at 255, so M300 needs the wide form, which then widens G as well.
    if (v > 255)
        _flags1 |= kExtended;
}
void Binary::SetG(uint16_t v)
{
    _g = v;
    _flags1 |= 0x0004;
    if (v > 255)
        _flags1 |= kExtended;
}
void Binary::SetX(float v)
{
    _x = v;
    _flags1 |= 0x0008;
}
void Binary::SetY(float v)
{
    _y = v;
    _flags1 |= 0x0010;
}
void Binary::SetZ(float v)
{
    _z = v;
    _flags1 |= 0x0020;
}
void Binary::SetE(float v)
{
    _e = v;
    _flags1 |= 0x0040;
}
void Binary::SetF(float v)
{
    _f = v;
    _flags1 |= 0x0100;
}
void Binary::SetT(uint8_t v)
{
    _t = v;
    _flags1 |= 0x0200;
}
void Binary::SetS(int32_t v)
{
    _s = v;
    _flags1 |= 0x0400;
}
void Binary::SetP(int32_t v)
{
    _p = v;
    _flags1 |= 0x0800;
}
// Bit n of _flags2 must stand for entry n of the `second` array in CreateBinaryData, or the value
// goes out as another parameter.
void Binary::_SetSecond(float& field, float v, uint16_t bit)
{
    field = v;
    _flags2 |= bit;
    _flags1 |= kExtended;
}
void Binary::SetNGXYE(uint16_t n, uint16_t g, float x, float y, float e)
{
    SetN(n);
    SetG(g);
    SetX(x);
    SetY(y);
    SetE(e);
}
void Binary::SetText(std::string const& text)
{
    // Longer text is cut to kMaxText without notice.
    std::size_t const length = text.size() < kMaxText ? text.size() : kMaxText;
    std::memset(_text, 0, sizeof _text);
    std::memcpy(_text, text.data(), length);
    _textLength = static_cast<uint8_t>(length);
    _flags1 |= kTextBit;
    // The short form has a fixed 16-byte text field, so anything longer needs the wide form's
    // length byte.
    if (length > 16)
        _flags1 |= kExtended;
}

// `out` must hold the largest packet: 86 bytes plus kMaxText. "N1 M105" takes seven: 83 00
// (flags), 01 00 (N), 69 (M), ED FD (checksum).
std::size_t Binary::CreateBinaryData(uint8_t* out) const
{
    Writer w{out};
    bool const extended = (_flags1 & kExtended) != 0;
    w.U16(_flags1);
    if (extended)
    {
        w.U16(_flags2);
        if (_flags1 & kTextBit)
            w.U8(_textLength);
    }
    if (_flags1 & 0x0001)
        w.U16(_n);
    if (_flags1 & 0x0002)
        extended ? w.U16(_m) : w.U8(static_cast<uint8_t>(_m));
    if (_flags1 & 0x0004)
        extended ? w.U16(_g) : w.U8(static_cast<uint8_t>(_g));
    if (_flags1 & 0x0008)
        w.F32(_x);
    if (_flags1 & 0x0010)
        w.F32(_y);
    if (_flags1 & 0x0020)
        w.F32(_z);
    if (_flags1 & 0x0040)
        w.F32(_e);
    if (_flags1 & 0x0100)
        w.F32(_f);
    if (_flags1 & 0x0200)
        w.U8(_t);
    if (_flags1 & 0x0400)
        w.U32(static_cast<uint32_t>(_s));
    if (_flags1 & 0x0800)
        w.U32(static_cast<uint32_t>(_p));
    if (extended)
    {
        float const second[] = {_i, _j, _r, _d, _c, _h, _a, _b, _k, _l, _o};
        for (int bit = 0; bit < 11; ++bit)
            if (_flags2 & (1u << bit))
                w.F32(second[bit]);
    }
    if (_flags1 & kTextBit)
    {
        // Short-form text is padded with zeros to 16 bytes.
        std::size_t const count = extended ? _textLength : 16;
        for (std::size_t i = 0; i < count; ++i)
            w.U8(i < _textLength ? static_cast<uint8_t>(_text[i]) : 0);
    }
    // Fletcher-16 over everything written so far. The second sum adds up the first, so it also
    // depends on byte order: 1, 2 gives 3 and 4, while 2, 1 gives 3 and 5.
    unsigned sum1 = 0;
    unsigned sum2 = 0;
    for (std::size_t i = 0; i < w.n; ++i)
    {
        sum1 = (sum1 + out[i]) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    w.U8(static_cast<uint8_t>(sum1));
    w.U8(static_cast<uint8_t>(sum2));
    return w.n;
}

std::size_t BinaryImp::ToBinary(uint8_t* out, char const* line)
{
    if (!out || !line)
        return 0;
    std::string const text(line);
    // "reset" is no packet: 32 zero bytes, with neither flags nor checksum.
    if (text == "reset")
    {
        std::memset(out, 0, 32);
        return 32;
    }
    Binary binary;
    std::istringstream words(text);
    std::string word;
    std::size_t searchFrom = 0;
    while (words >> word)
    {
        // Tracks where the word ends in the original line, since the stream drops the spacing that
        // M117 text must keep.
        std::size_t const at = text.find(word, searchFrom);
        searchFrom = at + word.size();
        if (word.find(';') != std::string::npos)
            break;
        // A bare letter counts as zero but still raises its flag, so "G28 X" sends X as 0.
        std::string const value = word.size() > 1 ? word.substr(1) : std::string(1, '0');
        switch (word[0])
        {
        case 'G':
            binary.SetG(static_cast<uint16_t>(ToLong(value)));
            break;
        case 'M':
            binary.SetM(static_cast<uint16_t>(ToLong(value)));
            break;
        case 'N':
            binary.SetN(static_cast<uint16_t>(ToLong(value)));
            break;
        case 'P':
            binary.SetP(static_cast<int32_t>(ToLong(value)));
            break;
        case 'S':
            binary.SetS(static_cast<int32_t>(ToLong(value)));
            break;
        case 'T':
            binary.SetT(static_cast<uint8_t>(ToLong(value)));
            break;
        case 'A': binary.SetA(ToFloat(value)); break;
        case 'B': binary.SetB(ToFloat(value)); break;
        case 'C': binary.SetC(ToFloat(value)); break;
        case 'D': binary.SetD(ToFloat(value)); break;
        case 'E': binary.SetE(ToFloat(value)); break;
        case 'F': binary.SetF(ToFloat(value)); break;
        case 'H': binary.SetH(ToFloat(value)); break;
        case 'I': binary.SetI(ToFloat(value)); break;
        case 'J': binary.SetJ(ToFloat(value)); break;
        case 'K': binary.SetK(ToFloat(value)); break;
        case 'L': binary.SetL(ToFloat(value)); break;
        case 'O': binary.SetO(ToFloat(value)); break;
        case 'R': binary.SetR(ToFloat(value)); break;
        case 'X': binary.SetX(ToFloat(value)); break;
        case 'Y': binary.SetY(ToFloat(value)); break;
        case 'Z': binary.SetZ(ToFloat(value)); break;
        default:
            break;
        }
        // The rest is display text, not parameters: in "N5 M117 Temp 200", reading on would set T.
        // Here searchFrom is 7, so the text starts at 8, past one separator, and runs to a
        // semicolon or the end.
        if (word == "M117")
        {
            std::size_t const start = searchFrom + 1;
            std::string display;
            if (start <= text.size())
            {
                std::size_t const semicolon = text.find(';');
                std::size_t const end = semicolon == std::string::npos ? text.size() : semicolon;
                if (end > start)
                    display = text.substr(start, end - start);
            }
            binary.SetText(display);
            break;
        }
    }
    return binary.CreateBinaryData(out);
}

} // namespace Fabrivo::Printer
