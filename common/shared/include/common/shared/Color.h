#pragma once

#include <cstdint>

namespace TrevSDK::Common
{

/// An RGBA colour of four floats, each meant to lie in 0..1. A red, green or
/// blue channel below 0 marks the colour as undefined; the default colour has
/// all four channels at -1.
class Color
{
public:
    /// The undefined colour (all channels -1).
    Color() = default;
    /// Red, green and blue; alpha 1.
    Color(float red, float green, float blue);
    /// The four channels as given (not limited).
    Color(float red, float green, float blue, float alpha);
    Color(Color const&) = default;
    Color& operator=(Color const&) = default;

    /// All four channels back to -1 (undefined).
    void Reset();
    /// Sets the four channels as given (not limited).
    void Set(float red, float green, float blue, float alpha);
    /// Sets red, green and blue; alpha is unchanged.
    void Set(float red, float green, float blue);
    /// Reads red, green and blue, or all four channels.
    void Get(float& red, float& green, float& blue) const;
    void Get(float& red, float& green, float& blue, float& alpha) const;

    /// True when red, green and blue are each not below 0 (alpha is not tested).
    bool IsDefined() const;

    /// All four channels equal as floats (a NaN channel never compares equal).
    bool operator==(Color const& other) const;
    /// Not operator==.
    bool operator!=(Color const& other) const { return !(*this == other); }

    /// A channel as a byte: limited to at most 1, then round(value * 255) when
    /// above 0, else 0 (also for NaN).
    unsigned char GetRedByte() const;
    unsigned char GetGreenByte() const;
    unsigned char GetBlueByte() const;
    unsigned char GetAlphaByte() const;

    /// Red in bits 0-7, green in 8-15, blue in 16-23, alpha in 24-31.
    std::uint32_t GetRGBA() const;
    /// Sets each channel to its byte (layout of GetRGBA) divided by 255.
    void SetRGBA(unsigned int rgba);

    /// Limits every channel to at most 1; channels below 0 are left alone.
    /// Returns true when a channel was changed.
    bool Clip();

private:
    float _red = -1.0f;
    float _green = -1.0f;
    float _blue = -1.0f;
    float _alpha = -1.0f;
};

} // namespace TrevSDK::Common
