#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <map>
#include <string>

// The exposure parameters of an MTT laser machine as MTT parameter files carry them. Values are held
// exactly as they are read and written: no unit conversion, no range check. Every structure starts
// with its defaults; SetDefaults puts every field (nested structures included) back to them.

/// The laser values of one region.
struct MTTProcessParameters
{
    void SetDefaults() { *this = MTTProcessParameters(); }

    double m_laserFocusOffset = 0.0; ///< "LaserFocusOffset"
    double m_laserPower = 150.0;     ///< "LaserPower"
    double m_scanSpeed = 100.0;      ///< "ScanSpeed"
    double m_pointDistance = 50.0;   ///< "PointDistance"
    double m_exposure = 250.0;       ///< "Exposure"
};

/// The contour passes of one region.
struct MTTContourParameters
{
    void SetDefaults() { *this = MTTContourParameters(); }

    long m_numPasses = 3;         ///< "NumPasses"
    double m_offset = 0.15;       ///< "Offset"
    double m_minimumLength = 0.1; ///< "MinimumLength"
};

/// The hatch inside the stripes.
struct MTTHatchParameters
{
    void SetDefaults() { *this = MTTHatchParameters(); }

    long m_numPasses = 1;         ///< "NumPasses"
    double m_minimumLength = 0.1; ///< "MinimumLength"
    double m_width = 0.15;        ///< "Width"
    double m_angle = 0.0;         ///< "Angle"
    bool m_perpendicular = true;  ///< "Perpendicular"
    double m_angleOffset = 30.0;  ///< "AngleOffset"
};

/// The stripe pattern of one region.
struct MTTStripeParameters
{
    void SetDefaults() { *this = MTTStripeParameters(); }

    double m_offset = 0.1;        ///< "Offset"
    double m_width = 10.0;        ///< "Width"
    double m_overlap = 0.2;       ///< "Overlap"
    double m_angle = 90.0;        ///< "Angle"
    bool m_perpendicular = false; ///< "Perpendicular" (the hatch's default is true)
    double m_angleOffset = 30.0;  ///< "AngleOffset"
    MTTHatchParameters m_hatch;   ///< "HatchParameters"
};

/// One exposure region.
struct MTTRegionParameters
{
    void SetDefaults() { *this = MTTRegionParameters(); }

    bool m_enabled = true;             ///< "Enabled"
    MTTProcessParameters m_process;    ///< "ProcessParameters"
    MTTContourParameters m_contour;    ///< "ContourParameters"
    MTTStripeParameters m_stripe;      ///< "StripeParameters"
    double m_overlapWithVolume = 0.05; ///< "OverlapWithVolume"
    double m_minimalWidth = 0.05;      ///< "MinimalWidth"
};

/// How one kind of geometry (a part or its support) is exposed.
struct MTTParameters
{
    /// Everything back to the defaults but the name and the identifier.
    void SetDefaults();

    MTTRegionParameters m_volume;              ///< "VolumeParameters"
    MTTRegionParameters m_downfacing;          ///< "DownfacingParameters"
    MTTRegionParameters m_upfacing;            ///< "UpfacingParameters"
    double m_sliceThickness = 0.1;             ///< "SliceThickness"
    std::string m_name;                        ///< "Name"
    std::string m_id;                          ///< "ID"
    std::string m_supportFileMask = "s_*.mtt"; ///< "SupportFileMask"
    bool m_enabled = true;                     ///< "IsEnabled"
};

/// The slicer configuration: complex profiles by identifier, the default profile's name, a slice
/// thickness and whether all slices go into one file. Its elements are written into the element that
/// its owner opened.
class MSAXMttSlicer : public ISAXPersist
{
public:
    /// The profile of one kind of part: one set for the part and one for its support.
    class MTTComplexProfile : public ISAXPersist
    {
    public:
        /// Both sets with their defaults, then SetDefaults: the support's down- and up-facing regions
        /// are off.
        MTTComplexProfile();
        MTTComplexProfile(MTTComplexProfile const& other);
        MTTComplexProfile& operator=(MTTComplexProfile const& other) = default;

        /// Switches the support's down- and up-facing regions off; changes nothing else.
        void SetDefaults() override;
        /// "PartProfile" and "SupportProfile" are read into their sets (each reset first).
        bool HandleTag(std::string const& tag, MSAXReader& reader) override;
        /// "PartProfile" then "SupportProfile"; false when the part profile was not written, else the
        /// support profile's result.
        bool Write(MSAXWriter& writer) const override;

        MTTParameters m_partProfile;    ///< "PartProfile"
        MTTParameters m_supportProfile; ///< "SupportProfile"
    };

    MSAXMttSlicer() = default;

    /// The slice thickness and the single-file switch back to their defaults; the profiles and the
    /// default profile's name stay.
    void SetDefaults() override;
    /// Reads its values and the profiles of "MTTComplexProfiles". A profile enters the map (under the
    /// identifier of its part profile, never replacing an entry) when the reader releases its
    /// handlers, so this object must outlive the reader.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The values, then every profile in key order; false when a profile could not be written.
    bool Write(MSAXWriter& writer) const override;

    std::map<std::string, MTTComplexProfile> m_profiles; ///< "MTTComplexProfiles"
    std::string m_defaultProfile;                        ///< "DefaultProfile"
    double m_sliceThickness = 0.1;                       ///< "SliceThickness"
    bool m_sliceToSingleFile = true;                     ///< "SliceToSingleFile"
};
