#pragma once

namespace TrevSDK::Rendering
{

// The pixel structures of the four 8-bit colour formats, bytes in memory order.

/// `B8G8R8`: blue, green, red.
struct PixelBGR
{
    unsigned char b, g, r;
};

/// `B8G8R8A8`: blue, green, red, alpha.
struct PixelBGRA
{
    unsigned char b, g, r, a;
};

/// `R8G8B8A8`: red, green, blue, alpha.
struct PixelRGBA
{
    unsigned char r, g, b, a;
};

/// `B8G8R8X8`: blue, green, red and a fourth byte without meaning, which conversions never read or write.
struct PixelBGRX
{
    unsigned char b, g, r, x;
};

} // namespace TrevSDK::Rendering
