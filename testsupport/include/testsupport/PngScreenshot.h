#pragma once

// Saves an RGBA picture read back from the GPU as an opaque PNG screenshot.

#include "testsupport/Screenshots.h"

#include <lodepng.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace TrevTest
{

/// The order of the rows handed out: OpenGL reads the bottom row first, our render targets the top row.
enum class Rows
{
    TopFirst,
    BottomFirst
};

/// Writes `ScreenshotPath(name)` top row first with every pixel opaque; false when it cannot be written.
inline bool SaveRgbaScreenshot(std::string const& name, unsigned char const* rgba, unsigned width, unsigned height,
                               Rows rows)
{
    std::size_t const row = std::size_t(width) * 4;
    std::vector<unsigned char> image(rgba, rgba + row * height);
    if (rows == Rows::BottomFirst)
        for (unsigned y = 0; y < height; ++y)
            std::memcpy(&image[(height - 1 - y) * row], rgba + y * row, row);
    for (std::size_t i = 3; i < image.size(); i += 4)
        image[i] = 255;
    return lodepng_encode32_file(ScreenshotPath(name).c_str(), image.data(), width, height) == 0;
}

} // namespace TrevTest
