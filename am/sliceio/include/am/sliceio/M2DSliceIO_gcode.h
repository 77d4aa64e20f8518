#pragma once

#include "am/sliceio/GCodeProfile.h"
#include "am/sliceio/INozzleSwitchHook.h"

#include "am/common/properties/PersistentProperties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class M2DSliceVectorBlock;

// The FDM G-code writer (file-type code 50), a writer only: header with resolved tags, skirt, brim and raft,
// one sequence per part layer (layer comment, Z, hook lines, pre-layer lines, moves, post-layer lines, the
// layer-time wait) and the footer. Internal units become millimetres by a fixed division by 10000.
//
// Every failed write makes the file fail (see I2DSliceIO); so do a nozzle index outside 0 to 2, a
// filament width of a nozzle in use that is not a positive finite number and a move that would leave the
// profile's move area (GetLastError names them).
class M2DSliceIO_gcode : public I2DSliceIO_gcode
{
public:
    // The toolpath kind of a vector block: derived from its vector type and support flag, or forced for the
    // raft, brim and skirt.
    enum ToolpathKind : unsigned int
    {
        Contour = 0,
        Infill = 1,
        SupportInfill = 2,
        Raft = 3,
        DownSkinInfill = 4,
        UpSkinInfill = 5,
        FollowingRaft = 6,
        Brim = 7,
        Skirt = 8,
        DownSkinContour = 9,
        UpSkinContour = 10,
        SupportPerimeter = 11,
        SupportRoof = 12
    };

    M2DSliceIO_gcode();
    ~M2DSliceIO_gcode() override;

    // Takes ownership of the hook; one installed before is deleted.
    void SetNozzleSwitchHook(std::unique_ptr<INozzleSwitchHook> hook);
    // The layer height used for extrusion amounts until the next header sets it from the profile.
    void SetSliceThickness(float thickness);

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    bool _ReadFooter(ITarget2DSlices* target) override;

    // --- Lines (file structure) ---
    // The only way text reaches the file: an empty text writes nothing; a line feed is added when the
    // text does not end with one. With substitution the "%%" tags are resolved and the reset flags are not
    // applied; without it the reset flags set the tracked positions to 0.
    bool _WriteLine(GCodeRichLine const& line, bool substitute);
    bool _WritePreLayer(unsigned long n);
    bool _WritePostLayer(unsigned long n);
    bool _WriteZValue(float z, float f);
    bool _WriteLayerNumber(unsigned long n);
    bool _WriteNozzleTemperature(long t);
    bool _WriteBedTemperature(long t);
    bool _WriteNozzleWait(long t);
    bool _WriteBedWait(long t);
    bool _WriteWaitSeconds(double s);
    bool _WriteComment(std::string text);
    bool _WriteSkirt();
    bool _WriteBrim();
    bool _WriteRaft();
    bool _EndLayerWait();

    // --- Moves ---
    bool _WriteVectorBlock(M2DSliceVectorBlock const* block, int kind);
    bool _WriteJumpTo(float x, float y, unsigned int kind, long nozzle);
    bool _WriteJumpLine(float x, float y);
    bool _WriteMoveTo(float x, float y, float e);
    bool _WriteRetraction(long n);
    bool _WriteRetractionBack(long n);
    bool _WriteSpeedValue(float f);
    bool _WriteZOffset(float d);
    bool _WriteZOffsetBack(float d);
    bool _WriteAllVectorBlocks(M2DSliceConstDataItems const& items);
    // Filament length (mm) for a wire of `length` mm of the kind on nozzle n with the extrusion factor.
    float _GetExtrusionFromCylindricVolume(float length, int kind, long n, float factor) const;
    // Estimated minutes of the layer; `slowest` receives the lowest feed rate used.
    double _GetEstimatedLayerPrintingTime(M2DSliceConstDataItems const& items, double& slowest) const;
    // The layer-time rule: sets estimatedLayerTime, speedFactor and extraWait.
    void _ReducePrintingSpeed(M2DSliceConstDataItems const& items);
    unsigned int _GetToolpathKind(M2DSliceVectorBlock const* block) const;
    float _GetSpeedForType(unsigned int kind, long index) const;
    float _GetExtrusionFactor(unsigned int kind, long index) const;
    float _GetZOffset(unsigned int kind, long index) const;
    // IndexPrintHead; 0 when unset (-1). Other values outside 0 to 2 are returned as they are.
    long _GetNozzleIndex(M2DSliceVectorBlock const* block) const;
    float _GetReducedSpeedValue(float f) const { return float(double(f) * speedFactor); }
    float _GetJumpLength(float x, float y) const;
    float _GetJumpLength(float x1, float y1, float x2, float y2) const;
    bool _CheckLastCoordinate(float x1, float y1, float x2, float y2) const { return x1 == x2 && y1 == y2; }
    float _ConvertUnits(long v) const { return float(double(v) / 10000.0); }
    float _GetZIncrement(long z) const;

    // --- Nozzle switch ---
    bool _WriteNozzleSwitch(long n, float x, float y);

    GCodeState state;
    std::int64_t lastLayerZ = -2147483648LL;
    std::unique_ptr<INozzleSwitchHook> nozzleSwitchHook;
    std::uint64_t layerIndex = 0;
    std::uint64_t lastLayerNumber = ~std::uint64_t(0);
    float sliceThickness = 0;
    bool raftWritten = false;
    bool brimWritten = false;
    bool skirtWritten = false;
    bool preLayerWritten = false;
    std::uint64_t raftLayerCount = 0;
    double estimatedLayerTime = 0;
    double speedFactor = 1.0;
    double extraWait = 0;
    PersistentProperties tagProperties;
    // The toolpath kind of the block being written, for messages; past SupportRoof before the first block.
    unsigned int movingKind = ~0u;

private:
    // Writes raw bytes; true when all went out.
    bool _WriteBytes(char const* data, std::size_t n);
    bool _IsFirstLayer() const;
    bool _HasCurrentNozzle() const;
    // A nozzle the writer may use: 0 to 2. Otherwise records an error naming it and answers false.
    bool _CheckNozzle(long n, char const* what);
    // The filament width of a nozzle that extrudes must be positive and finite; otherwise an error.
    bool _CheckFilamentWidth(long n);
    // A move to (x, y) mm must end inside the profile's move area; otherwise an error naming the move, its
    // toolpath kind and the area.
    bool _CheckInsideMoveArea(float x, float y);
    bool _WriteHookLines(unsigned long nozzle);
    bool _WriteLines(std::vector<GCodeRichLine> const& lines);
    bool _WriteSlice(M2DSlice const& slice, unsigned int kind);
};
