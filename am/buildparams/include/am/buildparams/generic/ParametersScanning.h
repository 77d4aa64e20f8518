#pragma once
// The laser scanning settings: scan areas with their cure depths and the scan parameters of each kind
// of scan vector, with their element handler.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace GenericBuildParameters
{

class ParametersScanning
{
public:
    /// Cure depths of a scan area; -1 means "not set" for power and focus.
    struct CureDepths
    {
        bool operator==(CureDepths const&) const = default;
        double laserPower = -1;
        double laserFocus = -1;
        double overCureBorder = 0.1;
        double overCureBorderDown = 0.1;
        double overCureBorderUp = 0.1;
        double overCureHatching = 0.1;
        double overCureHatchingDown = 0.1;
        double overCureHatchingUp = 0.1;
    };
    struct ParametersScanArea : CureDepths
    {
        bool operator==(ParametersScanArea const&) const = default;
        double scaleFactorX = 1.0;
        double scaleFactorY = 1.0;
    };
    /// The settings of one kind of scan vector.
    struct ScanParameters
    {
        bool operator==(ScanParameters const&) const = default;
        std::int64_t exposureTime = 1;
        float focus = 0;
        std::int64_t laserIndex = 1;
        std::int64_t pointDistance = 1;
        float power = 0;
        float speed = 1.0f;
    };
    struct OffsetVariationParameters
    {
        bool operator==(OffsetVariationParameters const&) const = default;
        float speedMultiplier = 1.0f;
        float powerMultiplier = 1.0f;
    };
    /// The kinds stored in files.
    enum eScanKind : std::size_t
    {
        BorderContour = 0,
        FillContour = 4,
        Hatching = 6,
        ExternalSupport = 8,
        UpSkin = 9
    };
    struct ScanParameterSet
    {
        bool operator==(ScanParameterSet const&) const = default;
        std::array<ScanParameters, 30> kinds{}; ///< by kind of scan vector
        OffsetVariationParameters offsets;
    };

    ParametersScanning() : scanAreas(1) {}
    virtual ~ParametersScanning() = default;
    ParametersScanning(ParametersScanning const&) = default;
    ParametersScanning& operator=(ParametersScanning const&) = default;

    /// Grows the area list with default areas at the end, or cuts it to its first `n`.
    void SetNrOfScanAreas(unsigned long n) { scanAreas.resize(n); }
    unsigned long GetNrOfScanAreas() const { return scanAreas.size(); }

    /// Equal area lists; the scan parameter sets take no part.
    bool operator==(ParametersScanning const& other) const { return scanAreas == other.scanAreas; }

    std::vector<ParametersScanArea> scanAreas;
    ScanParameterSet scanParameters;
};

/// "ScanAreas" with one "AreaParameters" per area, then "ScanParameters" with "OffsetVariation" and
/// the groups of the stored kinds.
class ParametersScanningSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    static inline char const* const SCANPARAMETERS = "ScanParameters";
    static inline char const* const OFFSETS = "OffsetVariation";
    static inline char const* const BORDER = "BorderContour";
    static inline char const* const FILLCONTOUR = "FillContour";
    static inline char const* const HATCHING = "Hatching";
    static inline char const* const UPSKIN = "UpSkin";
    static inline char const* const EXTERNAL_SUPPORT = "ExternalSupport";
    static inline char const* const LASERINDEX = "LaserIndex";
    static inline char const* const SPEED = "Speed";
    static inline char const* const FOCUS = "Focus";
    static inline char const* const POWER = "Power";
    static inline char const* const POINTDISTANCE = "PointDistance";
    static inline char const* const EXPOSURETIME = "ExposureTime";
    static inline char const* const POWER_OFFSET = "PowerMultiplier";
    static inline char const* const SPEED_OFFSET = "SpeedMultiplier";

    ParametersScanningSax(ParametersScanning* parameters, Units units) : SaxUnitHelper(units), m_parameters(parameters) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersScanning* m_parameters;
};

} // namespace GenericBuildParameters
