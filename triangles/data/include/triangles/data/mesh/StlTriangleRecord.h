#pragma once

#include <cstdint>

class MFile;

// The 50-byte facet record of binary STL files: normal, three corners (twelve 32-bit floats) and the
// 16-bit attribute word, each value in the byte order set on the MFile.
struct STL_TRIANGLE
{
    float normal[3] = {0.f, 0.f, 0.f}; ///< facet normal x, y, z as stored
    float corners[3][3] = {};          ///< corner 1, 2, 3, each x, y, z
    std::int16_t attribute = 0;        ///< attribute word (colour bits in some writers)

    // Writes the twelve floats in field order, then the attribute. False when the file reports that
    // fewer values were written.
    bool WRITE(MFile& file) const;
    // Reads the record in the same order. False when the file ended or failed before all 50 bytes.
    bool READ(MFile& file);
};
