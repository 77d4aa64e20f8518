/*
 * Stores a colour as four float channels, where a negative red, green or blue marks it as
 * undefined, and converts it to and from bytes. Storing limits nothing: values outside 0 to 1 stay
 * in the floats until Clip lowers the high ones. The byte getters limit a copy in ChannelToByte,
 * and GetRGBA packs their results with red in the lowest byte, the same order that SetRGBA
 * unpacks.
 */
#include "common/shared/Color.h"

#include <initializer_list>

namespace TrevSDK::Common
{
namespace
{

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The upper limit comes first because
// casting a float too large for unsigned char is undefined.
unsigned char ChannelToByte(float channel)
{
    float const limited = channel > 1.0f ? 1.0f : channel;
    // The comparison is false for NaN, which therefore gives 0 like a negative channel.
    if (limited > 0.0f)
        return static_cast<unsigned char>(static_cast<double>(limited) * 255.0 + 0.5);
    return 0;
}

} // namespace

Color::Color(float red, float green, float blue) : _red(red), _green(green), _blue(blue), _alpha(1.0f) {}

Color::Color(float red, float green, float blue, float alpha)
    : _red(red), _green(green), _blue(blue), _alpha(alpha)
{
}

void Color::Reset()
{
    _red = _green = _blue = _alpha = -1.0f;
}

void Color::Set(float red, float green, float blue, float alpha)
{
    _red = red;
    _green = green;
    _blue = blue;
    _alpha = alpha;
}

// Alpha keeps its earlier value.
void Color::Set(float red, float green, float blue)
{
    _red = red;
    _green = green;
    _blue = blue;
}

void Color::Get(float& red, float& green, float& blue) const
{
    red = _red;
    green = _green;
    blue = _blue;
}

void Color::Get(float& red, float& green, float& blue, float& alpha) const
{
    Get(red, green, blue);
    alpha = _alpha;
}

// Negated comparisons let a NaN channel count as defined; alpha has no say.
bool Color::IsDefined() const
{
    return !(_red < 0.0f) && !(_green < 0.0f) && !(_blue < 0.0f);
}

bool Color::operator==(Color const& other) const
{
    return _red == other._red && _green == other._green && _blue == other._blue && _alpha == other._alpha;
}

unsigned char Color::GetRedByte() const
{
    return ChannelToByte(_red);
}

unsigned char Color::GetGreenByte() const
{
    return ChannelToByte(_green);
}

unsigned char Color::GetBlueByte() const
{
    return ChannelToByte(_blue);
}

unsigned char Color::GetAlphaByte() const
{
    return ChannelToByte(_alpha);
}

std::uint32_t Color::GetRGBA() const
{
    return static_cast<std::uint32_t>(GetRedByte()) | (static_cast<std::uint32_t>(GetGreenByte()) << 8) |
           (static_cast<std::uint32_t>(GetBlueByte()) << 16) |
           (static_cast<std::uint32_t>(GetAlphaByte()) << 24);
}

// Undone exactly by GetRGBA: byte 128 becomes about 0.50196, which rounds back to 128.
void Color::SetRGBA(unsigned int rgba)
{
    _red = static_cast<float>((rgba & 0xFFu) / 255.0);
    _green = static_cast<float>(((rgba >> 8) & 0xFFu) / 255.0);
    _blue = static_cast<float>(((rgba >> 16) & 0xFFu) / 255.0);
    _alpha = static_cast<float>(((rgba >> 24) & 0xFFu) / 255.0);
}

// Negative channels stay as they are, so an undefined colour remains undefined.
bool Color::Clip()
{
    bool changed = false;
    for (float* channel : {&_red, &_green, &_blue, &_alpha})
    {
        if (*channel > 1.0f)
        {
            *channel = 1.0f;
            changed = true;
        }
    }
    return changed;
}

} // namespace TrevSDK::Common
