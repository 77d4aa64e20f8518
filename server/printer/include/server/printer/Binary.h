#pragma once

#include "server/printer/PrinterIO.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Fabrivo::Printer
{

/// One command of the binary G-code protocol of Repetier firmware.
class Binary
{
public:
    static constexpr std::size_t kMaxPacket = 165; ///< the largest packet, checksum included
    static constexpr std::size_t kMaxText = 79;    ///< longer display texts are cut

    Binary() { Reset(); }
    void Reset();

    void SetN(uint16_t v);
    void SetM(uint16_t v);
    void SetG(uint16_t v);
    void SetX(float v);
    void SetY(float v);
    void SetZ(float v);
    void SetE(float v);
    void SetF(float v);
    void SetT(uint8_t v);
    void SetS(int32_t v);
    void SetP(int32_t v);
    void SetI(float v) { _SetSecond(_i, v, 0x0001); }
    void SetJ(float v) { _SetSecond(_j, v, 0x0002); }
    void SetR(float v) { _SetSecond(_r, v, 0x0004); }
    void SetD(float v) { _SetSecond(_d, v, 0x0008); }
    void SetC(float v) { _SetSecond(_c, v, 0x0010); }
    void SetH(float v) { _SetSecond(_h, v, 0x0020); }
    void SetA(float v) { _SetSecond(_a, v, 0x0040); }
    void SetB(float v) { _SetSecond(_b, v, 0x0080); }
    void SetK(float v) { _SetSecond(_k, v, 0x0100); }
    void SetL(float v) { _SetSecond(_l, v, 0x0200); }
    void SetO(float v) { _SetSecond(_o, v, 0x0400); }
    void SetNGXYE(uint16_t n, uint16_t g, float x, float y, float e);
    /// Copies at most kMaxText bytes of `text`.
    void SetText(std::string const& text);

    /// Writes the packet into `out` (at least kMaxPacket bytes); its length in bytes.
    std::size_t CreateBinaryData(uint8_t* out) const;

private:
    void _SetSecond(float& field, float v, uint16_t bit);

    uint16_t _flags1 = 0x0080;
    uint16_t _flags2 = 0;
    uint16_t _n = 0, _m = 0, _g = 0;
    float _x = 0, _y = 0, _z = 0, _e = 0, _f = 0;
    uint8_t _t = 0;
    int32_t _s = 0, _p = 0;
    float _i = 0, _j = 0, _r = 0, _d = 0, _c = 0, _h = 0, _a = 0, _b = 0, _k = 0, _l = 0, _o = 0;
    char _text[kMaxText] = {};
    uint8_t _textLength = 0;
};

struct BinaryImp
{
    /// Encodes one text line into `out` (at least Binary::kMaxPacket bytes, 32 for "reset");
    /// the byte count, 0 when a pointer is missing. "reset" becomes 32 zero bytes. A value
    /// that is not a number is sent as 0.
    static std::size_t ToBinary(uint8_t* out, char const* line);
    /// The serial port of a connection for mode 0: the binary one when `binary` is set, else the
    /// text one; null for any other mode.
    static std::unique_ptr<PrinterSerialPortIO> GetInstance(bool binary, PrinterIO::ConnectionMode mode,
                                                            std::string const& sysfsRoot = "/sys",
                                                            std::string const& devRoot = "/dev");
};

} // namespace Fabrivo::Printer
