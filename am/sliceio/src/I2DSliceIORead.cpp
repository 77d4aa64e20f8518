/*
 * Reads single layers or runs of layers that have only a height, tidies the contours of each layer
 * read, and converts numbers to and from text for the formats. ReadLayer clears the slice, lets
 * the format fill it, has _EndLayer check the height and then cleans up. Exceptions derived from
 * std::exception become read errors, so callers see just a false result and the recorded reason.
 */
#include "am/sliceio/AUReduceContour.h"
#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

bool I2DSliceIO::ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag)
{
    if (!_StartLayer())
        return false;
    slice.Clear();
    // A layer the slice model cannot hold (its own exceptions) fails like a damaged one.
    try
    {
        bool const read = _ReadLayer(slice, target, flag);
        // The height is checked before the clean-up, so a refused layer costs no contour work.
        // After a false result the slice may still hold partial data.
        if (!_EndLayer(read, slice.GetZArea().z))
            return false;
        _CleanUpLayer(slice);
    }
    catch (std::exception const& e)
    {
        slice.Clear();
        return _FailRead(std::string("cannot be read: ") + e.what());
    }
    return true;
}

// Takes up to max consecutive layers that consist of a height alone. False with no read error
// means there were none to take, and the next layer can be read the usual way.
bool I2DSliceIO::TakeHeightOnlyLayers(std::vector<HeightOnlyLayer>& layers, std::size_t max,
                                      ITarget2DSlices* target, bool flag)
{
    layers.clear();
    if (max == 0 || !_StartLayer())
        return false;
    try
    {
        _TakeHeightOnlyLayers(target, flag, layers, max);
    }
    catch (std::exception const& e)
    {
        layers.clear();
        return _FailRead(std::string("cannot be read: ") + e.what());
    }
    for (std::size_t k = 0; k < layers.size(); ++k)
    {
        // Each layer is counted, and named in a failure, as if it had been read alone (_EndLayer's work,
        // with the rising z checked here first).
        std::int64_t const z = layers[k].z;
        if (m_havePreviousZ && z <= m_previousZ)
        {
            // _EndLayer is called only to record the failure, at this layer's own position. The k
            // layers before it stay in the list although the result is false.
            m_layerPosition = layers[k].position;
            _EndLayer(true, z);
            layers.resize(k);
            return false;
        }
        m_havePreviousZ = true;
        m_previousZ = z;
        ++m_layerIndex;
    }
    if (!layers.empty())
        m_layerPosition = layers.back().position;
    return !layers.empty();
}

// By default a format offers no such layers, so TakeHeightOnlyLayers returns false.
void I2DSliceIO::_TakeHeightOnlyLayers(ITarget2DSlices*, bool, std::vector<HeightOnlyLayer>&, std::size_t) {}

void I2DSliceIO::_CleanUpLayer(M2DSlice& slice) const
{
    if (m_readOptions.openContoursToVectors && !slice.GetBorder().GetIsClosed())
    {
        {
            // The inner block ends the update of the vectors before the border is opened for
            // update. The border is then cleared as a whole, which leaves the loop below nothing
            // to do.
            auto vectors = slice.GetVectorsUpdate();
            M2DSliceUtilities::AddContoursToVectorLayer(slice.GetBorderComponent().GetData(), *vectors);
        }
        auto border = slice.GetBorderUpdate();
        border->Clear();
    }
    auto border = slice.GetBorderUpdate();
    for (M2DSliceContour* c = border->GetFirstContour(); c != nullptr;)
    {
        // Fetched first, because c may be deleted below.
        M2DSliceContour* next = c->GetNextContour();
        AU::ReduceContour(*c, -1);
        // Tested after the reduction, which can remove points. A closed contour of two points or
        // fewer encloses no area; open ones are kept.
        if (c->IsClosed() && c->GetNumPoints() <= 2)
            border->DeleteContour(c);
        c = next;
    }
    M2DSliceUtilities::OrientBorder(*border);
}

// Writes x into exactly width characters, then the suffix and a terminating null, so out needs
// room for all three. Decimals fill the space that is left: 2.5 in width 6 gives "2.5000", and
// -2.5 gives "-2.500". Without room for decimals a rounded integer is written, and a value too
// large for the field becomes nines after any minus sign.
void I2DSliceIO::_ConvertDoubleToTextValue(char* out, double x, unsigned long width, char const* suffix) const
{
    // Zero counts as no digits, so callers raise the result to 1 where a digit must be shown.
    auto digitsOf = [](unsigned long long v) {
        unsigned long n = 0;
        for (; v != 0; v /= 10)
            ++n;
        return n;
    };
    auto pow10 = [](unsigned long e) {
        unsigned long long p = 1;
        for (unsigned long k = 0; k < e; ++k)
            p *= 10;
        return p;
    };
    unsigned long s = 0;
    if (x < 0)
    {
        out[0] = '-';
        s = 1;
        x = -x;
    }
    // Values beyond the 64-bit range (and NaN) cannot fit any field: they overflow.
    bool const representable = x < 1.8e19;
    unsigned long long const integerPart = representable ? static_cast<unsigned long long>(x) : 0;
    // width + 1 fails both size tests below and so leads to the nines.
    unsigned long const n = representable ? digitsOf(integerPart) : width + 1;
    auto fillNines = [&]() {
        for (unsigned long k = s; k < width; ++k)
            out[k] = '9';
    };
    if (s + n + 1 < width)
    {
        unsigned long const i = std::max(n, 1ul);
        unsigned long const F = width - s - i - 1;
        // At most 19 significant digits fit the integer arithmetic; further fraction digits are zeros.
        unsigned long const exact = std::min(F, 19 > i ? 19 - i : 0ul);
        double const scaled = x * double(pow10(exact));
        unsigned long long v = static_cast<unsigned long long>(scaled);
        // The first digit cut off decides the rounding: 5 or more rounds up.
        if (std::fmod(std::trunc(x * (double(pow10(exact)) * 10.0)), 10.0) > 4)
            ++v;
        for (unsigned long k = 0; k < F - exact; ++k)
            out[width - 1 - k] = '0';
        for (unsigned long k = F - exact; k < F; ++k, v /= 10)
            out[width - 1 - k] = char('0' + v % 10);
        out[s + i] = '.';
        for (unsigned long k = 0; k < i; ++k, v /= 10)
            out[s + i - 1 - k] = char('0' + v % 10);
        // Example: 9.996 in width 4 rounds to 1000 hundredths, whose leading 1 has no place, so
        // "9.99" is written.
        if (v != 0)
        {
            // The rounding carried into one more digit than the field has: the largest value it can show.
            for (unsigned long k = s; k < width; ++k)
                out[k] = k == s + i ? '.' : '9';
        }
    }
    else if (s + n <= width)
    {
        unsigned long long v = integerPart;
        if (std::fmod(std::trunc(x * 10.0), 10.0) > 5)
            ++v;
        unsigned long const d = std::max(digitsOf(v), 1ul);
        if (s + d > width)
            fillNines();
        else
        {
            unsigned long long w = v;
            for (unsigned long k = 0; k < d; ++k, w /= 10)
                out[width - 1 - k] = char('0' + w % 10);
            unsigned long const start = width - d;
            // At most one place is left over here. It becomes a leading space, with any minus sign
            // moved next to the digits: 123.7 in width 4 gives " 124", and -12.7 gives " -13".
            if (start == s + 1)
            {
                if (s == 0)
                    out[0] = ' ';
                else
                {
                    out[1] = '-';
                    out[0] = ' ';
                }
            }
        }
    }
    else
        fillNines();
    unsigned long k = width;
    for (char const* p = suffix; p != nullptr && *p != '\0'; ++p)
        out[k++] = *p;
    out[k] = '\0';
}

// Skips everything up to the first digit, a sign included, then reads digits and an optional
// fraction after a point or comma. The character that ends the number is consumed: "12.5;" gives
// 12.5 and the next read starts after the semicolon. The end of the file is a failure only before
// the first digit.
bool I2DSliceIO::_ReadTextValue(float& value)
{
    value = 0;
    char c = 0;
    for (;;)
    {
        if (m_file.READ(&c, 1) != 1)
            return false;
        if (c >= '0' && c <= '9')
            break;
    }
    while (c >= '0' && c <= '9')
    {
        value = value * 10.0f + float(c - '0');
        if (m_file.READ(&c, 1) != 1)
            return true;
    }
    if (c == ',' || c == '.')
    {
        float f = 1.0f;
        for (;;)
        {
            if (m_file.READ(&c, 1) != 1)
                return true;
            if (c < '0' || c > '9')
                break;
            f /= 10.0f;
            value += float(c - '0') * f;
        }
    }
    return true;
}
