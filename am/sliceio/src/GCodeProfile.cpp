/*
 * Copies and releases a profile made of the base parameters plus raft, brim and skirt slices and a
 * move area, and stores one in the G-code slice writer by assignment.
 */
#include "am/sliceio/GCodeProfile.h"

GCodeProfile::GCodeProfile() = default;

GCodeProfile::GCodeProfile(GCodeProfile const& other)
    : GCodeParameters(other), raftSlices(other.raftSlices), brimSlice(other.brimSlice),
      skirtSlice(other.skirtSlice), moveArea(other.moveArea)
{
}

GCodeProfile::~GCodeProfile()
{
    skirtSlice.reset();
    brimSlice.reset();
    raftSlices.clear();
}

GCodeProfile& GCodeProfile::operator=(GCodeProfile const& other)
{
    GCodeParameters::operator=(other);
    // Self-assignment skips just these members; the base part is assigned before the test. A
    // member added to the class must be added here and to the copy constructor, or copies lose it.
    if (this != &other)
    {
        raftSlices = other.raftSlices;
        brimSlice = other.brimSlice;
        skirtSlice = other.skirtSlice;
        moveArea = other.moveArea;
    }
    return *this;
}

void GCodeProfile::update()
{
    GCodeParameters::update();
}

I2DSliceIO_gcode::I2DSliceIO_gcode() = default;

I2DSliceIO_gcode::~I2DSliceIO_gcode() = default;

void I2DSliceIO_gcode::SetGCodeProfile(GCodeProfile const& other)
{
    profile = other;
}
