#pragma once

/// A picture of a part as the scene renders it: width × height pixels of 4 bytes each.
struct ThumbnailImage
{
    double width = 0.0;                    ///< pixels
    double height = 0.0;                   ///< pixels
    unsigned char const* pixels = nullptr; ///< not owned; null when there is no picture
};
