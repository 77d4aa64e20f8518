/*
 * Opens a sectioned layer file, loads its models and seek table, and turns layer sections into
 * vector blocks for reading or scanning. The header pass fills m_models, m_seekTable and
 * m_layerAt, and the layer methods depend on all three, so it has to come first. A layer is chosen
 * by file position or by m_nextLayer, widened to the run of entries that share its z, and fetched
 * entry by entry: the section is parsed into a LoadedBlock, then converted by _AddBlock. A scan
 * that builds slices tries the layers parsed ahead by the workers before it parses here.
 */
#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "../LayerFileSupport.h"

#include "common/shared/MUnit.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

// One polygon or hatch section as read.
struct M2DSliceIO_mtt::LoadedBlock
{
    bool polygon = false;
    // Stays 0 when the section names a model that the header did not list.
    long long modelId = 0;
    long long styleId = 0;
    bool blockedPath = false; // named its model and style in items 33 and 14
    std::vector<float>& coordinates; // its first `count` values are the section's
    std::size_t count = 0;
};

namespace
{
// A model name of this many bytes or more fails the header, which bounds the string allocated for
// it.
constexpr long long MaxNameBytes = 1000;
} // namespace

// The ID alone decides; whether the section was a polygon or a hatch plays no part. An ID without
// a case is plain hatching, so 16 gives a border but 17 gives hatching.
e2DSliceVectorType M2DSliceIO_mtt::_GetVectorTypeFromBuildStyleId(long id)
{
    switch (id)
    {
    case 3:
    case 16:
    case 19:
    case 72:
        return e2DSliceVectorTypeBorder;
    case 4:
    case 74:
    case 75:
        return e2DSliceVectorTypeBorderDown;
    case 71:
    case 73:
        return e2DSliceVectorTypeBorderAdditional;
    case 10:
    case 78:
        return e2DSliceVectorTypeHatchingDown;
    case 24:
        return e2DSliceVectorTypeHatchingUp;
    case 12:
    case 42:
        return e2DSliceVectorTypeHatchingBorder;
    case 21:
    case 77:
        return e2DSliceVectorTypeHatchingDownBorder;
    default:
        return e2DSliceVectorTypeHatching;
    }
}

// Items may come in any order, and one that is absent leaves the default of BuildStyle. The style
// joins the model after the whole section has been read, so a damaged section adds nothing.
bool M2DSliceIO_mtt::_LoadModelBuildStyle(ModelInfoMap& model, long long size)
{
    BuildStyle s;
    bool const ok = _ForEachSubSection(size, [&](SectionHeader const& item, long long) {
        long long value = 0;
        long long left = item.size;
        switch (item.id)
        {
        case 14:
        case 25:
        case 26:
            // The nested choice yields a reference to the field to fill: item 25, for example,
            // stores into pointDistance.
            if (!_LoadNumberItem(item.size, value))
                return false;
            (item.id == 14 ? s.id : item.id == 25 ? s.pointDistance : s.exposureTime) = long(value);
            return true;
        case 15:
        case 16:
        case 17:
            // Fewer than 4 bytes cannot hold a float, so the item is passed over and the field
            // keeps its default.
            if (item.size < 4)
                return _Skip(item.size);
            // What the float leaves of the item is skipped: a 6-byte item gives 4 bytes to the
            // float and 2 to _Skip, so the next item starts in the right place.
            return _LoadFloat(item.id == 15 ? s.laserSpeed : item.id == 16 ? s.laserPower : s.laserFocus, left) &&
                   _Skip(left);
        case 34:
            if (item.size < 4)
                return _Skip(item.size);
            return _LoadLong(s.laserIndex, left) && _Skip(left);
        default:
            return _Skip(item.size);
        }
    });
    if (ok)
        model.buildStyles.push_back(s);
    return ok;
}

// The model is built aside and stored once complete. A second section with the same ID replaces
// the first one whole, build styles included, so m_models holds one entry per model ID.
bool M2DSliceIO_mtt::_LoadModelInfo(long long size)
{
    ModelInfoMap model;
    bool const ok = _ForEachSubSection(size, [&](SectionHeader const& item, long long) {
        long long value = 0;
        switch (item.id)
        {
        case 6:
        case 22:
            if (!_LoadNumberItem(item.size, value))
                return false;
            (item.id == 6 ? model.modelId : model.topSlice) = long(value);
            return true;
        case 7:
        {
            if (item.size >= MaxNameBytes)
                return false;
            std::string text(static_cast<std::size_t>(item.size), '\0');
            if (m_file.READ(text.data(), static_cast<unsigned long>(item.size)) != static_cast<unsigned long>(item.size))
                return false;
            // Going through c_str() ends the name at its first zero byte: the 3 bytes 'a', 'b', 0
            // become a name of length 2.
            model.name = text.c_str();
            return true;
        }
        case 13:
            return _LoadModelBuildStyle(model, item.size);
        default:
            return _Skip(item.size);
        }
    });
    if (!ok)
        return false;
    for (ModelInfoMap& m : m_models)
        if (m.modelId == model.modelId)
        {
            m = model;
            return true;
        }
    m_models.push_back(model);
    return true;
}

bool M2DSliceIO_mtt::_ReadHeader(ITarget2DSlices*)
{
    // Reading ahead has to end before the file is reopened, because stopping it may seek in
    // m_file. Clearing m_prefetchTried then lets the new file start workers of its own.
    _StopPrefetch();
    m_prefetchTried = false;
    m_models.clear();
    m_layerAt.clear();
    m_nextLayer = 0;
    if (!_OpenForReading())
        return false;
    bool ok = false;
    // An exception from the sections is held back until the checksum has been looked at. If the
    // checksum is not confirmed, that failure is the one returned and the exception is dropped;
    // otherwise it is thrown on unchanged.
    std::exception_ptr thrown;
    try
    {
        ok = _ReadHeaderSections();
    }
    catch (...)
    {
        thrown = std::current_exception();
    }
    if (!_ConfirmChecksum())
        return false;
    if (thrown)
        std::rethrow_exception(thrown);
    return ok;
}

bool M2DSliceIO_mtt::_ReadHeaderSections()
{
    long long remaining = m_file.SIZE();
    SectionHeader header;
    if (!_LoadSectionHead(header, remaining) || header.id != 1)
        return _FailRead("no header section");
    // Both values stand in for missing items: without item 4 the offset handed to _LoadSeekTable
    // is -1, and without item 27 the z unit is MUnit::GetIE().
    long long seekOffset = -1, zUnit = MUnit::GetIE();
    bool const ok = _ForEachSubSection(header.size, [&](SectionHeader const& item, long long) {
        long long left = item.size;
        switch (item.id)
        {
        case 2:
        {
            // The size must stay below the buffer's, so at least one of its zero bytes survives as
            // a terminator.
            if (item.size >= MaxIdentificationBytes)
                return false;
            char text[MaxIdentificationBytes] = {};
            if (m_file.READ(text, static_cast<unsigned long>(item.size)) != static_cast<unsigned long>(item.size))
                return false;
            std::string const id(text, strnlen(text, sizeof text));
            return id == "SLM-Layerfile" || id == "MTT-Layerfile";
        }
        case 3:
        {
            // The version numbers are decoded but not compared with anything. The check on left
            // rejects a number that runs past the end of its item.
            long long major = 0, minor = 0;
            return _LoadLFNumber(major, left) && _LoadLFNumber(minor, left) && left >= 0 && _Skip(left);
        }
        case 4:
            return _LoadNumberItem(item.size, seekOffset);
        case 5:
            return _LoadModelInfo(item.size);
        case 27:
            return _LoadNumberItem(item.size, zUnit);
        default:
            return _Skip(item.size);
        }
    });
    if (!ok)
        return _FailRead("damaged header section");
    if (zUnit == 0)
        return _FailRead("layer z unit 0");
    if (!_LoadSeekTable(seekOffset, zUnit))
        return false;
    // Lets _NextLayerIndex find a layer from the file position. If two entries share a position,
    // the later index stays in the map.
    for (std::size_t i = 0; i < m_seekTable.size(); ++i)
        m_layerAt[m_seekTable[i].position] = i;
    // Leaves the file at the first layer, where the position lookup finds its index. A file
    // without layers is valid and needs no seek.
    return m_seekTable.empty() || m_file.SEEK(m_seekTable.front().position, 0);
}

// Fills the caller's record from one section. The IDs and coordinates may come in either order,
// and a repeated item overwrites what the earlier one set.
bool M2DSliceIO_mtt::_LoadBlock(long long size, bool polygon, LoadedBlock& block)
{
    block.polygon = polygon;
    return _ForEachSubSection(size, [&](SectionHeader const& item, long long) {
        long long left = item.size;
        if (item.id == 18)
        {
            long long m = 0, p = 0;
            if (!_LoadLFNumber(m, left) || !_LoadLFNumber(p, left) || left < 0)
                return false;
            block.styleId = p;
            // An ID missing from m_models becomes 0 instead of failing the layer, while the style
            // ID is kept as read.
            block.modelId = 0;
            for (ModelInfoMap const& model : m_models)
                if (model.modelId == m)
                    block.modelId = m;
            return _Skip(left);
        }
        if (polygon && (item.id == 33 || item.id == 14))
        {
            // A blocked-path polygon names its model and build style in items of their own.
            long long value = 0;
            if (!_LoadNumberItem(item.size, value))
                return false;
            block.blockedPath = true;
            if (item.id == 14)
                block.styleId = value;
            else
            {
                block.modelId = 0;
                for (ModelInfoMap const& model : m_models)
                    if (model.modelId == value)
                        block.modelId = value;
            }
            return true;
        }
        if (item.id == (polygon ? 19 : 20))
        {
            // Whole floats are counted and the rest is skipped: an 18-byte item gives n = 4 and 2
            // bytes to skip. The buffer grows but does not shrink, so count, not the vector's
            // size, tells how many values belong to this section.
            std::size_t const n = static_cast<std::size_t>(item.size / 4);
            if (n > block.coordinates.size())
                block.coordinates.resize(n);
            block.count = n;
            // This READ counts in floats, not bytes, which is why its result is compared with n.
            if (n > 0 && m_file.READ(block.coordinates.data(), static_cast<unsigned long>(n)) != n)
                return false;
            return _Skip(item.size - static_cast<long long>(4 * n));
        }
        return _Skip(item.size);
    });
}

void M2DSliceIO_mtt::_AddBlock(MLayerInput& input, LoadedBlock const& block)
{
    // Internal coordinates keep 16 bits of the model ID; the style picks the vector type.
    M2DSliceVectorTypeInfo info(_VectorTypeOf(long(block.styleId)));
    info.SetIndex(e2DSliceVectorTypeIndexModel, block.modelId);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, block.styleId);
    if (block.blockedPath)
        info.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    // Six floats in a polygon are 3 points and make 2 vectors, each starting 2 floats after the
    // last. Eight floats in a hatch make 2 vectors, 4 floats apart.
    std::size_t const points = block.count / 2;
    if (block.polygon && points < 2)
        return; // no empty block for a polygon without an edge
    input.AddNewVectorBlock(info);
    double const u = double(MUnit::GetIE());
    // A polygon's points chain into vectors; a hatch holds four coordinates per vector.
    std::size_t const count = block.polygon ? points - 1 : block.count / 4;
    std::size_t const step = block.polygon ? 2 : 4;
    // The exception leaves the nested section callbacks and becomes a read failure in _FetchLayer.
    if (!input.AddFileVectors(block.coordinates.data(), count, step, u, nullptr))
        throw std::runtime_error("coordinate outside the internal range");
}

bool M2DSliceIO_mtt::_LoadLayer(long long size, MLayerInput& input)
{
    // One record for the layer's blocks: its coordinates keep their room from block to block and layer to
    // layer.
    LoadedBlock block{false, 0, 0, false, m_coordinates, 0};
    return _ForEachSubSection(size, [&](SectionHeader const& item, long long) {
        if (item.id != 11 && item.id != 12)
            return _Skip(item.size);
        // The record is shared by all blocks of the layer. Without this reset, a section lacking
        // IDs or coordinates would take over those of the section before it.
        block.modelId = 0;
        block.styleId = 0;
        block.blockedPath = false;
        block.count = 0;
        bool const ok = _LoadBlock(item.size, item.id == 11, block);
        if (ok)
            _AddBlock(input, block);
        return ok;
    });
}

// A file position that is exactly the start of a layer wins, so a caller can choose a layer by
// seeking to it. From any other position the layers go on in table order until m_nextLayer reaches
// the end.
bool M2DSliceIO_mtt::_NextLayerIndex(std::size_t& index)
{
    auto const at = m_layerAt.find(_TellFilePos());
    if (at != m_layerAt.end())
        index = at->second;
    else if (m_nextLayer < m_seekTable.size())
        index = m_nextLayer;
    else
        return false;
    m_nextLayer = index + 1;
    return true;
}

// Neighbouring entries with equal z form one layer: for z values 30, 30, 60, index 0 gives end 2.
// m_nextLayer moves past the run too, so its second entry is not delivered again as a layer.
std::size_t M2DSliceIO_mtt::_LayerEnd(std::size_t index)
{
    std::size_t end = index + 1;
    while (end < m_seekTable.size() && m_seekTable[end].z == m_seekTable[index].z)
        ++end;
    m_nextLayer = end;
    return end;
}

// Seeks to an absolute position, so it works wherever the file stands; the scan and the prefetch
// workers both call it for each entry of a run.
bool M2DSliceIO_mtt::_FetchLayer(MLayerInput& input, std::size_t index)
{
    SeekTableEntry const& e = m_seekTable[index];
    MInputSizeScope const sized(*this);
    long long remaining = m_inputSize;
    SectionHeader layer;
    if (!m_file.SEEK(e.position, 0) || !_LoadSectionHead(layer, remaining) || layer.id != 10)
        return _FailRead("no layer section where the seek table puts one");
    try
    {
        if (!_LoadLayer(layer.size, input))
            return _FailRead("damaged layer section");
    }
    catch (std::exception const& error)
    {
        return _FailRead(error.what());
    }
    return true;
}

bool M2DSliceIO_mtt::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    // Stopping puts m_file back after the last layer taken, so reading goes on from where the scan
    // was. Done later, that seek would move the file away from the layer just read.
    _StopPrefetch();
    std::size_t index = 0;
    if (!_NextLayerIndex(index))
        return false;
    std::int64_t const z = m_seekTable[index].z;
    std::size_t const end = _LayerEnd(index);
    return LayerFileSupport::ReadLayerInto(slice, _LayerVectorRoom(),
                                           [&](MLayerInput& input, std::int64_t& outZ) {
                                               outZ = z;
                                               for (std::size_t i = index; i < end; ++i)
                                                   if (!_FetchLayer(input, i))
                                                       return false;
                                               return true;
                                           });
}

bool M2DSliceIO_mtt::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool)
{
    std::size_t index = 0;
    if (!_NextLayerIndex(index))
        return false;
    info.position = m_seekTable[index].position;
    info.positionGiven = true;
    info.z = m_seekTable[index].z;
    std::size_t const end = _LayerEnd(index);
    if (_GetScanSlice() == nullptr)
        _StopPrefetch(); // only measured: the workers' slices would go unused
    else if (_TakePrefetched(index, end, info))
    {
        // The worker's info has replaced the fields set above. If nothing could be taken, the same
        // run is parsed below on this thread, with index and end unchanged.
        _SetScanBuilt(true);
        return true;
    }
    bool const ok =
        LayerFileSupport::ScanLayerInto(info, _GetScanSlice(), _LayerVectorRoom(), [&](MLayerInput& input) {
            for (std::size_t i = index; i < end; ++i)
                if (!_FetchLayer(input, i))
                    return false;
            return true;
        });
    // The seek table's z is put back after the scan, so info reports it whatever the scan left
    // there.
    info.z = m_seekTable[index].z;
    _SetScanBuilt(ok);
    return ok;
}

// There is nothing left to read, since the seek table was loaded along with the header.
bool M2DSliceIO_mtt::_ReadFooter(ITarget2DSlices*)
{
    return true;
}
