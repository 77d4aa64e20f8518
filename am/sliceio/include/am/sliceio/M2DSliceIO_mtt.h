#pragma once

#include "am/sliceio/M2DSectionedLayerFile.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class M2DSliceVectorBlock;
namespace LayerFileSupport::ReadAhead
{
struct Layer;
}

// The MTT layer file of laser-melting machines (file-type code 51), plain or as the compressed container.
//
// Writing: the header holds one model section per "PartID" of the sources, with the part's "PartName", its
// top slice and the build styles ("SLMBuildStyles") of the part (every ID but 16, 17 and 19), its wall
// supports (19) and its volume supports (16, 17). A source without "PartID", "IsSupport" or
// "IsVolumeSupport", or a build style without one of its nine properties, fails the header naming it. Each
// layer holds a polygon section per chain of border vectors and a hatch section per hatch block (the
// support style 19 always as hatches), each naming IndexModel and IndexProcessParameters (0 to 32,767, else
// the layer fails); contours and points are not written. A layer with nothing to write is an empty layer
// section; a layer below z 0 fails the file. Coordinates are floats in the file unit.
//
// Reading takes MTT and SLM files and compressed containers of both. Polygons come back as vector chains,
// hatches as vectors, typed by build style ID; z = seek-table z x MUnit::GetIE() / the file's z unit.
// Consecutive seek-table entries of one z are the sections of one layer and read as one slice.
class M2DSliceIO_mtt : public M2DSectionedLayerFile
{
public:
    struct BuildStyle
    {
        long id = 0;
        long pointDistance = 0;
        long exposureTime = 0;
        float laserFocus = 0;
        float laserPower = 0;
        float laserSpeed = 0;
        float laserPowerFactor = 0;
        float laserSpeedFactor = 0;
        long laserIndex = 0;
        std::string name; // written by the SLM file only
    };
    // One part and its supports as the header describes them.
    struct ModelInfoMap
    {
        long modelId = 0;
        long topSlice = 0;
        std::string name;
        std::string strategyName;    // written by the SLM file only
        std::string strategyComment; // written by the SLM file only
        std::vector<BuildStyle> buildStyles;
        bool partFound = false;
        bool supportsFound = false;
        bool volumeSupportsFound = false;
    };
    // A piece of a vector block written as one polygon or hatch section: vectors [first, end).
    struct VectorBlockExtract
    {
        M2DSliceVectorBlock const* block = nullptr;
        bool polygon = false;
        unsigned long first = 0;
        unsigned long end = 0;
    };

    static constexpr char const* FileId = "MTT-Layerfile";
    static constexpr long MaxIndex = 32767;

    explicit M2DSliceIO_mtt(bool compressed = false);
    ~M2DSliceIO_mtt() override;

    // The models written, or read from the header (by model ID, file order kept in the vector).
    std::vector<ModelInfoMap> const& GetModels() const { return m_models; }

    // While a scan takes layers parsed ahead, the file stays where it is and the position after the last
    // layer taken stands for it; seeking, or any other read, first places the file there.
    long long _TellFilePos() override;
    bool _SeekFilePos(long long position) override;

    // The vector type of a build style ID.
    static e2DSliceVectorType _GetVectorTypeFromBuildStyleId(long id);
    // The top slice of a model among the sources (0 when id is not positive or no part has it).
    static long _CalcModelTopSlice(std::vector<ISource2DSlices const*> const& sources, long id);
    // The pieces of a block, appended to `pieces`.
    static void _GetVectorBlockType(M2DSliceVectorBlock const* block, std::vector<VectorBlockExtract>& pieces);
    static long long _CalcBuildStyleSectionSize(BuildStyle const& style);

protected:
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    bool _ReadFooter(ITarget2DSlices* target) override;

    // --- writing ---
    // Collects the models of the sources into GetModels(); false with a reason.
    bool _GetBuildStyleListNameAndTopSlice(std::vector<ISource2DSlices const*> const& sources);
    // Takes what the first part source of a model gives beyond its build styles (name, top slice).
    virtual bool _TakePartSource(ModelInfoMap& model, ISource2DSlices const* source,
                                 std::vector<ISource2DSlices const*> const& sources);
    bool _WriteLayerSection(std::vector<M2DSlice const*> const& slices);
    bool _PieceIndices(VectorBlockExtract const& piece, long long& m, long long& p);
    virtual long long _CalcVectorBlockSectionSize(VectorBlockExtract const& piece, long long m, long long p) const;
    virtual bool _WritePiece(VectorBlockExtract const& piece, long long m, long long p, long long size,
                             long long& count);
    // Writes item 19 (polygon) or 20 (hatch) with the piece's coordinates in the file unit.
    bool _WritePieceCoordinates(VectorBlockExtract const& piece, long long& count);

    bool _CloseFile() override;

    // --- reading ---
    // The vector type a read section of this build style ID gets.
    virtual e2DSliceVectorType _VectorTypeOf(long id) const { return _GetVectorTypeFromBuildStyleId(id); }
    // A reader of the same kind, which the scan gives the header's models and seek table and parses layers
    // with on a thread of its own.
    virtual std::unique_ptr<M2DSliceIO_mtt> _NewLayerReader() const;

    std::vector<ModelInfoMap> m_models;

private:
    struct LoadedBlock;
    struct PrefetchPiece;
    struct LayerPrefetch;

    // --- writing ---
    bool _GetBuildStyles(ISource2DSlices const* source, int kind, std::vector<BuildStyle>& styles);
    bool _WriteModelSection(ModelInfoMap const& model, long long& count);
    bool _WriteBuildStyleSection(BuildStyle const& style, long long& count);

    // --- reading ---
    // The header and seek table after the file is opened for reading; false with a reason.
    bool _ReadHeaderSections();
    bool _LoadModelInfo(long long size);
    bool _LoadModelBuildStyle(ModelInfoMap& model, long long size);
    bool _FetchLayer(MLayerInput& input, std::size_t index);
    bool _LoadLayer(long long size, MLayerInput& input);
    bool _LoadBlock(long long size, bool polygon, LoadedBlock& block);
    void _AddBlock(MLayerInput& input, LoadedBlock const& block);
    // The seek-table index of the layer to read next: the one at the file position when there is one,
    // else the next in order.
    bool _NextLayerIndex(std::size_t& index);
    // The end of the run of seek-table entries from `index` on that share its z: the sections of one layer
    // (an SLM layer's recoating slices follow its other slices at the same z). The next layer starts there.
    std::size_t _LayerEnd(std::size_t index);
    // A scan that builds its layers, from seek-table index `index` on, parses them ahead on worker threads
    // when the file is large enough for several: layer [index, end) is then taken from them into the scan's
    // slice and `info`, and the file placed after it. False, leaving the layer to be read here, when no
    // worker has it whole (the layer is damaged, the scan went out of order, or nothing is read ahead).
    bool _TakePrefetched(std::size_t index, std::size_t end, M2DSliceContainerScanInfo& info);
    void _StartPrefetch(std::size_t index);
    // Parses the sections [index, end) of the seek table into `layer`, as the scan of one layer does.
    void _PrefetchLayer(std::size_t index, std::size_t end, LayerFileSupport::ReadAhead::Layer& layer);
    // Ends the reading ahead, placing the file after the last layer taken.
    void _StopPrefetch();

    std::map<long long, std::size_t> m_layerAt; // layer position -> seek-table index
    std::size_t m_nextLayer = 0;
    std::vector<float> m_floats; // the coordinates of the piece being written
    // The coordinates of the section being read: its size only grows, so that it is zero-filled once.
    std::vector<float> m_coordinates;
    std::unique_ptr<LayerPrefetch> m_prefetch;
    bool m_prefetchTried = false; // since the header was read
};
