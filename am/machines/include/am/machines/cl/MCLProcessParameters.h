#pragma once

#include "am/machines/cl/MCLScanParameters.h"

#include <iosfwd>
#include <string>
#include <vector>

/// How the layers of a component are turned into scan data: beam compensation, skin band,
/// incremental offset contours, the island and hatching patterns of the core and the data extents.
class MCLPostProcessParameters : public ISAXPersist
{
public:
    /// The layers this record applies to: those whose index modulo the multiplicity is the phase.
    struct ParametersMultiplicity
    {
        unsigned long m_multiplicity = 1;
        unsigned long m_phase = 0;
    };
    /// The order of the vector kinds; carried along and copied, not stored.
    struct VectorOrder
    {
        struct Sorting
        {
            Sorting();
            std::int32_t m_order[6];
        };
        Sorting m_sorting;
    };

    /// The largest skin width: the whole area is skin, there is no core.
    static constexpr long kNoCore = 2147483647;

    void SetNoCore() { m_skinWidth = kNoCore; }
    void SetNoSkin() { m_skinWidth = 0; }
    /// Store the count and interval of that side, then fill its list as UpdateIndividualOffsets does.
    void SetIncrementalInsideOffset(unsigned long count, long interval);
    void SetIncrementalOutsideOffset(unsigned long count, long interval);
    /// Fills an empty list of a side whose count is above 0 with interval x 1, x 2, ...; a list that
    /// holds entries stays as it is.
    void UpdateIndividualOffsets() const;

    /// Compares islands, hatching, compensation, skin, the compensated-contour flag, counts, intervals
    /// and extents; not the multiplicity, the vector order or the offset lists.
    bool operator==(MCLPostProcessParameters const& other) const;
    bool operator!=(MCLPostProcessParameters const& other) const { return !(*this == other); }

    /// Takes its elements; "IslandParameters" and "HatchingParameters" go to the nested records.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Checks the nested record that has just been read (see the reading errors of MCLSaxHelper).
    void HandleEndTag(std::string const& tag) override;
    /// The value list ends at its first length that cannot be written; the nested records follow in
    /// any case. The result is the conjunction of the list and both records.
    bool Write(MSAXWriter& writer) const override;

    ParametersMultiplicity m_multiplicity;     ///< not stored
    MCLIslandParameters m_islands;             ///< "IslandParameters"
    MCLHatchingParameters m_hatching;          ///< "HatchingParameters"
    VectorOrder m_vectorOrder;                 ///< not stored
    long m_beamCompensation = 2500;            ///< "BeamCompensation"
    long m_skinWidth = 20000;                  ///< "SkinWidth"; kNoCore: no core, 0: no skin
    std::int32_t m_offsetsFromCompensated = 1; ///< offsets from the compensated contour; not stored
    unsigned long m_insideOffsetCount = 0;     ///< "InsideOffsetCount"
    long m_insideOffsetInterval = 0;           ///< "InsideoffsetInterval"
    unsigned long m_outsideOffsetCount = 0;    ///< "OutsideOffsetCount"
    long m_outsideOffsetInterval = 0;          ///< "OutsideoffsetInterval"
    mutable std::vector<long> m_insideOffsets;  ///< one distance per inside contour; not stored
    mutable std::vector<long> m_outsideOffsets; ///< one distance per outside contour; not stored
    long m_dataMin[3] = {0, 0, 0};             ///< "DataMinValueX", "DataMinValueY", "DataMinValueZ"
    long m_dataMax[3] = {0, 0, 0};             ///< "DataMaxValueX", "DataMaxValueY", "DataMaxValueZ"
};

/// Seventeen labelled lines: skin, compensation, offsets, islands and hatching.
std::ostream& operator<<(std::ostream& out, MCLPostProcessParameters const& parameters);

/// The build: references, platform dimensions, powder dose, switches, quadrants and the platform's
/// post-processing record.
class MCLPlatformParameters : public ISAXPersist
{
public:
    MCLPostProcessParameters& GetPostProcessParameters() { return m_postProcess; }
    MCLPostProcessParameters const& GetPostProcessParameters() const { return m_postProcess; }
    bool GetPreprocessSlices() const { return m_preprocessSlices; }
    void SetPreprocessSlices(bool on) { m_preprocessSlices = on; }
    bool GetScanOptimization() const { return m_scanOptimization; }
    void SetScanOptimization(bool on) { m_scanOptimization = on; }

    bool operator==(MCLPlatformParameters const& other) const;
    bool operator!=(MCLPlatformParameters const& other) const { return !(*this == other); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Checks the quadrant record once it has been read.
    void HandleEndTag(std::string const& tag) override;
    /// The result is the conjunction of the value list, the post-processing and the quadrant records.
    bool Write(MSAXWriter& writer) const override;

    std::string m_buildReference;          ///< "BuildReference"
    std::string m_machineId;               ///< "MachineID"
    long m_platformTriple[3] = {0, 0, 0};  ///< not stored
    long m_platform[3] = {0, 0, 0};        ///< "PlatformX", "PlatformY", "PlatformZ"
    double m_powderDoseFactor = 1.0;       ///< "PowderDoseFactor"
    bool m_preprocessSlices = false;       ///< "PreprocessSlices"
    bool m_scanOptimization = false;       ///< "ScanOptimization"
    MCLQuadrantParameters m_quadrants;     ///< "QuadrantParameters"
    MCLPostProcessParameters m_postProcess; ///< "PlatformProcessParameters"
};

/// The diagnostic trace file of the Concept Laser slicing.
class MCLTracingParameters : public ISAXPersist
{
public:
    /// Tracing on, all slices, the file DefaultTraceFileName().
    MCLTracingParameters();

    /// The default trace file: "ConceptLaserTrace.log" in the process's temporary folder.
    static std::string DefaultTraceFileName();
    /// `name` reduced to its last path component (a name without one gives the default's) and placed
    /// in the process's temporary folder. Names read from files and property sets pass through it.
    static std::string SafeTraceFileName(std::string const& name);

    void SetTraceFileName(std::string const& name) { m_traceFileName = name; }
    std::string GetTraceFileName() const { return m_traceFileName; }
    void SetEnabled(bool enabled, bool addAllSlices)
    {
        m_enabled = enabled;
        m_addAllSlices = addAllSlices;
    }
    bool GetEnabled() const { return m_enabled; }
    bool GetAddAllSlices() const { return m_addAllSlices; }

    bool operator==(MCLTracingParameters const& other) const;
    bool operator!=(MCLTracingParameters const& other) const { return !(*this == other); }

    /// "TraceFileName" is stored as SafeTraceFileName of its text.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The result is that of writing the file name.
    bool Write(MSAXWriter& writer) const override;

    std::string m_traceFileName; ///< "TraceFileName"
    bool m_enabled = true;       ///< "TracingEnabled"
    bool m_addAllSlices = true;  ///< "AddAllSlices"
};
