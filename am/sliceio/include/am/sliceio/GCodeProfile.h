#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "am/buildparams/gcode/GCodeParameters.h"
#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <vector>

// Everything a text-program writer needs besides the layers: the G-code settings of the job and the
// auxiliary structures printed before the part (raft layers, brim, skirt) as finished slices. A value:
// built, updated and copied into a writer. The slices are shared with whoever built them and never changed.
class GCodeProfile : public GCodeParameters
{
public:
    // The area of the platform every written move must end in, millimetres; an axis whose minimum lies
    // above its maximum is not checked (so a default area checks nothing).
    struct MoveArea
    {
        double minX = 1; ///< smallest x a move may reach
        double maxX = 0; ///< largest x
        double minY = 1; ///< smallest y
        double maxY = 0; ///< largest y
    };

    // Default settings, no raft, brim or skirt.
    GCodeProfile();
    GCodeProfile(GCodeProfile const& other);
    ~GCodeProfile() override;
    // The settings, then (unless other is this profile) the raft list, the brim, the skirt and the move area; the slices
    // become shared by both profiles.
    GCodeProfile& operator=(GCodeProfile const& other);
    // Rebuilds the header and footer lines from the current settings; the custom lines stay.
    void update() override;

    std::vector<boost::shared_ptr<M2DSlice const>>
        raftSlices;                               // raft layers from the bottom up; may hold empties
    boost::shared_ptr<M2DSlice const> brimSlice;  // the brim, or empty
    boost::shared_ptr<M2DSlice const> skirtSlice; // the skirt, or empty
    MoveArea moveArea;                            // where the moves of the toolpaths may go
};

// The base of the text-program writers: a layer-file writer that carries its own copy of a G-code profile.
class I2DSliceIO_gcode : public I2DSliceIO
{
public:
    I2DSliceIO_gcode();
    ~I2DSliceIO_gcode() override;

    // Copies the profile; a profile set between two layers takes effect from the next line written.
    void SetGCodeProfile(GCodeProfile const& other);

protected:
    GCodeProfile profile;
};
