#pragma once
// The G-code settings of an FDM build: feed rates, extrusion factors and Z offsets of each kind of
// toolpath (a default set and per-part sets), nozzle, bed, retraction, hop, raft, brim and skirt
// settings, and the G-code text blocks. Lengths are millimetres, feed rates mm per minute, extrusion
// factors per cent (100 nominal), temperatures whole degrees Celsius with -1 for "not heated". Arrays
// of three are indexed by nozzle (tools T0 to T2).

#include "am/buildparams/gcode/GCodeRichLine.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GCodeParameters
{
public:
    /// Feed rates of each kind of toolpath; the field order is fixed (callers address fields by position).
    struct Speeds
    {
        float jump = 2300;            ///< travel moves without extrusion
        float contour = 1500;         ///< part contours
        float hatch = 2000;           ///< part infill
        float supportContour = 2500;  ///< support perimeters
        float support = 2500;         ///< support volume
        float supportRoof = 2500;     ///< support roof
        float downskin = 1000;        ///< downward-facing surfaces
        float upskin = 1000;          ///< upward-facing surfaces
        float downskinContour = 600;  ///< contours of downward-facing surfaces
        float upskinContour = 1000;   ///< contours of upward-facing surfaces
        float retraction = 2300;      ///< retraction of nozzle 0
        float retractionRestart = 2300; ///< pushing the filament back after a retraction (as retraction)
        float brim = 1800;
        float skirt = 1800;
        float raft = 1800;            ///< raft base layer
        float raftFollowing = 1800;   ///< following raft layers
        float firstLayers = 100;      ///< the first layers of parts
    };

    /// Extrusion factors in per cent; the field order is fixed.
    struct Extrusions
    {
        float firstLayers = 100;
        float contour = 100;
        float hatch = 100;
        float supportContour = 100;
        float support = 100;
        float supportRoof = 100;
        float downskin = 100;
        float upskin = 100;
        float downskinContour = 100;
        float upskinContour = 100;
        float spare = 100; ///< copied with the record, not used
        float brim = 100;
        float skirt = 100;
        float raft = 100;
        float raftFollowing = 100;
    };

    /// Z offsets in mm; the field order is fixed.
    struct ZOffsets
    {
        float contour = 0;
        float hatch = 0;
        float supportContour = 0;
        float support = 0;
        float supportRoof = 0;
        float downskin = 0;
        float upskin = 0;
        float downskinContour = 0;
        float upskinContour = 0;
        float brim = 0;
        float skirt = 0;
        float raft = 0;
        float raftFollowing = 0;
    };

    /// The minimal printing time of a layer.
    struct LayerPrintingTime
    {
        double minimalLayerPrintingTime = 0; ///< minutes; 0 = no minimum
        double minimalSpeed = 100;           ///< feed rate below which a layer is not slowed
        bool minimalLayerPrintingTimeWait = false;
    };

    using Lines = std::vector<GCodeRichLine>;

    /// The record defaults, every other setting zero, false or empty, then init().
    GCodeParameters();
    virtual ~GCodeParameters();
    GCodeParameters(GCodeParameters const&);
    GCodeParameters& operator=(GCodeParameters const&);

    /// Resets the machine settings and the header, footer, custom start and end code and the
    /// after-layer code ("G92 E0") to their defaults. The records, per-part maps, additional codes,
    /// pre-layer and tool-switch codes, custom tool-switch lists, layer printing time,
    /// useFinalRaftLayerTemperature, raftFollowingHeight, raftPartExtraDistance and brimEnabled stay.
    void init();

    /// Rebuilds headerLines and footerLines from the temperature settings: only the nozzles and the
    /// bed that have a temperature are heated (and waited for when asked) and switched off again.
    /// Nothing else changes. A subclass with further writer settings overrides it and calls this one.
    virtual void update();

    /// Throw std::out_of_range ("array::at") for a nozzle of 3 or more; nothing changes then.
    void SetFilamentWidth(float width, long nozzle);
    /// Also sets the nozzle's wire width when that is still 0.
    void SetNozzleSize(float size, long nozzle);

    /// The custom start and end code as one text with ';' after each line, and back.
    std::string GetCustomGCodeMultiLine() const;
    void SetCustomGCodeMultiLine(std::string const& text);
    std::string GetCustomEndGCodeMultiLine() const;
    void SetCustomEndGCodeMultiLine(std::string const& text);
    /// The same for a nozzle's custom tool-switch code; std::out_of_range for a nozzle of 3 or more.
    std::string GetCustomToolSwitchFromNozzleMultiLine(unsigned long nozzle) const;
    void SetCustomToolSwitchFromNozzleMultiLine(std::string const& text, unsigned long nozzle);
    std::string GetCustomToolSwitchToNozzleMultiLine(unsigned long nozzle) const;
    void SetCustomToolSwitchToNozzleMultiLine(std::string const& text, unsigned long nozzle);

    /// The record stored under exactly `index`, else the default record; -1 always gives the default.
    Speeds const& GetSpeeds(long index) const;
    Extrusions const& GetExtrusions(long index) const;
    ZOffsets const& GetZOffsets(long index) const;
    /// Stores a copy under `index`, replacing an earlier one.
    void SetSpeeds(long index, Speeds const& record);
    void SetExtrusions(long index, Extrusions const& record);
    void SetZOffsets(long index, ZOffsets const& record);

    /// Appends copies of `lines` to the codes before `layer` (0: every layer); an empty list adds no entry.
    void AddPreLayer(Lines const& lines, unsigned long layer);
    /// Appends copies of `lines` to the codes of switching to `nozzle` from `layer` on.
    void AddToolSwitchCommands(unsigned long nozzle, unsigned long layer, Lines const& lines);
    /// Before a layer: the every-layer codes, then those of the layer (n > 0).
    Lines GetPreLayer(unsigned long layer) const;
    /// After a layer: those of the layer, then (n > 0) the every-layer codes.
    Lines GetPostLayer(unsigned long layer) const;

    std::map<std::string, std::vector<std::string>> const& GetAdditionalCodes() const { return additionalCodes; }
    /// Sets the named code block, replacing one of that name.
    void AddAdditionalCodes(std::string const& name, std::vector<std::string> const& lines);

    Speeds speeds;
    Extrusions extrusions;
    ZOffsets zOffsets;
    std::map<long, Speeds> speedsByIndex;         ///< per part, by the index of its slice vectors
    std::map<long, Extrusions> extrusionsByIndex;
    std::map<long, ZOffsets> zOffsetsByIndex;
    std::array<bool, 3> hopEnabled{};
    bool firstLayersEnabled = false;
    std::array<bool, 3> retractionEnabled{};
    bool useCustomStartCode = false;
    bool useCustomEndCode = false;
    std::array<bool, 3> useCustomToolSwitchFrom{};
    std::array<bool, 3> useCustomToolSwitchTo{};
    float layerHeight = 0;
    float zStart = 0;
    std::array<float, 3> retractionLength{};
    std::array<float, 3> retractionRestartLength{};
    std::array<float, 3> retractionThreshold{};
    std::array<float, 3> retractionSpeed{};
    std::array<float, 3> retractionRestartSpeed{};
    std::array<float, 3> hopThreshold{};
    std::array<float, 3> hopHeight{};
    std::array<float, 3> hopSpeed{};
    std::uint32_t firstLayersCount = 0;
    float firstLayersPercentage = 0;
    std::array<std::int64_t, 3> nozzleTemperature{};
    std::int64_t bedTemperature = 0;
    std::int64_t finalRaftLayerTemperature = 0;
    bool useFinalRaftLayerTemperature = true;
    bool waitForNozzleTemperature = false;
    bool waitForBedTemperature = false;
    bool raftEnabled = false;
    float raftHeight = 0;
    float raftFollowingHeight = 0;
    float raftPartExtraDistance = 0;
    bool brimEnabled = false;
    bool skirtEnabled = false;
    std::array<float, 3> nozzleSize{};
    std::array<float, 3> filamentWidth{};
    std::array<float, 3> wireWidth{}; ///< 0 = not set
    std::map<std::string, std::vector<std::string>> additionalCodes;
    Lines headerLines;
    Lines footerLines;
    std::map<unsigned long, Lines> preLayerLines;  ///< 0: every layer, n: layer n
    std::map<unsigned long, Lines> postLayerLines; ///< 0: every layer, n: layer n
    /// Nozzle switched to, then the layer number from which the lines apply.
    std::map<unsigned long, std::map<unsigned long, Lines>> toolSwitchLines;
    Lines customStartLines;
    Lines customEndLines;
    std::array<Lines, 3> customToolSwitchFromLines;
    std::array<Lines, 3> customToolSwitchToLines;
    LayerPrintingTime layerPrintingTime;
    /// Shift of the machine's coordinates (x, y, z), internal units.
    std::array<std::int64_t, 3> positionOffset{};
};
