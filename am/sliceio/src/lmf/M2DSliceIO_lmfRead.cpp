#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_lmf.h"

#include "LayerFileSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace
{
constexpr char Prefix[] = "<Header type=\"Lumetra Buildfile\"";
constexpr char EndTag[] = "</Header>";

using ParameterList = IndexedProperties<PersistentProperties>;

// Collects the header's values and parts.
class HeaderReader : public MXMLExpat
{
public:
    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::string>> parts;

protected:
    bool _HandleTag(std::string const& tag) override
    {
        static char const* const Kept[] = {"Origin", "Layers",         "Zunit",   "Zmin",
                                           "Zmax",   "LayerThickness", "Machine", "Material"};
        for (char const* k : Kept)
            if (tag == k)
                values[tag] = m_character_data;
        m_tag = tag;
        if (tag == "Part")
        {
            auto const& a = GetCurrentAttributes();
            auto const id = a.find("id"), name = a.find("name");
            parts.emplace_back(id != a.end() ? id->second : std::string(),
                               name != a.end() ? name->second : std::string());
        }
        return true;
    }
    bool _HandleAttribute(std::string const& name, std::string const& value) override
    {
        if (name == "xmin" || name == "ymin" || name == "xmax" || name == "ymax")
            values[name] = value;
        return true;
    }

private:
    std::string m_tag;
};

// The indexed list `name` of the target's properties, made when missing and marked not deleted.
ParameterList* _ListOf(ITarget2DSlices* target, char const* name)
{
    PersistentProperties* properties = target != nullptr ? target->GetProperties() : nullptr;
    if (properties == nullptr)
        return nullptr;
    if (auto* typed = dynamic_cast<PersistentProperty<ParameterList>*>(properties->_GetFirstProperty(name)))
    {
        typed->SetDeleted(false);
        return &typed->GetValue();
    }
    return &properties->_AddProperty<ParameterList>(name, true);
}

std::string _Value(std::map<std::string, std::string> const& values, char const* name)
{
    auto const it = values.find(name);
    return it != values.end() ? it->second : std::string();
}

// A decimal integer of the whole text; false for anything else.
bool _ParseLong(std::string const& text, long long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}
} // namespace

bool M2DSliceIO_lmf::BuildProperties::operator<(BuildProperties const& o) const
{
    auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        return f == 0.0f ? 0u : b; // 0 and -0 compare equal
    };
    return std::make_tuple(bits(speed), bits(focus), bits(power), pointDistance, exposureTime) <
           std::make_tuple(bits(o.speed), bits(o.focus), bits(o.power), o.pointDistance, o.exposureTime);
}

bool M2DSliceIO_lmf::_ReadFooter(ITarget2DSlices*)
{
    return true;
}

bool M2DSliceIO_lmf::_GetHeaderText(std::string& text)
{
    std::size_t const prefix = sizeof Prefix - 1;
    std::string start(prefix, '\0');
    if (!m_file.SEEK(0, 0) || m_file.READ(&start[0], prefix) != prefix || start != Prefix)
        return _FailRead("not an lmf header");
    // Read in chunks until the end tag or the cap.
    std::string bytes = start;
    char chunk[65536];
    std::size_t found = std::string::npos;
    while ((found = bytes.find(EndTag)) == std::string::npos)
    {
        if (bytes.size() >= std::size_t(MaxHeaderBytes))
            return _FailRead("no \"</Header>\" within " + std::to_string(MaxHeaderBytes) + " bytes");
        unsigned long const n = m_file.READ(chunk, sizeof chunk);
        if (n == 0)
            return _FailRead("no \"</Header>\"");
        bytes.append(chunk, n);
    }
    std::size_t end = found + sizeof EndTag - 1;
    if (end > std::size_t(MaxHeaderBytes))
        return _FailRead("no \"</Header>\" within " + std::to_string(MaxHeaderBytes) + " bytes");
    text = bytes.substr(0, end);
    if (bytes.compare(end, 2, "\r\n") == 0)
        end += 2;
    else if (end + 2 > bytes.size() && m_file.SIZE() >= (long long)(end + 2))
    {
        char crlf[2] = {0, 0};
        if (m_file.SEEK((long long)end, 0) && m_file.READ(crlf, 2) == 2 && crlf[0] == '\r' && crlf[1] == '\n')
            end += 2;
    }
    return m_file.SEEK((long long)end, 0);
}

void M2DSliceIO_lmf::_SetHeaderProperties(ITarget2DSlices* target)
{
    PersistentProperties* properties = target != nullptr ? target->GetProperties() : nullptr;
    if (properties == nullptr)
        return;
    double const s = LayerFileSupport::StepOf(m_properties);
    auto asLong = [&](char const* name) { return std::atol(_Value(m_headerValues, name).c_str()); };
    auto scaled = [&](char const* name) {
        std::int64_t v = 0;
        return LayerFileSupport::ToInternal(std::atof(_Value(m_headerValues, name).c_str()), s, v) ? long(v)
                                                                                                   : 0L;
    };
    properties->SetProperty<long>("SliceThickness", asLong("LayerThickness"));
    properties->SetProperty<long>("JobXMin", scaled("xmin"));
    properties->SetProperty<long>("JobXMax", scaled("xmax"));
    properties->SetProperty<long>("JobYMin", scaled("ymin"));
    properties->SetProperty<long>("JobYMax", scaled("ymax"));
    properties->SetProperty<long>("JobZMin", asLong("Zmin"));
    properties->SetProperty<long>("JobZMax", asLong("Zmax"));
    properties->SetProperty<long>("ZUnit", asLong("Zunit"));
    properties->SetProperty<std::string>("Machine", _Value(m_headerValues, "Machine"));
    properties->SetProperty<std::string>("Material", _Value(m_headerValues, "Material"));
    ParameterList* names = _ListOf(target, "PartNames");
    for (auto const& [id, name] : m_headerParts)
    {
        PersistentProperties* set = names->AddProperty();
        set->SetProperty<long>("PartID", std::atol(id.c_str()));
        set->SetProperty<std::string>("PartName", name);
    }
}

bool M2DSliceIO_lmf::_ReadHeader(ITarget2DSlices* target)
{
    _StopPrefetch();
    m_prefetchTried = false;
    m_headerValues.clear();
    m_headerParts.clear();
    std::string text;
    if (!_GetHeaderText(text))
        return false;
    HeaderReader reader;
    bool parsed = false;
    std::string reason = "the header is not well-formed XML";
    try
    {
        parsed = reader.ParseString(text);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& e)
    {
        reason += ": " + e.GetText();
    }
    catch (std::exception const& e)
    {
        reason += std::string(": ") + e.what();
    }
    m_headerValues = reader.values;
    m_headerParts = reader.parts;
    _SetHeaderProperties(target);
    if (!parsed)
        return _FailRead(reason);
    long long zUnit = 0;
    if (!_ParseLong(_Value(m_headerValues, "Zunit"), zUnit) || zUnit <= 0)
        return _FailRead("\"Zunit\" is missing or not a positive number");
    long long thickness = 0;
    _ParseLong(_Value(m_headerValues, "LayerThickness"), thickness);
    m_thickness = thickness > 0 ? thickness : 0;
    m_nextZ = m_thickness;
    m_zScale = LayerFileSupport::StepOf(m_properties) / double(zUnit);
    m_fileEnd = m_file.SIZE();
    m_nextLayer = m_file.TELL();
    m_scanned = false;
    return true;
}

bool M2DSliceIO_lmf::_FindCurrentSet(ITarget2DSlices* target)
{
    BuildProperties const key{m_state.speed, m_state.focus, m_state.power, m_state.pointDistance,
                              m_state.exposureTime};
    if (!m_localSets)
        return _NumberSet(key, target, m_state.setIndex);
    // A worker's reader: the run's own numbers, the combinations first met in the layer noted in order.
    m_usedUnset |= ~m_assigned & (AttributeBit(12) - 1);
    std::size_t const known = m_setIndex.size();
    if (!_NumberSet(key, nullptr, m_state.setIndex))
        return false;
    std::size_t const index = std::size_t(m_state.setIndex);
    if (m_setIndex.size() > known)
        m_setSeenInLayer.push_back(m_layerSerial);
    else if (m_setSeenInLayer[index] != m_layerSerial)
        m_setSeenInLayer[index] = m_layerSerial;
    else
        return true;
    m_layerSets.emplace_back(m_state.setIndex, key);
    return true;
}

bool M2DSliceIO_lmf::_NumberSet(BuildProperties const& key, ITarget2DSlices* target, long& index)
{
    auto const found = m_setIndex.find(key);
    if (found != m_setIndex.end())
    {
        index = found->second;
        return true;
    }
    if (m_setIndex.size() >= MaxParameterSets)
        return _FailRead("more than " + std::to_string(MaxParameterSets) + " distinct laser parameter sets");
    index = long(m_setIndex.size());
    m_setIndex.emplace(key, index);
    if (ParameterList* list = _ListOf(target, "ScanParametersGeneric"))
    {
        PersistentProperties* set = list->AddProperty();
        set->SetProperty<float>("LaserSpeed", key.speed);
        set->SetProperty<float>("LaserPower", key.power);
        set->SetProperty<float>("LaserFocus", key.focus);
        set->SetProperty<long>("PointDistance", key.pointDistance);
        set->SetProperty<long>("ExposureTime", key.exposureTime);
    }
    return true;
}

bool M2DSliceIO_lmf::_ReadBlock(MLayerInput* input, long long end, long long layerEnd, ITarget2DSlices* target)
{
    while (m_file.TELL() < end)
    {
        unsigned short id = 0;
        unsigned int length = 0;
        if (m_file.ReadInt16(&id, 1) != 2 || m_file.ReadInt32(&length, 1) != 4)
            return _FailRead("a record header is cut off");
        long long const recordEnd = m_file.TELL() + (long long)length;
        if (recordEnd > end)
            return _FailRead("record " + std::to_string(id) + " runs past its section");
        if (id >= 6 && id <= 11)
        {
            if (length != 4)
                return _FailRead("attribute " + std::to_string(id) + " is not 4 bytes long");
            m_assigned |= AttributeBit(id);
            if (id <= 8)
            {
                float v = 0;
                if (m_file.READ(&v, 1) != 1)
                    return _FailRead("an attribute is cut off");
                (id == 6 ? m_state.power : id == 7 ? m_state.speed : m_state.focus) = v;
            }
            else
            {
                unsigned int v = 0;
                if (m_file.ReadInt32(&v, 1) != 4)
                    return _FailRead("an attribute is cut off");
                (id == 9    ? m_state.pointDistance
                 : id == 10 ? m_state.exposureTime
                            : m_state.partId) = long(v);
            }
        }
        else if (id == 3 || id == 5)
        {
            std::size_t const width = id == 3 ? 8 : 16;
            if (length % width != 0)
                return _FailRead("record " + std::to_string(id) + " is not a whole number of points");
            if (!_FindCurrentSet(target))
                return false;
            std::uint64_t const n = length / width;
            if (input != nullptr)
            {
                M2DSliceVectorTypeInfo info(id == 3 ? e2DSliceVectorTypeBorder : e2DSliceVectorTypeHatching);
                info.SetIndex(e2DSliceVectorTypeIndexModel, m_state.partId);
                info.SetIndex(e2DSliceVectorTypeIndexPostProcessParameters, m_state.setIndex);
                input->AddNewVectorBlock(info);
            }
            double const s = LayerFileSupport::StepOf(m_properties);
            auto point = [&](float const* xy, std::int64_t& x, std::int64_t& y) {
                return LayerFileSupport::ToInternal(double(xy[0]), s, x) &&
                       LayerFileSupport::ToInternal(double(xy[1]), s, y);
            };
            // The record is read whole: its length was checked against the section, and so the file.
            // Its room only grows, so that records of alternating sizes do not zero-fill it each time.
            std::size_t const floats = std::size_t(length / 4);
            if (floats > m_floats.size())
                m_floats.resize(floats);
            if (length > 0 && m_file.READ(m_floats.data(), length / 4) != length / 4)
                return _FailRead("record " + std::to_string(id) + " is cut off");
            float const* f = m_floats.data();
            // A scan that builds the layer checks every value while converting it, and the builder widens
            // the extent; the messages stay those of the scan.
            char const* const refused = m_scanning ? "a coordinate is not a usable number"
                                        : id == 3  ? "a contour point is not a usable number"
                                                   : "a hatch vector is not a usable number";
            if (m_scanning && !m_building)
            {
                // Measuring needs only the extent: every value is checked, the corners are widened.
                if (floats > 0)
                {
                    float lo[2], hi[2];
                    bool const finite = LayerFileSupport::PairExtent(f, floats, lo, hi);
                    std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    if (!finite || !point(lo, x1, y1) || !point(hi, x2, y2))
                        return _FailRead("a coordinate is not a usable number");
                    // A single contour point draws no vector.
                    if (input != nullptr && (id == 5 || n >= 2))
                    {
                        M2DSliceVector v(x1, y1, x2, y2);
                        input->AddVector(v);
                    }
                }
            }
            else
            {
                // Contour points chain into n - 1 vectors and, for a ring (written without its closing
                // point), the closing one; a single point is only checked. A builder converts the vectors
                // on their way into the block.
                std::size_t const chain = id == 5 ? std::size_t(n) : n >= 2 ? std::size_t(n - 1) : 0;
                std::size_t const step = id == 5 ? 4 : 2;
                std::int64_t x = 0, y = 0;
                bool ok = true;
                if (input != nullptr)
                {
                    // The block gets room for this record and those after it that it takes too, once.
                    if (m_file.TELL() > m_countedUntil)
                        input->ReserveVectors(_VectorsOfRecord(id, n) + _VectorsFollowing(id, end, layerEnd));
                    // The closing vector joins the last point to the first, as they convert in the chain.
                    M2DSliceVector closing;
                    bool closes = false;
                    if (id == 3 && n >= 3)
                    {
                        std::int64_t fx = 0, fy = 0, lx = 0, ly = 0;
                        closes = point(f, fx, fy) && point(f + 2 * (n - 1), lx, ly) && (lx != fx || ly != fy);
                        if (closes)
                            closing = M2DSliceVector(lx, ly, fx, fy);
                    }
                    ok = input->AddFileVectors(f, chain, step, s, closes ? &closing : nullptr) &&
                         (id == 5 || n != 1 || point(f, x, y));
                }
                else
                {
                    m_vectors.resize(chain);
                    std::int64_t extent[4];
                    ok = LayerFileSupport::ToInternalVectors(f, chain, step, s, m_vectors.data(), extent) &&
                         (id == 5 || n != 1 || point(f, x, y));
                }
                if (!ok)
                    return _FailRead(refused);
            }
        }
        if (!m_file.SEEK(recordEnd, 0))
            return _FailRead("cannot skip record " + std::to_string(id));
    }
    return _FindCurrentSet(target);
}

bool M2DSliceIO_lmf::_FetchLayer(MLayerInput* input, M2DSliceContainerScanInfo& info, ITarget2DSlices* target)
{
    bool const scanning = input == nullptr || m_scanning;
    long long const p = m_file.TELL();
    unsigned short id = 0;
    unsigned int length = 0;
    if (m_file.ReadInt16(&id, 1) != 2 || m_file.ReadInt32(&length, 1) != 4)
        return _FailRead("the layer section header is cut off");
    if (id != 1)
        return _FailRead("record " + std::to_string(id) + " where a layer section belongs");
    long long const end = p + 6 + (long long)length;
    if (end > m_fileEnd)
        return _FailRead("the layer section runs past the end of the file");
    if (scanning)
    {
        if (!m_localSets) // a worker's reader leaves them to the scanning thread
            m_layerStates[p] = m_state;
    }
    else
    {
        auto const known = m_layerStates.find(p);
        if (known != m_layerStates.end())
            m_state = known->second;
    }
    ReaderState const start = m_state;
    m_countedUntil = 0;
    m_recordsBeforeZ = false;
    bool haveZ = false;
    while (m_file.TELL() < end)
    {
        unsigned short rid = 0;
        unsigned int rlength = 0;
        if (m_file.ReadInt16(&rid, 1) != 2 || m_file.ReadInt32(&rlength, 1) != 4)
            return _FailRead("a record header is cut off");
        long long const recordEnd = m_file.TELL() + (long long)rlength;
        if (recordEnd > end)
            return _FailRead("record " + std::to_string(rid) + " runs past its layer section");
        if (rid == 2 || rid == 4)
        {
            m_recordsBeforeZ = m_recordsBeforeZ || !haveZ;
            if (!_ReadBlock(input, recordEnd, end, target))
                return false;
        }
        else if (rid == 12)
        {
            std::int32_t v = 0;
            if (rlength != 4 || m_file.ReadInt32(&v, 1) != 4)
                return _FailRead("the z record is not 4 bytes long");
            std::int64_t const z = std::llround(double(v) * m_zScale);
            m_rawZ = v;
            if (scanning && m_thickness > 0 && m_nextZ < z && v != 0)
            {
                if (m_fillers >= MaxFillers)
                    return _FailRead("more than " + std::to_string(MaxFillers) + " missing layers to fill");
                ++m_fillers;
                info.z = m_nextZ;
                info.position = 0;
                info.positionGiven = true;
                m_nextZ += m_thickness;
                m_state = start;
                m_nextLayer = p;
                m_filler = true;
                return m_file.SEEK(p, 0);
            }
            info.z = z;
            haveZ = true;
        }
        if (!m_file.SEEK(recordEnd, 0))
            return _FailRead("cannot skip record " + std::to_string(rid));
    }
    if (!haveZ)
        return _FailRead("the layer section has no z record");
    if (scanning)
        m_nextZ = info.z + m_thickness;
    m_nextLayer = end;
    info.position = p;
    info.positionGiven = true;
    m_filler = false;
    return true;
}

bool M2DSliceIO_lmf::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool)
{
    m_scanned = true;
    M2DSlice* const slice = _GetScanSlice();
    if (slice == nullptr)
        _StopPrefetch(); // only measured: the workers' slices would go unused
    else if (_TakePrefetched(info, target))
    {
        _SetScanBuilt(!m_filler);
        return true;
    }
    if (m_nextLayer > 0 && !m_file.SEEK(m_nextLayer, 0))
        return false;
    if (m_file.TELL() >= m_fileEnd)
        return false;
    bool const ok = LayerFileSupport::ScanLayerInto(info, slice, _LayerVectorRoom(), [&](MLayerInput& input) {
        ScanningPass const pass(*this, slice != nullptr);
        return _FetchLayer(&input, info, target);
    });
    // A filler has no geometry of its own: what came before its z record belongs to the next layer.
    _SetScanBuilt(ok && !m_filler);
    return ok;
}

bool M2DSliceIO_lmf::_ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool)
{
    _StopPrefetch();
    long long p = m_file.TELL();
    if (!m_scanned)
    {
        // Sequential reading: each layer is scanned first, which reports the fillers before it.
        if (m_nextLayer > 0 && !m_file.SEEK(m_nextLayer, 0))
            return false;
        p = m_file.TELL();
        if (p >= m_fileEnd)
            return false;
        // One pass builds the layer and does the scan's bookkeeping.
        M2DSliceContainerScanInfo scan;
        bool const read = LayerFileSupport::ReadLayerInto(
            slice, _LayerVectorRoom(), [&](MLayerInput& input, std::int64_t& z) {
                ScanningPass const pass(*this, true);
                bool const fetched = _FetchLayer(&input, scan, target);
                z = scan.z;
                return fetched;
            });
        if (!read)
            return false;
        if (m_filler)
        {
            // What came before the z record belongs to the layer after the filler.
            slice.Clear();
            slice.GetZArea().SetZ(scan.z);
        }
        return true;
    }
    if (p == 0)
        return true; // a filler: the scan gave its z
    return LayerFileSupport::ReadLayerInto(slice, _LayerVectorRoom(),
                                           [&](MLayerInput& input, std::int64_t& z) {
                                               M2DSliceContainerScanInfo own;
                                               bool const fetched = _FetchLayer(&input, own, target);
                                               z = own.z;
                                               return fetched;
                                           });
}
