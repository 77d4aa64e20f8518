#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include <cstdint>

// SLI slice files of stereolithography machines: a text header of "-KEY value" fields ended by a fixed byte
// sequence, then per layer a z and typed records of line segments in unsigned 16-bit file steps of
// units / resolution internal units. The hatch distances of the sources travel in the header.
//
// A header whose "-RES" is 0 is refused (every length is divided by it), and so is a header number that
// does not fit its 16 bits (a resolution above 65535 is refused by the writer too); a record's value count
// is checked against what remains of the file before it is read. The layers end where the file ends; an
// unknown record type and a cut-off record fail the read (HasReadError, GetLastError names the layer). A
// coordinate or z outside 0 to 65535 steps fails the file (GetLastError names it) instead of being written
// wrapped.
class M2DSliceIO_sli_3ds : public I2DSliceIO
{
public:
    M2DSliceIO_sli_3ds();
    ~M2DSliceIO_sli_3ds() override;

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    // The flag tells whether vector records are read (false skips them).
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    bool _ReadFooter(ITarget2DSlices* target) override;

private:
    // Parses one layer into the input; z gets its height (internal units).
    bool _FetchLayer(MLayerInput& input, bool flag, std::int64_t& z);
    // Reads the number after a header keyword found at the read position (16 bits, as the header holds).
    bool _ReadHeaderNumber(std::uint16_t& value);
};
