#pragma once

#include <cstdint>
#include <string>

// Parameters of a slice file carried from slice sources and stacks to the slice file writers. Lengths
// are internal units computed from the current units per millimetre when constructed.
class MSliceFileParameters
{
public:
    MSliceFileParameters();
    virtual ~MSliceFileParameters() = default;
    MSliceFileParameters(MSliceFileParameters const&) = default;
    MSliceFileParameters& operator=(MSliceFileParameters const&) = default;

    std::int32_t m_value1 = 0;            // carried, not interpreted here
    std::string m_fileName = "part.sli";  // file name
    std::int64_t m_value3 = 2500;         // carried
    std::int16_t m_value4 = 200;          // carried
    std::int64_t m_value5 = 0;            // carried
    std::int64_t m_hatchDistanceX;        // "DistanceX", default 0.3 mm
    std::int64_t m_hatchDistanceY;        // "DistanceY", default 0.3 mm
    std::int64_t m_hatchOffsetX;          // half of the x distance
    std::int64_t m_hatchOffsetY;          // half of the y distance
    bool m_staggered = true;              // star-hatch "Staggered"
    bool m_alternated = true;             // star-hatch "Alternated"
    bool m_retracted = true;              // star-hatch "Retracted"
    bool m_switch13 = false;              // carried
    bool m_switch14 = true;               // carried
    std::int64_t m_retractDistance = 1400; // star-hatch "RetractDistance"
    std::int64_t m_value16 = 3;           // carried
    bool m_alternateXandYLayers = false;  // hatching "AlternateXandYLayers"
    std::int64_t m_value18 = 0;           // carried (left at 0 rather than unset)
    std::int64_t m_value19 = 80000;       // carried
    std::int64_t m_value20 = 2000;        // carried
    std::int64_t m_value21 = -2000;       // carried
    bool m_switch22 = true;               // carried
    bool m_switch23 = false;              // carried
};

// Slice IO switches and spacings.
class M2DSliceIOParameters
{
public:
    M2DSliceIOParameters() { SetDefaults(); }
    // Restores the defaults (contours on, 0.3 mm spacings).
    void SetDefaults();

    bool m_writeContours = true; // write a layer's contours
    std::int64_t m_spacingX = 0; // x hatch spacing, internal units
    std::int64_t m_spacingY = 0; // y hatch spacing, internal units
};

// Parameters of the 3D Systems SLI writer.
class M2DSliceIO_SLI_3DS_Parameters
{
public:
    M2DSliceIO_SLI_3DS_Parameters() { SetDefaults(); }
    void SetDefaults();

    std::int64_t m_lengthX = 0; // internal units, 0.3 mm by default
    std::int64_t m_lengthY = 0; // internal units, 0.3 mm by default
};

// Common parameters of the slice file writers.
class M2DSliceIO_Common_Parameters
{
public:
    M2DSliceIO_Common_Parameters() { SetDefaults(); }
    void SetDefaults() { m_switch = true; }

    bool m_switch = true;
};
