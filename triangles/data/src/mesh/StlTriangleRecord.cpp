/*
 * Writes and reads one triangle record in a fixed order: normal, three corners, 16-bit attribute.
 * Success takes all 12 floats, 3 + 9, and both attribute bytes.
 */
#include "triangles/data/mesh/StlTriangleRecord.h"

#include "common/filesystem/MFile.h"

bool STL_TRIANGLE::WRITE(MFile& file) const
{
    unsigned long written = 0;
    for (float const& v : normal)
        written += file.WRITE(&v, 1);
    for (auto const& corner : corners)
        for (float const& v : corner)
            written += file.WRITE(&v, 1);
    short const a = attribute;
    // The fixed-width integer calls count bytes, the float calls elements.
    return written == 12 && file.WriteInt16(&a, 1) == 2;
}

bool STL_TRIANGLE::READ(MFile& file)
{
    unsigned long read = 0;
    for (float& v : normal)
        read += file.READ(&v, 1);
    for (auto& corner : corners)
        for (float& v : corner)
            read += file.READ(&v, 1);
    short a = 0;
    // On failure the attribute keeps its old value, but normal and corners may already be
    // overwritten.
    if (read != 12 || file.ReadInt16(&a, 1) != 2)
        return false;
    attribute = a;
    return true;
}
