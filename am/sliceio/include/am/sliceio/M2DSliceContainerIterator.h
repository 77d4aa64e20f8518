#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/MSliceFileParameters.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class M2DSliceStack;

// A layer file as a random-access slice source that is read lazily: the file is scanned once (at
// construction, when asked), keeping each layer's z and start position and the file's extent; a slice is
// read from the file when it is asked for, in any order. The file stays open between reads, and reading
// backwards places the format's read buffer so that one filling serves several layers.
//
// Formats that parse a layer once build it while the scan measures it. The scan keeps the slices so built,
// in file order, while their estimated size stays within keepBytes, and hands each out on the first ask
// for it, so that those layers are parsed once; layers past that, and later asks, are read from the file.
//
// An unknown file-type code, a file that cannot be opened or a rejected header give a source of no layers;
// an index past the layers, or a layer that cannot be read, gives an empty slice. Exceptions of the format
// while scanning pass out of the constructor. One thread at a time.
class M2DSliceContainerIterator : public ISource2DSlices
{
public:
    // z and start position of one layer.
    struct MSliceInfo
    {
        std::int64_t z = 0;        // internal units
        std::int64_t position = 0; // file position of the layer's start
    };

    // The size of the slices the scan keeps by default, estimated from their vectors and points.
    static constexpr std::size_t DefaultKeepBytes = std::size_t(256) << 20;

    // readFlag goes to every ReadLayer of the format; a bufferSize of 0 means 262144 bytes.
    M2DSliceContainerIterator(std::string const& fileName, unsigned short fileType, bool readFlag,
                              unsigned long bufferSize, bool scanNow,
                              std::size_t keepBytes = DefaultKeepBytes);
    ~M2DSliceContainerIterator() override;
    M2DSliceContainerIterator(M2DSliceContainerIterator const&) = delete;
    M2DSliceContainerIterator& operator=(M2DSliceContainerIterator const&) = delete;

    // Sets the format's file buffer (0 is ignored); the window logic keeps the size given at construction.
    void SetFileBufferSize(unsigned long size);
    // Whether the last scan succeeded. A scan that failed (the file, its header, a layer or its footer
    // cannot be read) leaves no layers; GetLastError() names the layer and the reason.
    bool IsScanned() const { return m_scanned; }
    std::string GetLastError() const { return m_format ? m_format->GetLastError() : std::string(); }
    // The layers found, in file order.
    std::vector<MSliceInfo> const& GetLayers() const { return m_layers; }
    // The measures of the whole file: extent of all layers, summed contour length and net area.
    I2DSliceIO::M2DSliceContainerScanInfo const& GetFileScanInfo() const { return m_fileInfo; }

protected:
    long _OnGetSliceThickness() const override { return -1; }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return &m_sliceParameters; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return &m_ioParameters; }
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(m_layers.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    using ISource2DSlices::_OnGetSlice;

    // The format calls of the scan and the reads; the stack source hands its stack as the target. The scan
    // builds the layer into `built` when given and the format can (isBuilt tells).
    virtual bool _ScanLayer(I2DSliceIO::M2DSliceContainerScanInfo& info, M2DSlice* built,
                            bool& isBuilt) const;
    virtual bool _ReadLayer(M2DSlice& slice) const;
    virtual ITarget2DSlices* _GetScanTarget() const { return nullptr; }

    // Scans the file (done by the constructor when scanNow is set).
    bool _Scan() { return m_scanned = _ScanFile(); }

    boost::shared_ptr<I2DSliceIO> m_format; // empty for an unknown code
    bool m_readFlag;

private:
    bool _ScanFile();
    // Hands out the slice the scan built for layer i, if it kept one.
    bool _TakeBuilt(M2DSlice& slice, unsigned long i) const;

    std::string m_fileName;
    unsigned short m_fileType;
    MSliceFileParameters m_sliceParameters;
    M2DSliceIOParameters m_ioParameters;
    std::vector<MSliceInfo> m_layers;
    I2DSliceIO::M2DSliceContainerScanInfo m_fileInfo;
    bool m_scanned = false;
    std::size_t m_keepBytes;
    // The slices built by the scan, by layer index (empty entries and layers past the end: read from the
    // file); each is handed out once.
    mutable std::vector<std::unique_ptr<M2DSlice>> m_built;
    mutable unsigned long m_lastIndexRead = 0;
    mutable std::int64_t m_windowStart = std::numeric_limits<std::int64_t>::max();
    unsigned long m_bufferSize;
};

// The iterator bound to a slice stack, which the format receives as the target of header and footer data.
class M2DSliceStackInitialSource : public M2DSliceContainerIterator
{
public:
    // Read flag true, the default buffer, scanned at once.
    M2DSliceStackInitialSource(M2DSliceStack* stack, std::string const& fileName, unsigned short fileType);

protected:
    bool _ScanLayer(I2DSliceIO::M2DSliceContainerScanInfo& info, M2DSlice* built,
                    bool& isBuilt) const override;
    bool _ReadLayer(M2DSlice& slice) const override;
    ITarget2DSlices* _GetScanTarget() const override;

private:
    M2DSliceStack* m_stack; // not owned
};

namespace TrevSDK::AM::SliceIO
{
// Fills the stack from a layer file through an M2DSliceStackInitialSource: the stack learns the layers' z
// at once and reads each slice from the file when it needs it. A file of an unknown type, or one that
// cannot be read, adds no slices.
void InitSliceStackFromSliceFile(unsigned short fileType, std::string const& fileName, M2DSliceStack& stack);
} // namespace TrevSDK::AM::SliceIO
