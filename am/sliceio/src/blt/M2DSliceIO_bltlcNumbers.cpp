// The numbers of the BLT reader: decimals of a millimetre, read exactly into internal units.

#include "am/sliceio/M2DSliceIO_bltlc.h"

#include <string>

namespace
{
bool _IsDigit(char c)
{
    // The cast wraps characters below '0' to large values, so one comparison checks both ends: '/'
    // gives 255 and ':' gives 10.
    return static_cast<unsigned char>(c - '0') < 10;
}

// v / 10^d truncated toward zero, by constant divisors (d at most 17).
std::int64_t _DivideByPow10(std::int64_t v, int d)
{
    // The default stands for 17, the largest d that can occur, as the caller stops after 17
    // digits.
    switch (d)
    {
    case 0:
        return v;
    case 1:
        return v / 10;
    case 2:
        return v / 100;
    case 3:
        return v / 1000;
    case 4:
        return v / 10000;
    case 5:
        return v / 100000;
    case 6:
        return v / 1000000;
    case 7:
        return v / 10000000;
    case 8:
        return v / 100000000;
    case 9:
        return v / 1000000000;
    case 10:
        return v / 10000000000;
    case 11:
        return v / 100000000000;
    case 12:
        return v / 1000000000000;
    case 13:
        return v / 10000000000000;
    case 14:
        return v / 100000000000000;
    case 15:
        return v / 1000000000000000;
    case 16:
        return v / 10000000000000000;
    default:
        return v / 100000000000000000;
    }
}
} // namespace

// Reads the number that starts at `at`; value is written only on success. With 1000 units per
// millimetre, "12.3456" gives mantissa 123456 and 4 decimals, product 123456000, and 12345 after
// the division, the rest being cut off.
bool M2DSliceIO_bltlc::_ParseNumber(std::string_view line, std::size_t at, std::int64_t& value)
{
    // The common form, digits with at most one point and a mantissa that fits, without the checks of the
    // general form; anything else is read by that.
    std::size_t k = at;
    std::size_t const size = line.size();
    char const* const text = line.data();
    bool const negative = k < size && text[k] == '-';
    if (negative)
        ++k;
    std::int64_t mantissa = 0;
    int decimals = 0, digits = 0;
    // Seventeen digits stay below 10^17, so the mantissa cannot overflow 64 bits. Leading zeros
    // count as digits too.
    while (k < size && _IsDigit(text[k]) && digits < 17)
    {
        mantissa = mantissa * 10 + (text[k++] - '0');
        ++digits;
    }
    if (k < size && text[k] == '.')
        for (++k; k < size && _IsDigit(text[k]) && digits < 17; ++k)
        {
            mantissa = mantissa * 10 + (text[k] - '0');
            ++digits;
            ++decimals;
        }
    // An 18th digit, a second point or a later minus sign fails this test and leaves the number to
    // the general form, which decides whether it is a fault.
    if (digits > 0 && (k == size || (!_IsDigit(text[k]) && text[k] != '.' && text[k] != '-')))
    {
        std::int64_t product = 0;
        if (!__builtin_mul_overflow(mantissa, m_readUnits, &product))
        {
            std::int64_t const scaled = _DivideByPow10(product, decimals);
            // The sign is not applied yet, so one upper bound covers both directions. A larger
            // value falls through to the general form, which reports it.
            if (scaled <= (std::int64_t(1) << 52))
            {
                value = negative ? -scaled : scaled;
                return true;
            }
        }
    }
    // The general form starts again from `at`, so nothing gathered above is carried over.
    return _ParseNumberInGeneral(line, at, value);
}

// Accepts and refuses by the full rules and sets the fault that the short form above leaves
// unsaid. The value is untouched when it fails.
bool M2DSliceIO_bltlc::_ParseNumberInGeneral(std::string_view line, std::size_t at, std::int64_t& value)
{
    // The number runs over digits, points and minus signs; it must be an optional minus, digits, at most
    // one point and digits, at least one digit. Kept exact: internal units per millimetre times the decimal,
    // truncated toward zero.
    static constexpr std::int64_t Pow10[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000};
    std::size_t i = at;
    bool const negative = i < line.size() && line[i] == '-';
    if (negative)
        ++i;
    std::int64_t mantissa = 0;
    int decimals = 0, digits = 0;
    bool point = false, ok = true, overflow = false;
    // The loop runs on after a misplaced sign or point, so that i ends behind the whole number and
    // the message quotes all of it.
    for (; i < line.size(); ++i)
    {
        char const c = line[i];
        if (c >= '0' && c <= '9')
        {
            // Further digits change neither the mantissa nor the decimals; the flag alone makes
            // the number out of range below.
            if (digits == 17)
                overflow = true; // more digits than an exact mantissa holds
            else
            {
                mantissa = mantissa * 10 + (c - '0');
                ++digits;
                decimals += point ? 1 : 0;
            }
        }
        else if (c == '.' && !point)
            point = true;
        else if (c == '.' || c == '-')
            ok = false;
        else
            break;
    }
    std::int64_t scaled = 0;
    if (ok && digits > 0)
    {
        std::int64_t product = 0;
        // The 128-bit path is taken only when the 64-bit product overflows. With 1000 units,
        // "1.2345678901234567" has the mantissa 12345678901234567, whose product of about 1.2e19
        // does not fit; divided by 10^16 it still gives 1234.
        __int128 const v = __builtin_mul_overflow(mantissa, m_readUnits, &product)
                               ? static_cast<__int128>(mantissa) * m_readUnits / Pow10[decimals]
                               : static_cast<__int128>(product / Pow10[decimals]);
        // This is reached only by well-formed numbers: one that is both malformed and too long is
        // reported as malformed.
        if (overflow || v > static_cast<__int128>(std::int64_t(1) << 52))
            return _Fault("the number \"" + std::string(line.substr(at, i - at)) + "\" at byte " +
                          std::to_string(m_line_start) + " is out of range");
        scaled = static_cast<std::int64_t>(v);
    }
    else
        return _Fault("the number \"" + std::string(line.substr(at, i - at)) + "\" at byte " +
                      std::to_string(m_line_start) + " is malformed");
    value = negative ? -scaled : scaled;
    return true;
}
