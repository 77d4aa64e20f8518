#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_clf.h"

#include "../LayerFileSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/string/StringConversion.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

// One polygon as a layer section describes it, before its coordinates are read.
struct M2DSliceIO_clf::LoadedPolygon
{
    std::int64_t clusterType = 0;
    std::int64_t type = 1;
    std::int64_t form = 0;
    std::int64_t pointCount = 0;
};

namespace
{
constexpr char const* FileId = "Arcam Layer File";
// Texts read whole: the identification below 512 bytes, a part name below 1000.
constexpr long long MaxIdBytes = 512;
constexpr long long MaxNameBytes = 1000;

// A file length scaled to internal units, truncated; false for values that are not finite or do not fit the
// internal coordinates.
bool _ToInternalTruncated(float f, double s, std::int64_t& out)
{
    double const v = std::trunc(double(f) * s);
    if (!std::isfinite(v) || std::fabs(v) > 4.0e18)
        return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

void _SetLong(ITarget2DSlices* target, char const* name, long value)
{
    if (target == nullptr || target->GetProperties() == nullptr)
        return;
    target->GetProperties()->_AddProperty<long>(name, false) = value;
}
} // namespace

bool M2DSliceIO_clf::_LoadSectionIdAndSize(SectionHeader& header, long long& remaining)
{
    return _LoadHeaderInfoSection(header, remaining);
}

bool M2DSliceIO_clf::_LoadFloat(float& value, long long& remaining)
{
    remaining -= 4;
    return m_file.READ(&value, 1) == 1;
}

bool M2DSliceIO_clf::_LoadNumberField(long long size, long long& value)
{
    long long left = size;
    if (!_LoadLFNumber(value, left) || left < 0)
        return false;
    return left == 0 || m_file.SEEK(left, 1);
}

bool M2DSliceIO_clf::_LoadBoundingBox(std::int64_t box[6], long long& remaining)
{
    double const s = double(m_properties.units) / double(m_properties.resolution);
    for (int i = 0; i < 6; ++i)
    {
        float f = 0;
        if (!_LoadFloat(f, remaining) || !_ToInternalTruncated(f, s, box[i]))
            return false;
    }
    return true;
}

bool M2DSliceIO_clf::_LoadModelInfo(long long size)
{
    ModelInfo info;
    bool const read = _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        bool ok = true;
        switch (sub.id)
        {
        case 0: {
            long long id = 0;
            ok = _LoadNumberField(sub.size, id);
            info.id = id;
            break;
        }
        case 1: {
            if (sub.size >= MaxNameBytes)
                return false;
            char name[MaxNameBytes + 1] = {};
            ok = m_file.READ(name, static_cast<unsigned long>(sub.size)) ==
                 static_cast<unsigned long>(sub.size);
            info.name = name;
            break;
        }
        case 2: {
            if (sub.size < 24)
                return false;
            std::int64_t box[6];
            long long left = sub.size;
            ok = _LoadBoundingBox(box, left) && (left == 0 || m_file.SEEK(left, 1));
            info.xMin = box[0];
            info.yMin = box[1];
            info.zMin = box[2];
            info.xMax = box[3];
            info.yMax = box[4];
            info.zMax = box[5];
            break;
        }
        default:
            ok = m_file.SEEK(start + sub.size, 0);
            break;
        }
        return ok;
    });
    if (!read)
        return false;
    m_modelInfos[info.id] = info;
    return true;
}

bool M2DSliceIO_clf::_ReadSeekTableEntry(long long size, SeekTableEntry& entry)
{
    return _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        if (sub.id == 0 && sub.size >= 4)
        {
            long long left = sub.size;
            return _LoadFloat(entry.z, left) && m_file.SEEK(start + sub.size, 0);
        }
        if (sub.id == 1)
        {
            long long position = 0;
            bool const ok = _LoadNumberField(sub.size, position);
            entry.position = position;
            return ok;
        }
        return m_file.SEEK(start + sub.size, 0);
    });
}

bool M2DSliceIO_clf::_LoadSeekTable(long long size)
{
    return _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        if (sub.id != 0)
            return m_file.SEEK(start + sub.size, 0);
        auto entry = boost::shared_ptr<SeekTableEntry>(new SeekTableEntry());
        if (!_ReadSeekTableEntry(sub.size, *entry))
            return false;
        m_seekTable.push_back(entry);
        m_layerPositions.insert(entry->position);
        return true;
    });
}

bool M2DSliceIO_clf::_ReadHeader(ITarget2DSlices* target)
{
    m_modelInfos.clear();
    m_seekTable.clear();
    m_layerPositions.clear();
    m_seekTablePosition = 0;
    long long ignored = 0;
    SectionHeader header;
    if (!m_file.SEEK(0, 0) || !_LoadSectionIdAndSize(header, ignored) || header.id != 0 || header.size <= 0)
        return false;
    std::map<std::string, std::string> fileInfo; // identification and version, kept here only
    if (!_Fits(header.size, header.size))
        return false;
    bool const read = _ForEachSubSection(header.size, [&](SectionHeader const& sub, long long start) {
        bool ok = true;
        switch (sub.id)
        {
        case 0: {
            if (sub.size >= MaxIdBytes)
                return false;
            char text[MaxIdBytes + 1] = {};
            ok = m_file.READ(text, static_cast<unsigned long>(sub.size)) ==
                     static_cast<unsigned long>(sub.size) &&
                 std::strcmp(text, FileId) == 0;
            fileInfo["File ID String"] = text;
            break;
        }
        case 1: {
            long long left = sub.size, major = 0, minor = 0;
            ok = _LoadLFNumber(major, left) && _LoadLFNumber(minor, left) && left >= 0 &&
                 m_file.SEEK(start + sub.size, 0);
            fileInfo["File Version"] = std::to_string(major) + "." + std::to_string(minor);
            break;
        }
        case 2: {
            long long layers = 0;
            ok = _LoadNumberField(sub.size, layers);
            if (ok)
                _SetLong(target, "NumLayers", static_cast<long>(layers));
            break;
        }
        case 3: {
            std::int64_t box[6];
            long long left = sub.size;
            ok = sub.size >= 24 && _LoadBoundingBox(box, left) && m_file.SEEK(start + sub.size, 0);
            if (ok)
            {
                char const* names[6] = {"MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"};
                for (int i = 0; i < 6; ++i)
                    _SetLong(target, names[i], static_cast<long>(box[i]));
            }
            break;
        }
        case 4:
            ok = _LoadModelInfo(sub.size) && m_file.TELL() == start + sub.size;
            break;
        case 5: {
            long long position = 0;
            ok = _LoadNumberField(sub.size, position);
            m_seekTablePosition = position;
            break;
        }
        case 6: {
            // The size was checked against the header and the file above, so the text cannot outgrow them.
            std::string comment(static_cast<std::size_t>(sub.size), '\0');
            ok = sub.size == 0 || m_file.READ(&comment[0], static_cast<unsigned long>(sub.size)) ==
                                      static_cast<unsigned long>(sub.size);
            std::size_t const nul = comment.find('\0');
            if (nul != std::string::npos)
                comment.resize(nul);
            if (ok && target != nullptr && target->GetProperties() != nullptr)
                target->GetProperties()->_AddProperty<std::string>("User Comment", false) =
                    StringConversion::ConvertMultiByteStringToTrevString(comment);
            break;
        }
        default:
            ok = m_file.SEEK(start + sub.size, 0);
            break;
        }
        return ok;
    });
    if (!read)
        return false;
    // A table that was never patched in (position 0 is the header itself) means a file without layers.
    if (m_seekTablePosition <= 0)
        return true;
    SectionHeader table;
    long long tableIgnored = 0;
    if (!m_file.SEEK(m_seekTablePosition, 0) || !_LoadSectionIdAndSize(table, tableIgnored) ||
        !_Fits(table.size, table.size) || !_LoadSeekTable(table.size))
        return false;
    if (!m_seekTable.empty())
        return m_file.SEEK(m_seekTable.front()->position, 0);
    return true;
}

bool M2DSliceIO_clf::_HasMoreLayers()
{
    return m_layerPositions.count(m_file.TELL()) != 0;
}

bool M2DSliceIO_clf::_LoadPolygonData(LoadedPolygon& polygon, long long size)
{
    return _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        if (sub.id != 0 && sub.id != 1 && sub.id != 3)
            return m_file.SEEK(start + sub.size, 0);
        long long value = 0;
        bool const ok = _LoadNumberField(sub.size, value);
        (sub.id == 0 ? polygon.type : sub.id == 1 ? polygon.form : polygon.pointCount) = value;
        return ok;
    });
}

bool M2DSliceIO_clf::_LoadPolygonCluster(std::vector<LoadedPolygon>& polygons, long long size)
{
    std::int64_t clusterType = 0;
    return _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        if (sub.id == 1)
        {
            long long value = 0;
            bool const ok = _LoadNumberField(sub.size, value);
            clusterType = value;
            return ok;
        }
        if (sub.id == 2)
        {
            LoadedPolygon polygon;
            polygon.clusterType = clusterType;
            bool const ok = _LoadPolygonData(polygon, sub.size) && polygon.pointCount >= 0;
            polygons.push_back(polygon);
            return ok;
        }
        return m_file.SEEK(start + sub.size, 0);
    });
}

bool M2DSliceIO_clf::_LoadLayer(long long size, MLayerInput& input)
{
    double const s = double(m_properties.units) / double(m_properties.resolution);
    std::vector<LoadedPolygon> polygons;
    bool haveCoordinates = false;
    bool haveZ = false;
    bool const read = _ForEachSubSection(size, [&](SectionHeader const& sub, long long start) {
        bool ok = true;
        switch (sub.id)
        {
        case 0: {
            float z = 0;
            long long left = sub.size;
            std::int64_t internal = 0;
            if (!(sub.size >= 4 && _LoadFloat(z, left) && m_file.SEEK(start + sub.size, 0)))
                return _FailRead("the z section is cut off");
            if (!LayerFileSupport::ToInternal(double(z), s, internal))
                return _FailRead("z is not a usable number");
            input.GetScanInfo().z = internal;
            haveZ = true;
            break;
        }
        case 2:
            ok = !haveCoordinates && _LoadPolygonCluster(polygons, sub.size);
            break;
        case 3: {
            // The point counts index the float pairs: together they must fill the section exactly.
            long long points = 0;
            for (LoadedPolygon const& p : polygons)
            {
                if (p.pointCount > sub.size / 8 - points)
                    return false;
                points += p.pointCount;
            }
            if (points * 8 != sub.size)
                return false;
            haveCoordinates = true;
            for (LoadedPolygon const& p : polygons)
            {
                ok = ok && _LoadPolygonGeometry(p, s, input);
            }
            break;
        }
        case 4:
            return false;
        default:
            ok = m_file.SEEK(start + sub.size, 0);
            break;
        }
        return ok;
    });
    if (!read)
        return _FailRead("a section is damaged");
    if (!haveZ)
        return _FailRead("the layer has no z");
    input.Finalize();
    return true;
}

bool M2DSliceIO_clf::_LoadPolygonGeometry(LoadedPolygon const& polygon, double s, MLayerInput& input)
{
    auto readPoint = [&](long& x, long& y) {
        float xy[2];
        std::int64_t ix = 0, iy = 0;
        if (m_file.READ(xy, 2) != 2)
            return _FailRead("the coordinates are cut off");
        if (!LayerFileSupport::ToInternal(double(xy[0]), s, ix) || !LayerFileSupport::ToInternal(double(xy[1]), s, iy))
            return _FailRead("a coordinate is not a usable number");
        x = static_cast<long>(ix);
        y = static_cast<long>(iy);
        return true;
    };
    bool const support = polygon.type == 2 || polygon.clusterType == PolygonClusterType::Support;
    std::int64_t const n = polygon.pointCount;
    long x = 0, y = 0;
    if (polygon.form == 0 && polygon.type == 2 && n == 1)
    {
        if (!readPoint(x, y))
            return false;
        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeGeneral);
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        input.AddNewPointBlock(info);
        input.AddPoint(x, y);
        return true;
    }
    if (polygon.form == 0 || (polygon.form == 1 && polygon.type == 0))
    {
        bool const closed = polygon.form == 0;
        input.AddNewContour(e2DSliceVectorTypeBorder);
        if (support)
            input.GetLastContourTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        long firstX = 0, firstY = 0;
        for (std::int64_t k = 0; k < n; ++k)
        {
            if (!readPoint(x, y))
                return false;
            if (k == 0)
            {
                firstX = x;
                firstY = y;
            }
            // A ring repeats its first point at the end; the contour keeps it once.
            if (closed && k == n - 1 && n > 1 && x == firstX && y == firstY)
                break;
            input.AddContourPoint(x, y);
        }
        input.SetIsClosedContour(closed);
        input.SetIsOuterContour(polygon.type != 1);
        input.FixOrientation();
        return true;
    }
    if (polygon.form == 1 || polygon.form == 2)
    {
        M2DSliceVectorTypeInfo info(polygon.form == 2 ? e2DSliceVectorTypeHatching
                                                      : e2DSliceVectorTypeBorder);
        if (support)
            info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        input.AddNewVectorBlock(info);
        long px = 0, py = 0;
        for (std::int64_t k = 0; k < n; ++k)
        {
            if (!readPoint(x, y))
                return false;
            bool const makesVector = polygon.form == 1 ? k > 0 : (k % 2 == 1);
            if (makesVector)
            {
                M2DSliceVector v(px, py, x, y);
                input.AddVector(v);
            }
            px = x;
            py = y;
        }
        input.RemoveLastVectorBlockIfEmpty(true);
        return true;
    }
    // A form this reader does not know: its points are passed over.
    return m_file.SEEK(8 * n, 1);
}

bool M2DSliceIO_clf::_FetchLayer(MLayerInput& input)
{
    // The layers end where the seek table names no more of them.
    if (!_HasMoreLayers())
        return false;
    long long ignored = 0;
    SectionHeader section;
    if (!_LoadSectionIdAndSize(section, ignored) || section.id != 2 || !_Fits(section.size, section.size))
        return _FailRead("no layer section where the seek table puts one");
    return _LoadLayer(section.size, input);
}

bool M2DSliceIO_clf::_ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool)
{
    M2DSliceContainerScanInfo info;
    bool loaded = false;
    {
        MLayerReader reader(info, slice, &_LayerVectorRoom());
        loaded = _FetchLayer(reader);
        if (loaded)
            reader.Finalize();
    }
    if (!loaded)
        return false;
    slice.RecalculateArea();
    slice.GetZArea().SetZ(info.z);
    return true;
}

bool M2DSliceIO_clf::_ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices*, bool)
{
    info.position = m_file.TELL();
    info.positionGiven = true;
    MLayerScanner scanner(info);
    return _FetchLayer(scanner);
}

bool M2DSliceIO_clf::_ReadEofSection()
{
    if (m_seekTablePosition > 0 && m_file.TELL() == m_seekTablePosition)
    {
        long long ignored = 0;
        SectionHeader table;
        if (!_LoadSectionIdAndSize(table, ignored) || !_Fits(table.size, table.size) ||
            !_LoadSeekTable(table.size))
            return false;
    }
    long long ignored = 0;
    SectionHeader end;
    return _LoadSectionIdAndSize(end, ignored) && end.id == 3 && end.size == 0;
}

bool M2DSliceIO_clf::_ReadFooter(ITarget2DSlices*)
{
    return _ReadEofSection();
}
