/*
 * Indexes a slice file in one pass over its layers and afterwards hands out single layers by
 * number. _ScanFile notes the height and file position of the layers, adds up their measures and
 * may keep some of them ready built within a byte budget. _OnGetSlice gives out such a kept slice,
 * or else moves the file to the noted position and reads the layer again. Both work through one
 * reader object, m_format, so even const calls move a shared file position and must not overlap.
 * The derived source replaces the scan and read steps to pass a slice stack along as target.
 */
#include "am/sliceio/M2DSliceContainerIterator.h"

#include "LayerFileSupport.h"

#include "am/sliceio/M2DSliceIOFactory.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>

namespace
{
constexpr unsigned long DefaultBuffer = 262144;
// The largest value, so that a layer position compares as lying before the window and a backward
// read sets up a new one.
constexpr std::int64_t NoWindow = std::numeric_limits<std::int64_t>::max();

// The memory a built slice holds, estimated from its vectors and points.
std::size_t _EstimatedBytes(M2DSlice const& slice)
{
    // Points count as two 64-bit coordinates: 100 points give 1600 bytes, to which the vectors and
    // the slice object itself are added.
    std::uint64_t const points = slice.GetBorderComponent().GetData().GetNumPointsTotal() +
                                 slice.GetPointsComponent().GetData().GetNumPointsTotal() +
                                 slice.GetAreasComponent().GetData().GetNumPointsTotal();
    std::uint64_t const vectors = slice.GetVectorsComponent().GetData().GetNumVectorsTotal();
    return std::size_t(points * 2 * sizeof(std::int64_t) + vectors * sizeof(M2DSliceVector)) + sizeof(M2DSlice);
}
} // namespace

// A type code without a reader leaves m_format null, and a scan then fails with no layers. With
// scanNow set, _Scan runs while this base class is still being constructed, so replacements in a
// derived class are not reached; such a class passes false and scans from its own constructor.
M2DSliceContainerIterator::M2DSliceContainerIterator(std::string const& fileName, unsigned short fileType,
                                                     bool readFlag, unsigned long bufferSize, bool scanNow,
                                                     std::size_t keepBytes)
    : m_format(M2DSliceIOFactory::GetSliceIO(short(fileType))),
      m_readFlag(readFlag),
      m_fileName(fileName),
      m_fileType(fileType),
      m_keepBytes(keepBytes),
      m_bufferSize(bufferSize == 0 ? DefaultBuffer : bufferSize)
{
    if (m_format)
    {
        // The factory gives the same class for several codes, so the reader has to be told which
        // one was asked for.
        m_format->SetFileType(fileType);
        m_format->GetFile().SET_BUFFER_SIZE(m_bufferSize);
    }
    if (scanNow)
        _Scan();
}

M2DSliceContainerIterator::~M2DSliceContainerIterator()
{
    if (m_format)
        m_format->CloseFile();
}

void M2DSliceContainerIterator::SetFileBufferSize(unsigned long size)
{
    // A size of 0 is ignored here, whereas the constructor replaces it with the default.
    if (m_format && size != 0)
        m_format->GetFile().SET_BUFFER_SIZE(size);
}

// Reads header, layers and footer in that order. On success m_layers holds the layers in file
// order and their index is the one the getters take; on failure the lists are empty and the info
// is reset.
bool M2DSliceContainerIterator::_ScanFile()
{
    m_fileInfo = I2DSliceIO::M2DSliceContainerScanInfo();
    m_layers.clear();
    m_built.clear();
    m_lastIndexRead = 0;
    m_windowStart = NoWindow;
    if (!m_format)
        return false;
    if (!m_format->OpenFile(m_fileName, I2DSliceIO::Read) || !m_format->ReadHeader(_GetScanTarget()))
    {
        m_format->CloseFile();
        return false;
    }
    I2DSliceIO::M2DSliceContainerScanInfo s;
    std::size_t kept = 0;
    auto built = std::make_unique<M2DSlice>();
    bool building = m_keepBytes > 0;
    // Layers that are only a height are taken in runs; they add nothing to the measures.
    std::vector<I2DSliceIO::HeightOnlyLayer> heights;
    heights.reserve(LayerFileSupport::HeightOnlyRun);
    for (;;)
    {
        // Tried before each ordinary scan step. A true result must come with at least one layer,
        // because the last entry is read below; false means that the next layer has content, the
        // file has ended or reading failed.
        if (m_format->TakeHeightOnlyLayers(heights, LayerFileSupport::HeightOnlyRun, _GetScanTarget(), false))
        {
            for (I2DSliceIO::HeightOnlyLayer const& layer : heights)
                m_layers.push_back({layer.z, layer.position});
            m_fileInfo.z = heights.back().z;
            m_fileInfo.position = -1;
            m_fileInfo.positionGiven = false;
            continue;
        }
        if (m_format->HasReadError())
            break;
        // Noted before the scan moves on, since this is where the layer starts. It serves as the
        // layer's position when the format reports none itself, as the CLI reader does not.
        long long const p = m_format->_TellFilePos();
        // Every layer's own measures: a format that adds to the info instead of resetting it is counted once.
        LayerFileSupport::ResetScanMeasures(s);
        bool isBuilt = false;
        // False stands for the normal end as well as for damage; HasReadError tells them apart
        // after the loop.
        if (!_ScanLayer(s, building ? built.get() : nullptr, isBuilt))
            break;
        if (isBuilt)
        {
            std::size_t const bytes = _EstimatedBytes(*built);
            // Since kept never exceeds m_keepBytes, the subtraction cannot wrap. With a budget of
            // 1000 and 700 used, a slice of 400 fails against the 300 left, and building stops for
            // good even if a later slice would fit.
            if (bytes <= m_keepBytes - kept)
            {
                kept += bytes;
                // Only the layers up to the last one kept have an entry.
                m_built.resize(m_layers.size() + 1);
                // The layer has not joined m_layers yet, so that list's size is its index. After
                // five layers, the last two of them height-only, m_built grows to six entries; the
                // gaps stay null and _TakeBuilt leaves those layers to the file.
                m_built.back() = std::move(built);
                built = std::make_unique<M2DSlice>();
            }
            else
                building = false; // the budget is spent: the rest is read when asked for
        }
        LayerFileSupport::AddLayerMeasures(m_fileInfo, s);
        m_fileInfo.z = s.z;
        m_fileInfo.position = s.position;
        m_fileInfo.positionGiven = s.positionGiven;
        m_layers.push_back({s.z, s.positionGiven ? s.position : p});
    }
    // A damaged file gives no layers at all rather than those before the damage.
    if (m_format->HasReadError() || !m_format->ReadFooter(_GetScanTarget()))
    {
        m_layers.clear();
        m_built.clear();
        m_fileInfo = I2DSliceIO::M2DSliceContainerScanInfo();
        return false;
    }
    // Reached only after the footer was read, so a failed scan leaves these parameters as they
    // were.
    I2DSliceIO::M2DSliceContainerIOProperties const& header = m_format->GetIoProperties();
    m_sliceParameters.m_value4 = static_cast<std::int16_t>(header.resolution & 0xFFFF);
    m_sliceParameters.m_value3 = header.layerThickness;
    m_sliceParameters.m_hatchDistanceX = header.hatchDistanceX;
    m_sliceParameters.m_hatchDistanceY = header.hatchDistanceY;
    m_ioParameters.m_spacingX = header.hatchDistanceX;
    m_ioParameters.m_spacingY = header.hatchDistanceY;
    return true;
}

M2DSliceXYArea M2DSliceContainerIterator::_OnGetXYArea() const
{
    M2DSliceXYArea area;
    // A minimum above its maximum means that nothing was measured; the area then stays as
    // constructed. Equal values count as an extent.
    if (m_fileInfo.xMin <= m_fileInfo.xMax && m_fileInfo.yMin <= m_fileInfo.yMax)
    {
        area.minX = m_fileInfo.xMin;
        area.maxX = m_fileInfo.xMax;
        area.minY = m_fileInfo.yMin;
        area.maxY = m_fileInfo.yMax;
    }
    return area;
}

M2DSliceZArea M2DSliceContainerIterator::_OnGetSliceZArea(unsigned long i) const
{
    return i < m_layers.size() ? M2DSliceZArea(m_layers[i].z) : M2DSliceZArea();
}

// The slice is cleared first, so a bad index or a failed read leaves it empty instead of with old
// content.
void M2DSliceContainerIterator::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    slice.Clear();
    // Nothing is read for an index past the layers.
    if (!m_scanned || i >= m_layers.size())
        return;
    if (_TakeBuilt(slice, i))
        return;
    std::int64_t const b = m_layers[i].position;
    long long const p = m_format->_TellFilePos();
    // The file already stands at the layer, as when layers are read in sequence; no seek is needed
    // and the backward window is given up.
    if (p == b)
        m_windowStart = NoWindow;
    else
    {
        // A refill pays off only when going backwards to a layer before the current window. Later
        // requests that still fall inside the window skip this and just seek. The last layer is
        // left out because its end is not known from a following one.
        if (i < m_lastIndexRead && b < m_windowStart && i + 1 < m_layers.size())
        {
            // Reading backwards outside the buffered part: fill the buffer so that it ends at the next
            // layer's start and holds the layers before it.
            std::int64_t const c = m_layers[i + 1].position;
            std::int64_t const d = std::int64_t(m_bufferSize);
            // The layer alone is longer than the buffer, so no earlier layer could share it and
            // the window starts at the layer itself.
            if (c > b + d)
                m_windowStart = b;
            else
            {
                // With a buffer of 262144 and the next layer at 1000000, the window starts at
                // 737857 and its last byte is the one at 1000000. With the next layer at 100000
                // the result would be negative, so the first layer's position is used.
                m_windowStart = c - d < -1 ? m_layers.front().position : c - d + 1;
                if (m_format->_SeekFilePos(m_windowStart))
                {
                    unsigned char byte = 0;
                    // The byte's value is not used; the read is there to load the buffer from the
                    // window start before the seek to the layer.
                    m_format->GetFile().READ(&byte, 1);
                }
            }
        }
        m_format->_SeekFilePos(b);
    }
    M2DSlice read;
    // Layers can be asked for in any order, so the reader is told which index comes next.
    m_format->SetNextLayerIndex(std::int64_t(i));
    if (_ReadLayer(read))
    {
        slice.GetZArea().SetZ(m_layers[i].z);
        slice.Add(read, true);
        // A layer the format gives no z of its own (a filler) keeps the z the scan found.
        if (read.GetZArea().IsValid())
            slice.GetZArea() = read.GetZArea();
    }
    // Tells the next call whether it goes backwards; set after a failed read too.
    m_lastIndexRead = i;
}

// Moves the kept slice out of m_built, which frees its memory on return and makes a second request
// for the same layer read the file. The file position and the window stay untouched.
bool M2DSliceContainerIterator::_TakeBuilt(M2DSlice& slice, unsigned long i) const
{
    if (i >= m_built.size() || !m_built[i])
        return false;
    std::unique_ptr<M2DSlice> const read = std::move(m_built[i]);
    // As a slice read from the file is handed over.
    slice.GetZArea().SetZ(m_layers[i].z);
    slice.Add(*read, true);
    if (read->GetZArea().IsValid())
        slice.GetZArea() = read->GetZArea();
    return true;
}

bool M2DSliceContainerIterator::_ScanLayer(I2DSliceIO::M2DSliceContainerScanInfo& info, M2DSlice* built,
                                           bool& isBuilt) const
{
    // The overload without a slice does not receive this flag, so it is cleared for both cases.
    isBuilt = false;
    return built != nullptr ? m_format->ScanLayer(info, nullptr, false, *built, isBuilt)
                            : m_format->ScanLayer(info, nullptr, false);
}

bool M2DSliceContainerIterator::_ReadLayer(M2DSlice& slice) const
{
    // The CLI reader, for one, steps over hatch blocks when this flag is false.
    return m_format->ReadLayer(slice, nullptr, m_readFlag);
}

// Passes false for scanNow because m_stack is not set until the base is constructed, and the base
// constructor would run the base's own steps without a target.
M2DSliceStackInitialSource::M2DSliceStackInitialSource(M2DSliceStack* stack, std::string const& fileName,
                                                       unsigned short fileType)
    : M2DSliceContainerIterator(fileName, fileType, true, 0, false), m_stack(stack)
{
    _Scan();
}

bool M2DSliceStackInitialSource::_ScanLayer(I2DSliceIO::M2DSliceContainerScanInfo& info, M2DSlice* built,
                                            bool& isBuilt) const
{
    isBuilt = false;
    return built != nullptr ? m_format->ScanLayer(info, _GetScanTarget(), false, *built, isBuilt)
                            : m_format->ScanLayer(info, _GetScanTarget(), false);
}

bool M2DSliceStackInitialSource::_ReadLayer(M2DSlice& slice) const
{
    return m_format->ReadLayer(slice, _GetScanTarget(), m_readFlag);
}

ITarget2DSlices* M2DSliceStackInitialSource::_GetScanTarget() const
{
    return m_stack;
}

namespace TrevSDK::AM::SliceIO
{
// The file is scanned while the source is constructed, with the stack as target, so the layers are
// known before InitFromSourceSlices runs. The source holds a plain pointer to the stack, which
// must therefore stay alive while the source is used.
void InitSliceStackFromSliceFile(unsigned short fileType, std::string const& fileName, M2DSliceStack& stack)
{
    boost::shared_ptr<ISource2DSlices> source(new M2DSliceStackInitialSource(&stack, fileName, fileType));
    stack.InitFromSourceSlices(source);
}
} // namespace TrevSDK::AM::SliceIO
