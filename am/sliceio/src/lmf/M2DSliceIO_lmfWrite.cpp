#include "am/sliceio/M2DSliceIO_lmf.h"

#include "FileFloats.h"
#include "LayerFileSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace
{
constexpr std::uint64_t MaxLength = 0xFFFFFFFFull;

std::string _Escaped(std::string const& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

long _PartIdOf(M2DSlice const& slice)
{
    M2DSliceStack const* stack = slice.GetParent();
    PersistentProperties const* properties = stack != nullptr ? stack->GetProperties() : nullptr;
    long const* id = properties != nullptr ? properties->GetProperty<long>("PartId") : nullptr;
    return id != nullptr ? *id : 0;
}
} // namespace

M2DSliceIO_lmf::LmfVectorAttributes::LmfVectorAttributes()
{
    SetLaserPower(0.0f);
    SetLaserSpeed(0.0f);
    SetLaserFocus(0.0f);
    SetPartID(0L);
}

M2DSliceIO_lmf::LmfVectorAttributes M2DSliceIO_lmf::LmfMetaData::GetAttributes(unsigned long part,
                                                                               short index)
{
    return m_sets[part][static_cast<unsigned short>(index)];
}

void M2DSliceIO_lmf::LmfMetaData::SetAttributes(unsigned long part, short index,
                                                LmfVectorAttributes const& attributes)
{
    m_sets[part][static_cast<unsigned short>(index)] = attributes;
}

M2DSliceIO_lmf::LmfVectorAttributeSet M2DSliceIO_lmf::LmfMetaData::GetAttributeSet(unsigned long part)
{
    return m_sets[part];
}

long M2DSliceIO_lmf::LmfMetaData::GetAttributeSizeInFile(unsigned long part, short index)
{
    return m_sets[part][static_cast<unsigned short>(index)].GetAttributeSizeInFile();
}

bool M2DSliceIO_lmf::_OpenFile(std::string const&, MOpenMode)
{
    m_headerValues.clear();
    m_headerParts.clear();
    m_state = ReaderState();
    m_layerStates.clear();
    m_setIndex.clear();
    m_nextLayer = 0;
    m_fillers = 0;
    return true;
}

bool M2DSliceIO_lmf::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    return true;
}

bool M2DSliceIO_lmf::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    long thickness = m_meta.GetLayerThickness();
    if (!sources.empty() && sources.front() != nullptr && sources.front()->GetSliceThickness() > 0)
        thickness = sources.front()->GetSliceThickness();
    double const u = LayerFileSupport::StepOf(m_properties);
    if (!(u >= 1.0) || u > 2147483647.0)
    {
        _SetWriteError("a file step below one internal unit gives no z unit");
        return false;
    }
    long const zUnit = long(std::trunc(u));
    M2DSliceContainerIOProperties const& p = m_properties;
    bool const hasExtent = p.xMin <= p.xMax && p.yMin <= p.yMax;
    bool const hasZ = p.zFirst <= p.zLast;
    auto bound = [&](std::int64_t v) { return hasExtent ? float(v) / float(zUnit) : 0.0f; };
    std::vector<std::string> lines;
    lines.push_back("<Header type=\"Lumetra Buildfile\" version=\"1.0\">");
    lines.push_back("<Origin>" + _Escaped(m_meta.GetOrigin()) + "</Origin>");
    lines.push_back("<Layers>" + std::to_string(std::uint64_t(std::max<std::int64_t>(p.layerCount, 0))) +
                    "</Layers>");
    {
        std::ostringstream s;
        s << "<Bounds xmin=\"" << bound(p.xMin) << "\" ymin=\"" << bound(p.yMin) << "\" xmax=\""
          << bound(p.xMax) << "\" ymax=\"" << bound(p.yMax) << "\"></Bounds>";
        lines.push_back(s.str());
    }
    lines.push_back("<Zunit>" + std::to_string(zUnit) + "</Zunit>");
    lines.push_back("<Zmin>" + std::to_string(hasZ ? p.zFirst : 0) + "</Zmin>");
    lines.push_back("<Zmax>" + std::to_string(hasZ ? p.zLast : 0) + "</Zmax>");
    lines.push_back("<LayerThickness>" + std::to_string(thickness) + "</LayerThickness>");
    lines.push_back("<Machine>Unknown</Machine>");
    lines.push_back("<Material>" + _Escaped(m_meta.GetMaterial()) + "</Material>");
    lines.push_back("<Part name=\"no_name\" id=\"1\"></Part>");
    lines.push_back("<VectorAttribute name=\"LaserPower\" id=\"6\"></VectorAttribute>");
    lines.push_back("<VectorAttribute name=\"Speed\" id=\"7\"></VectorAttribute>");
    lines.push_back("<VectorAttribute name=\"Focus\" id=\"8\"></VectorAttribute>");
    lines.push_back("<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>");
    for (auto const& [id, name] : m_meta.GetAdditionalHeaderAttributes())
        lines.push_back("<VectorAttribute name=\"" + _Escaped(name) + "\" id=\"" + std::to_string(id) +
                        "\"></VectorAttribute>");
    lines.push_back("</Header>");
    for (std::string& line : lines)
    {
        line += "\r\n";
        if (m_file.WRITE_STRING(line) != line.size())
            return false;
    }
    return true;
}

bool M2DSliceIO_lmf::_WriteRecordHeader(unsigned short id, std::uint64_t length)
{
    if (length > MaxLength)
    {
        _SetWriteError("a record longer than its 4-byte length can count");
        return false;
    }
    std::uint32_t const l = std::uint32_t(length);
    return m_file.WriteInt16(&id, 1) == 2 && m_file.WriteInt32(&l, 1) == 4;
}

bool M2DSliceIO_lmf::_WriteAttributes(LmfVectorAttributes const& attributes)
{
    for (auto const& [id, value] : attributes.GetAttributes())
    {
        if (!_WriteRecordHeader(id, 4))
            return false;
        if (value.integer)
        {
            std::uint32_t const low = std::uint32_t(std::uint64_t(value.l));
            if (m_file.WriteInt32(&low, 1) != 4)
                return false;
        }
        else if (m_file.WRITE(&value.f, 1) != 1)
            return false;
    }
    return true;
}

M2DSliceIO_lmf::LmfVectorAttributes M2DSliceIO_lmf::_AttributesOf(long part,
                                                                  M2DSliceVectorTypeInfo const& info,
                                                                  e2DSliceVectorType type)
{
    std::int64_t const index = info.GetIndex(e2DSliceVectorTypeIndexProcessParameters);
    short const set = index != 0 ? static_cast<short>(index) : static_cast<short>(type);
    return m_meta.GetAttributes(static_cast<unsigned long>(part), set);
}

bool M2DSliceIO_lmf::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                 M2DSliceConstDataItems const& items)
{
    if (z < std::numeric_limits<std::int32_t>::min() || z > std::numeric_limits<std::int32_t>::max())
    {
        _SetWriteError("a z outside the 32 bits of the z record");
        return false;
    }
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    std::vector<M2DSliceVectorBlock const*> blocks;
    if (m_sorting)
        m_sorting->Sort(slices, blocks);
    else
        for (M2DSlice const* slice : slices)
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr;
                 b = b->next)
                blocks.push_back(b);

    struct Contour
    {
        M2DSliceContour const* contour;
        LmfVectorAttributes attributes;
    };
    std::vector<Contour> contours;
    std::map<M2DSliceVectorBlock const*, LmfVectorAttributes> blockAttributes;
    std::uint64_t content = 0;
    for (M2DSlice const* slice : slices)
    {
        long const part = _PartIdOf(*slice);
        for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
        {
            LmfVectorAttributes a =
                _AttributesOf(part, c->GetTypeInfo(), e2DSliceVectorType(c->GetTypeInfo().GetTypeID()));
            content += 12 + std::uint64_t(a.GetAttributeSizeInFile()) + 8 * std::uint64_t(c->GetNumPoints());
            contours.push_back({c, std::move(a)});
        }
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            LmfVectorAttributes a =
                _AttributesOf(part, b->GetTypeInfo(), e2DSliceVectorType(b->GetTypeInfo().GetTypeID()));
            blockAttributes[b] = std::move(a);
        }
    }
    for (M2DSliceVectorBlock const* b : blocks)
    {
        auto const found = blockAttributes.find(b);
        std::uint64_t const a = found != blockAttributes.end()
                                    ? std::uint64_t(found->second.GetAttributeSizeInFile())
                                    : std::uint64_t(LmfVectorAttributes().GetAttributeSizeInFile());
        content += 12 + a + 16 * std::uint64_t(b->size());
    }
    if (!_WriteRecordHeader(1, content + 10))
        return false;
    unsigned short const zId = 12;
    std::uint32_t const four = 4;
    std::int32_t const z32 = std::int32_t(z);
    if (m_file.WriteInt16(&zId, 1) != 2 || m_file.WriteInt32(&four, 1) != 4 ||
        m_file.WriteInt32(&z32, 1) != 4)
        return false;
    LayerFileSupport::FileFloats const toFile(LayerFileSupport::StepOf(m_properties));
    std::vector<float> floats;
    for (Contour const& c : contours)
    {
        std::uint64_t const n = c.contour->GetNumPoints();
        if (!_WriteRecordHeader(2, std::uint64_t(c.attributes.GetAttributeSizeInFile()) + 6 + 8 * n) ||
            !_WriteAttributes(c.attributes) || !_WriteRecordHeader(3, 8 * n))
            return false;
        floats.resize(2 * n);
        float* out = floats.data();
        M2DSliceContourPoint const* p = c.contour->GetFirstPoint();
        for (std::uint64_t i = 0; i < n; ++i, p = p->next, out += 2)
        {
            out[0] = toFile(p->x);
            out[1] = toFile(p->y);
        }
        if (!floats.empty() && m_file.WRITE(floats.data(), floats.size()) != floats.size())
            return false;
    }
    LmfVectorAttributes const none;
    for (M2DSliceVectorBlock const* b : blocks)
    {
        auto const found = blockAttributes.find(b);
        LmfVectorAttributes const& a = found != blockAttributes.end() ? found->second : none;
        std::uint64_t const m = b->size();
        if (!_WriteRecordHeader(4, std::uint64_t(a.GetAttributeSizeInFile()) + 6 + 16 * m) ||
            !_WriteAttributes(a) || !_WriteRecordHeader(5, 16 * m))
            return false;
        floats.resize(4 * m);
        toFile.Vectors(b->data(), m, floats.data());
        if (!floats.empty() && m_file.WRITE(floats.data(), floats.size()) != floats.size())
            return false;
    }
    return true;
}
