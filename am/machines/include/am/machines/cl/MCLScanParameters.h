#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The scan-level records of the Concept Laser parameter model. Every record is a plain value with
// public fields, copied member-wise, that writes and reads itself as elements of the structured file
// persistence. Lengths are signed 64-bit internal units; their element text follows the calling
// thread's unit mode (MCLSaxHelper). Reading refuses elements of other names (the reader skips them).

/// The hatching of an area.
class MCLHatchingParameters : public ISAXPersist
{
public:
    MCLHatchingParameters() = default;

    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    long GetDistance() const { return m_distance; }
    void SetDistance(long distance) { m_distance = distance; }
    long GetOffset() const { return m_offset; }
    void SetOffset(long offset) { m_offset = offset; }
    long GetRetract() const { return m_retract; }
    void SetRetract(long retract) { m_retract = retract; }
    void SetMeandering(bool enabled, float factor)
    {
        m_meanderingEnabled = enabled;
        m_meanderingFactor = factor;
    }
    bool GetMeanderingEnabled() const { return m_meanderingEnabled; }
    float GetMeanderingFactor() const { return m_meanderingFactor; }

    /// Compares everything but the retract.
    bool operator==(MCLHatchingParameters const& other) const;
    bool operator!=(MCLHatchingParameters const& other) const { return !(*this == other); }

    /// Takes its elements; "Meanders" is taken so that its children come here too, and
    /// "HatchingAlternated" (read only) sets the turning angle to 90 when it reads true.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when a length is not written or a write fails.
    bool Write(MSAXWriter& writer) const override;

    bool m_enabled = true;              ///< "HatchingEnabled"
    long m_distance = 1000;             ///< between hatch lines, "HatchingDistance"
    long m_offset = 1000;               ///< of the hatched area from its border, "HatchingOffset"
    long m_retract = 0;                 ///< "HatchingRetract"
    bool m_meanderingEnabled = true;    ///< "MeandersEnabled" inside "Meanders"
    float m_meanderingFactor = 3.0f;    ///< "MeandersFactor" inside "Meanders"
    double m_initialAngle = 0.0;        ///< degrees, "HatchingInitialAngle"
    double m_turningAngle = 0.0;        ///< degrees added per layer, "HatchingTurningAngle"
};

/// The division of an area into islands.
class MCLIslandParameters : public ISAXPersist
{
public:
    /// 0 and 2: rectangular cells of the given sizes; 1: hexagonal cells from the edge length.
    using MType = std::int32_t;

    /// Sizes 5 mm, edge 3 mm (in the process's internal units).
    MCLIslandParameters();

    /// Stores the type; type 1 derives the sizes from the edge `a`, types 0 and 2 take edge and size
    /// X = a, size Y = b; other types change nothing else.
    void Set(MType type, long a, long b);
    /// Types 0 and 2 take the shifts; type 1 derives them from the sizes; other types change nothing.
    void SetShift(long x, long y);
    void SetOrientation(double degrees) { m_orientation = degrees; }
    void SetOrientationIncrement(double degrees) { m_orientationIncrement = degrees; }
    bool GetFilterSmallAreas() const { return m_filterSmallAreas; }
    void SetFilterSmallAreas(bool filter) { m_filterSmallAreas = filter; }

    /// Compares everything but the small-area filter.
    bool operator==(MCLIslandParameters const& other) const;
    bool operator!=(MCLIslandParameters const& other) const { return !(*this == other); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when a length is not written or a write fails.
    bool Write(MSAXWriter& writer) const override;

    bool m_enabled = true;              ///< "IslandsEnabled"
    MType m_type = 0;                   ///< not stored
    long m_sizeX;                       ///< "IslandsSizeX"
    long m_sizeY;                       ///< "IslandsSizeY"
    long m_edge;                        ///< "IslandsSizeEdge"
    long m_shiftX = 0;                  ///< "IslandsShiftX"
    long m_shiftY = 0;                  ///< "IslandsShiftY"
    long m_gap = 0;                     ///< between islands, "InterIslandGap"
    double m_orientation = 15.0;        ///< degrees, "IslandsOrientation"
    double m_orientationIncrement = 0.0; ///< degrees per layer, not stored
    bool m_filterSmallAreas = false;    ///< not stored
};

/// The division of the platform into quadrants.
class MCLQuadrantParameters : public ISAXPersist
{
public:
    /// Sizes 50 mm, overlaps 1 mm.
    MCLQuadrantParameters();

    bool operator==(MCLQuadrantParameters const& other) const;
    bool operator!=(MCLQuadrantParameters const& other) const { return !(*this == other); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when a length cannot be written in the thread's unit mode or a write fails.
    bool Write(MSAXWriter& writer) const override;

    bool m_enabled = false; ///< "QuadrantsEnabled"
    long m_sizeX;           ///< "QuadrantSizeX"
    long m_sizeY;           ///< "QuadrantSizeY"
    long m_overlapX;        ///< "QuadrantOverlapX"
    long m_overlapY;        ///< "QuadrantOverlapY"
};

/// The slice thicknesses.
class MCLSliceParameters : public ISAXPersist
{
public:
    bool operator==(MCLSliceParameters const& other) const;
    bool operator!=(MCLSliceParameters const& other) const { return !(*this == other); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when a length cannot be written in the thread's unit mode or a write fails.
    bool Write(MSAXWriter& writer) const override;

    long m_thickness = 5000;     ///< "Thickness"
    long m_thicknessFine = 1000; ///< "ThicknessFine"
};

/// The laser values with which one kind of vector is exposed, in the units the machine takes.
class MCLBuildParameters : public ISAXPersist
{
public:
    bool operator==(MCLBuildParameters const& other) const;
    bool operator!=(MCLBuildParameters const& other) const { return !(*this == other); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The twelve values as decimal integers; always true.
    bool Write(MSAXWriter& writer) const override;

    long m_laserPower = 100;         ///< "LaserPower"
    long m_laserFocus = 50;          ///< "LaserFocus"
    long m_laserSpeed = 600;         ///< "LaserSpeed"
    long m_exposureTime = 300;       ///< "LaserExposureTime"
    long m_laserOnDelay = 80;        ///< "LaserOnDelay"
    long m_laserOffDelay = 300;      ///< "LaserOffDelay"
    long m_markDelay = 0;            ///< "LaserMarkDelay"
    long m_polygonDelay = 0;         ///< "LaserPolygonDelay"
    long m_jumpDelay = 0;            ///< "LaserJumpDelay"
    long m_jumpDelayMin = 500;       ///< "LaserJumpDelayMin"
    long m_jumpDelayMax = 1000;      ///< "LaserJumpDelayMax"
    long m_saturationTime = 5;       ///< "LaserSaturationTime"
};

/// "Build params:" and one labelled line per value (the saturation time left out).
std::ostream& operator<<(std::ostream& out, MCLBuildParameters const& parameters);

/// The vector types that select a build-parameter record; only these five values are valid.
enum eCLVectorType : std::int32_t
{
    eCLVectorTypeBorder = 0,
    eCLVectorTypeHatching = 1,
    eCLVectorTypeSupport = 2,
    eCLVectorTypePoints = 3,
    eCLVectorTypeInnerContours = 4
};

/// One build-parameter record per vector type.
class MCLScanningParameters : public ISAXPersist
{
public:
    MCLBuildParameters& GetBorderBuildParameters() { return m_border; }
    MCLBuildParameters const& GetBorderBuildParameters() const { return m_border; }
    MCLBuildParameters& GetHatchingBuildParameters() { return m_hatching; }
    MCLBuildParameters const& GetHatchingBuildParameters() const { return m_hatching; }
    MCLBuildParameters& GetSupportBuildParameters() { return m_support; }
    MCLBuildParameters const& GetSupportBuildParameters() const { return m_support; }
    MCLBuildParameters& GetPointsBuildParameters() { return m_points; }
    MCLBuildParameters const& GetPointsBuildParameters() const { return m_points; }
    MCLBuildParameters& GetInnerContourBuildParameters() { return m_innerContours; }
    MCLBuildParameters const& GetInnerContourBuildParameters() const { return m_innerContours; }
    /// The record of a type; a value outside 0 to 4 gives the border record.
    MCLBuildParameters const& GetBuildParametersOfType(eCLVectorType const& type) const;

    bool operator==(MCLScanningParameters const& other) const;
    bool operator!=(MCLScanningParameters const& other) const { return !(*this == other); }

    /// The five process-parameter elements read into their records; the up- and down-facing hatching
    /// elements are refused.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// At the end of "BorderProcessParameters" the border values are copied into the support, points
    /// and inner-contour records (later elements of those types overwrite the copies).
    void HandleEndTag(std::string const& tag) override;
    /// The conjunction of the five records.
    bool Write(MSAXWriter& writer) const override;

    MCLBuildParameters m_border;        ///< "BorderProcessParameters"
    MCLBuildParameters m_hatching;      ///< "HatchingProcessParameters"
    MCLBuildParameters m_support;       ///< "ProcessParametersSupport"
    MCLBuildParameters m_points;        ///< "ProcessParametersPoints"
    MCLBuildParameters m_innerContours; ///< "ProcessParametersInnerContours"
};
