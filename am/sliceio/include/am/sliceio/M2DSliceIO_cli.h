#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/I2DSliceIOFileSizeEstimate.h"

#include <cstdint>

// The binary Common Layer Interface: a text header between "$$HEADERSTART" and "$$HEADEREND", then binary
// layer commands. Writes the long form (32-bit floats and integers) or the short form (16-bit integers) and
// reads both. Lengths are file steps of units / resolution internal units.
//
// Every count read from a file is checked against what remains of it before anything is read or
// allocated; a header whose "$$UNITS/" is not a positive number or gives a resolution of 0 is refused. The
// layers end where the file ends; a cut-off or unknown command, a bad count or direction and a coordinate
// that is not a usable number fail the read (HasReadError, GetLastError names the layer). A value the short form cannot
// hold (a coordinate or z outside 0 to 65535 steps, a polyline of more than 65534 points) and a layer count
// the header field cannot hold fail the file (GetLastError names the reason) instead of writing damage.
class M2DSliceIO_cli : public I2DSliceIO, public I2DSliceIOFileSizeEstimate
{
public:
    M2DSliceIO_cli();
    ~M2DSliceIO_cli() override;

    // The header declares "Hatchings", "DownSkinFills" and "UpSkinFills" instead of "part1".
    bool labelsByVectorType = false;
    // 1 writes the long form, 0 the short form; any other value makes every layer write fail. Reading a
    // layer sets it to the form of that layer's command.
    std::int32_t binaryFormat = 1;

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    // The flag tells whether hatches are read (false skips them).
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    // Layer commands each followed by the next one or by the end of the file.
    void _TakeHeightOnlyLayers(ITarget2DSlices* target, bool flag, std::vector<HeightOnlyLayer>& layers,
                               std::size_t max) override;
    bool _ReadFooter(ITarget2DSlices* target) override;
    void _EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                            std::vector<EstimatedRange>& layers) override;

private:
    // V is the type of coordinates and z, I that of ids, dir and counts.
    template <class V, class I>
    bool _TypedWriteLayer(long z, std::vector<M2DSlice const*> const& slices,
                          std::vector<ISource2DSlices const*> const& sources, std::int64_t blockLimit);
    template <class V, class I> bool _TypedReadContour(MLayerInput& input);
    template <class V, class I> bool _TypedReadVectorBlock(MLayerInput& input, bool flag, std::int64_t id);
    // The commands of one layer after its layer command, each in the form its code names.
    bool _ReadCommands(MLayerInput& input, bool flag);
    // Reads one layer into the input; z gets the layer's height (internal units).
    bool _FetchLayer(MLayerInput& input, bool flag, std::int64_t& z);
    // Whether every value of the layer fits the short form.
    bool _FitsShortForm(std::vector<M2DSlice const*> const& slices) const;

    // The open-polyline chain of the layer being read (internal units).
    std::int64_t m_chainStartX = 0, m_chainStartY = 0;
    std::int64_t m_previousEndX = 0, m_previousEndY = 0;
    bool m_chainOpen = false; // a previous end exists
    long long m_fileEnd = 0;  // the size of the file being read
    // The height of the last layer written, as the file holds it: a reader takes layers that do not rise
    // for a damaged file, so the writer refuses them.
    double m_lastWrittenZ = 0;
    bool m_layerWritten = false;
};
