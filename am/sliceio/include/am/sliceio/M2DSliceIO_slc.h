#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/I2DSliceIOFileSizeEstimate.h"

#include <cstdint>

// SLC contour files: a text header ended by CR, LF and the byte 26, 256 reserved bytes, a sampling table,
// one record per layer with its boundaries as float32 polylines in millimetres or inches, and a terminating
// record. Vector blocks are written as chains of joined vectors.
//
// Values are always in the file's unit, whatever resolution the writer is given. The boundary and vertex
// counts of a layer record are checked against what remains of the file before
// they are read; a count beyond it fails that layer.
class M2DSliceIO_slc : public I2DSliceIO, public I2DSliceIOFileSizeEstimate
{
public:
    M2DSliceIO_slc();
    ~M2DSliceIO_slc() override;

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
    void _EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                            std::vector<EstimatedRange>& layers) override;

private:
    // Internal units per file value.
    double _Step() const;
    // Parses one layer record into the input; false at the terminating record or the end of the file.
    bool _FetchLayer(MLayerInput& input, std::int64_t& z);
};
