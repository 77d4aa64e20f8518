/*
 * Writes and reads a line-based text layer file through the hooks of I2DSliceIO, so that tests can
 * see which calls arrive and with what values. Writing goes through m_file and fills the public
 * lists along the way; reading parses the same lines back into a slice. The public flags are set
 * by a test beforehand and make single hooks fail, and the two byte counts feed the size estimate.
 * The lists and flags live in the object, so they carry over when one object handles several
 * files.
 */
#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/I2DSliceIOFileSizeEstimate.h"
#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <cstdio>
#include <string>
#include <vector>

// A tiny text layer format for the framework tests: "H <layers>\n" header, one "L <z> <slices> <x1 y1 x2
// y2>..." line per layer (the vectors of every slice), "F\n" footer. It records what the framework hands it
// and can be told to report a write error or to refuse layers.
class TestFormat : public I2DSliceIO, public I2DSliceIOFileSizeEstimate
{
public:
    std::vector<long> layerZs;            // z of every _WriteLayer call
    std::vector<std::size_t> layerSlices; // slices per written layer
    // Indexes in call order; a new header does not clear them.
    std::vector<unsigned long> perContainer;
    std::vector<M2DSliceContainerIOProperties> headerProperties; // the property words at every header
    int headers = 0;
    bool failLayerWithError = false; // the next layer reports a write error
    bool refuseHeader = false;       // _ReadHeader answers false
    bool refuseFooter = false;       // _ReadFooter answers false
    long long layerBytes = 100;      // estimate per layer
    long long headerBytes = 240;     // estimate per file

    using I2DSliceIO::_ConvertDoubleToTextValue;
    using I2DSliceIO::_ReadTextValue;

protected:
    bool _OpenFile(std::string const&, MOpenMode) override { return true; }
    bool _CloseFile() override { return true; }
    bool _WriteHeader(std::vector<ISource2DSlices const*> const&) override
    {
        ++headers;
        headerProperties.push_back(m_properties);
        // Both layer lists start again with each header and so describe the latest file, while
        // headers and headerProperties grow over all files.
        layerZs.clear();
        layerSlices.clear();
        char line[64];
        std::snprintf(line, sizeof line, "H %lld\n", static_cast<long long>(m_properties.layerCount));
        m_file.WRITE_STRING(line);
        return true;
    }
    bool _WriteHeaderPerSliceContainer(unsigned long index) override
    {
        perContainer.push_back(index);
        return true;
    }
    bool _WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                     M2DSliceConstDataItems const& items) override
    {
        // Checked before anything is recorded or written, so a refused layer leaves no trace in
        // the lists. The flag stays set until the test clears it.
        if (failLayerWithError)
        {
            _SetWriteError("refused by the test");
            return false;
        }
        layerZs.push_back(z);
        layerSlices.push_back(items.m_slices.size());
        std::string line = "L " + std::to_string(z);
        // Vectors of all blocks run together on one line; items without a vector block add
        // nothing, and block types are not kept.
        for (auto const& item : items.m_items)
            if (auto const* b = item.GetVectorBlock())
                for (auto const& v : *b)
                    line += " " + std::to_string(v.x1) + " " + std::to_string(v.y1) + " " +
                            std::to_string(v.x2) + " " + std::to_string(v.y2);
        line += "\n";
        m_file.WRITE_STRING(line);
        return true;
    }
    bool _WriteFooter(std::vector<ISource2DSlices const*> const&) override
    {
        m_file.WRITE_STRING("F\n");
        return true;
    }
    bool _ReadHeader(ITarget2DSlices*) override
    {
        if (refuseHeader)
            return false;
        char line[64];
        m_file.FGETS_STOP_ENDL(line, sizeof line, true);
        return line[0] == 'H';
    }
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool) override
    {
        // The footer's 'F' also ends up here and gives false, its tag byte already consumed.
        char tag = 0;
        if (m_file.READ(&tag, 1) != 1 || tag != 'L')
            return false;
        M2DSliceContainerScanInfo info;
        {
            MLayerReader reader(info, slice);
            float z = 0;
            _ReadTextValue(z);
            info.z = long(z);
            reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
            // Coordinates pass through float, which holds whole numbers exactly only up to
            // 16777216.
            float c[4];
            char next = 0;
            for (;;)
            {
                for (float& v : c)
                    _ReadTextValue(v);
                M2DSliceVector vec{std::int64_t(c[0]), std::int64_t(c[1]), std::int64_t(c[2]),
                                   std::int64_t(c[3])};
                reader.AddVector(vec);
                // Steps back onto the separator that ended the last number: a space means another
                // vector follows, a newline or a failed read ends the layer. "L 300 0 0 10000 0\n"
                // gives z 300 and one vector. The test comes after the four reads, so a line needs
                // at least one vector.
                m_file.SEEK(-1, 1);
                if (m_file.READ(&next, 1) != 1 || next == '\n')
                    break;
            }
        }
        slice.GetZArea().SetZ(info.z);
        return true;
    }
    bool _ScanLayer(M2DSliceContainerScanInfo&, ITarget2DSlices*, bool) override { return false; }
    bool _ReadFooter(ITarget2DSlices*) override { return !refuseFooter; }

    // One range per slice, never merged: three slices with the defaults give a header of 240 and
    // three ranges of 100.
    void _EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                            std::vector<EstimatedRange>& layers) override
    {
        header = EstimatedRange();
        header.size = headerBytes;
        layers.clear();
        for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
        {
            EstimatedRange r;
            r.count = 1;
            r.size = layerBytes;
            r.zFirst = r.zLast = source.GetSliceZPosition(i);
            layers.push_back(r);
        }
    }
};
