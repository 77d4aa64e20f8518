/*
 * Writes sliced layers as one binary file of nested sections, each an ID, a size and its content.
 * The header goes first and leaves an eight-byte gap for the position of the seek table; each
 * layer then appends its section and notes its start and height in m_seekTable; the footer writes
 * that table, fills the gap and closes with an empty section. That order is fixed, and all of it
 * goes through m_file. Within a layer the polygons are first gathered as PolygonData, then written
 * twice in the same order: as structure, then as bare coordinates.
 */
#include "am/sliceio/M2DSliceIO_clf.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"
#include "slices/slicedata/M2DSliceOperatorDetermineAreas.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Sixteen characters; the header writes 17 bytes so that the terminating zero goes into the file
// too. Changing the text means changing both lengths there.
constexpr char const* FileId = "Arcam Layer File";

// Hatch vectors are separate strokes, so both ends of each must be stored, while other vectors can
// be chained into polylines.
bool _IsHatchType(M2DSliceVectorTypeInfo const& info)
{
    std::int32_t const t = info.GetTypeID();
    return t == e2DSliceVectorTypeHatching || t == e2DSliceVectorTypeHatchingDown ||
           t == e2DSliceVectorTypeHatchingUp;
}

bool _IsSupport(M2DSliceVectorTypeInfo const& info)
{
    return info.GetFlag(e2DSliceVectorTypeFlagIsSupport);
}

// Copies no points: the result keeps a pointer, so the contour must stay alive until the layer's
// coordinates are written.
M2DSliceIO_clf::PolygonData _ConvertContourToPolygon(M2DSliceContour const& c)
{
    M2DSliceIO_clf::PolygonData p;
    p.contour = &c;
    // Type 2 is kept for open support contours. A closed one, support or not, is told apart as
    // outer (0) or inner (1), which the cluster test in _WriteLayerSection relies on.
    if (_IsSupport(c.GetTypeInfo()) && !c.IsClosed())
        p.type = 2;
    else
        p.type = c.IsOuter() ? 0 : 1;
    p.form = c.IsClosed() ? 0 : 1;
    std::int64_t n = static_cast<std::int64_t>(c.GetNumPoints());
    if (n > 0)
    {
        auto const* first = c.GetFirstPoint();
        auto const* last = c.GetLastPoint();
        // When the ends differ, _WritePolygonCoordinates repeats the first point at the end, so it
        // is counted here. A square stored as four corners counts 5; one that already repeats its
        // first corner also counts 5. The two tests must stay alike, or the declared count no
        // longer matches the coordinates.
        if (first->x != last->x || first->y != last->y)
            n += 1;
    }
    p.pointCount = n;
    return p;
}

M2DSliceIO_clf::PolygonData _ConvertVectorBlockToPolygon(M2DSliceVectorBlock const& b)
{
    M2DSliceIO_clf::PolygonData p;
    p.vectorBlock = &b;
    p.type = _IsSupport(b.GetTypeInfo()) ? 2 : 1;
    // Three hatches count 6 points, a start and an end each. Three chained vectors count 4,
    // because each start is the end before it; a block that is no hatch must therefore be one
    // connected polyline.
    if (_IsHatchType(b.GetTypeInfo()))
    {
        p.form = 2;
        p.pointCount = 2 * static_cast<std::int64_t>(b.size());
    }
    else
    {
        p.form = 1;
        p.pointCount = b.empty() ? 0 : static_cast<std::int64_t>(b.size()) + 1;
    }
    return p;
}

M2DSliceIO_clf::PolygonData _ConvertPointToPolygon(M2DSlicePoint const& point)
{
    M2DSliceIO_clf::PolygonData p;
    p.point = &point;
    p.type = 2;
    p.form = 0;
    p.pointCount = 1;
    return p;
}
} // namespace

M2DSliceIO_clf::M2DSliceIO_clf()
{
    // Both section files are m_file, so the section helpers and the direct WRITE, TELL and SEEK
    // calls share one file position.
    SetSectionFiles(&m_file, &m_file);
}

M2DSliceIO_clf::~M2DSliceIO_clf() = default;

// Opens nothing and reports success; for writing, _WriteHeader opens m_file itself.
bool M2DSliceIO_clf::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

bool M2DSliceIO_clf::_CloseFile()
{
    return true;
}

double M2DSliceIO_clf::_FileStep() const
{
    // The file's lengths are millimetre floats whatever the resolution asked for: a reader has no
    // resolution to scale them by.
    return double(m_properties.units);
}

// With forced set, the size takes eight bytes whatever its value, so that it can be overwritten in
// place later. The ID is never forced.
bool M2DSliceIO_clf::_WriteSectionIdAndSize(long long id, long long size, long long& count, bool forced)
{
    bool const idOk = _WriteSectionID(id, _GetEncodedSize(id), count, false);
    return idOk && _WriteSectionSize(size, forced ? 8 : _GetEncodedSize(size), count, forced);
}

// Succeeds only if the encoder used exactly the expected number of bytes, because the size of the
// enclosing section was written from that number beforehand. An encoded length of 0 counts as
// failure.
bool M2DSliceIO_clf::_WriteLong(long value, long long expectedLength, long long& count, bool forced)
{
    if (value < 0)
        return false;
    int const length = _EncodeValue(static_cast<unsigned long long>(value), count, forced);
    return length != 0 && length == (forced ? 8 : expectedLength);
}

bool M2DSliceIO_clf::_WriteData(void const* data, unsigned long bytes, long long& count)
{
    unsigned long const n = m_file.WRITE(static_cast<unsigned char const*>(data), bytes);
    // The bytes that really went out are counted, even when the write falls short and the result
    // is false.
    count += static_cast<long long>(n);
    return n == bytes;
}

bool M2DSliceIO_clf::_WriteFloat(float value, long long& count)
{
    // WRITE counts floats here, not bytes, hence the comparison with 1 and the 4 added by hand.
    bool const ok = m_file.WRITE(&value, 1) == 1;
    if (ok)
        count += 4;
    return ok;
}

// Writes a number as a small section of its own. The section size and the expected length of the
// value both come from _GetEncodedSize(value), so they agree; a negative value fails before any
// byte is written.
bool M2DSliceIO_clf::_WriteLongSub(long long id, long long value, long long& count)
{
    return value >= 0 && _WriteSectionIdAndSize(id, _GetEncodedSize(value), count, false) &&
           _WriteLong(static_cast<long>(value), _GetEncodedSize(value), count, false);
}

bool M2DSliceIO_clf::_WriteBoxFloats(long long id, float const values[6], long long& count)
{
    // Six floats of four bytes: x, y, z of the low corner, then of the high one.
    if (!_WriteSectionIdAndSize(id, 24, count, false))
        return false;
    for (int i = 0; i < 6; ++i)
        if (!_WriteFloat(values[i], count))
            return false;
    return true;
}

bool M2DSliceIO_clf::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    // The seek-table pointer and the section sizes are patched backwards: reopen for update.
    m_file.CLOSE();
    if (!m_file.OPEN_UPDATE(_GetFilePath().c_str()))
        return false;
    // Entries left from an earlier write would put foreign positions into this file's seek table.
    m_seekTable.clear();
    m_layerPositions.clear();
    long long outer = 0, content = 0, sizePosition = 0;
    // The bytes of the section's own ID and size go to outer, apart from content, since a
    // section's size covers its content alone.
    bool ok = _OpenSection(0, sizePosition, outer);
    ok = ok && _WriteSectionIdAndSize(0, 17, content, false) && _WriteData(FileId, 17, content);
    unsigned char const version[2] = {1, 0};
    ok = ok && _WriteSectionIdAndSize(1, 2, content, false) && _WriteData(version, 2, content);
    ok = ok && _WriteLongSub(2, m_properties.layerCount, content);
    float const s = float(_FileStep());
    // Dividing by the step turns internal units into millimetres: at 1000 units per millimetre,
    // 12500 becomes 12.5.
    float const box[6] = {float(m_properties.xMin) / s,   float(m_properties.yMin) / s,
                          float(m_properties.zFirst) / s, float(m_properties.xMax) / s,
                          float(m_properties.yMax) / s,   float(m_properties.zLast) / s};
    ok = ok && _WriteBoxFloats(3, box, content);
    for (ISource2DSlices const* source : sources)
        ok = ok && _WriteModelInfoSection(source, content);
    // The section holds an eight-byte zero for now, and its place is remembered for
    // _WriteSeekTable. The fixed width matters: the real position later overwrites the zero, and a
    // value of another length would not fit the gap.
    ok = ok && _WriteSectionIdAndSize(5, 8, content, true);
    m_seekTablePointerPosition = m_file.TELL();
    ok = ok && _WriteSectionSize(0, 8, content, true);
    return ok && _CloseSection(sizePosition, content);
}

// Both PartID and PartName are required; a source without either makes the whole header fail. The
// bytes written are added to count so that the header's size covers this section.
bool M2DSliceIO_clf::_WriteModelInfoSection(ISource2DSlices const* source, long long& count)
{
    long long sizePosition = 0, content = 0;
    long long head = 0;
    if (source == nullptr || !_OpenSection(4, sizePosition, head))
    {
        count += head;
        return false;
    }
    count += head;
    PersistentProperties const* properties = source->GetProperties();
    long const* id = properties != nullptr ? properties->GetProperty<long>("PartID") : nullptr;
    std::string const* name =
        properties != nullptr ? properties->GetProperty<std::string>("PartName") : nullptr;
    if (id == nullptr || name == nullptr)
        return false;
    bool ok = _WriteLongSub(0, *id, content);
    // One more than the length, for the terminating zero: a name of four letters takes 5 bytes.
    long long const nameBytes = static_cast<long long>(name->size()) + 1;
    ok = ok && _WriteSectionIdAndSize(1, nameBytes, content, false) &&
         _WriteData(name->c_str(), static_cast<unsigned long>(nameBytes), content);
    float const s = float(_FileStep());
    float box[6] = {0, 0, 0, 0, 0, 0};
    unsigned long const n = source->GetNumSlices();
    // Without slices the box stays all zero; n - 1 would wrap around, as n is unsigned.
    if (n > 0)
    {
        M2DSliceXYArea const area = source->GetXYArea();
        box[0] = float(area.minX) / s;
        box[1] = float(area.minY) / s;
        box[2] = float(source->GetSliceZPosition(0)) / s;
        box[3] = float(area.maxX) / s;
        box[4] = float(area.maxY) / s;
        box[5] = float(source->GetSliceZPosition(n - 1)) / s;
    }
    ok = ok && _WriteBoxFloats(2, box, content);
    ok = ok && _WriteSectionIdAndSize(3, 4, content, false) &&
         _WriteFloat(float(source->GetSliceThickness()) / s, content);
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

// Yields the same PartID that _WriteModelInfoSection stores, which is what ties a layer's clusters
// to their model.
bool M2DSliceIO_clf::_GetModelIndex(ISource2DSlices const& source, long& index) const
{
    PersistentProperties const* properties = source.GetProperties();
    long const* id = properties != nullptr ? properties->GetProperty<long>("PartID") : nullptr;
    if (id == nullptr)
        return false;
    index = *id;
    return true;
}

bool M2DSliceIO_clf::_WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                                 M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    double const s = _FileStep();
    // Slices and sources are paired by index from here on, so there must be exactly one slice for
    // each source, in the same order.
    if (s == 0 || slices.empty() || slices.size() != sources.size())
        return false;
    auto entry = boost::shared_ptr<SeekTableEntry>(new SeekTableEntry());
    // Taken before the section is opened, so the seek table points at the layer's ID.
    entry->position = m_file.TELL();
    entry->z = float(double(z) / s);
    if (!_WriteLayerSection(entry->z, sources, slices))
        return false;
    // Registered only after the section is complete, so a layer that failed never reaches the seek
    // table.
    m_seekTable.push_back(entry);
    m_layerPositions.insert(entry->position);
    return true;
}

// Gathers the polygons of all models before writing more than the height, because the total point
// count stands ahead of the clusters and the clusters ahead of the coordinates.
bool M2DSliceIO_clf::_WriteLayerSection(float z, std::vector<ISource2DSlices const*> const& sources,
                                        std::vector<M2DSlice const*> const& slices)
{
    long long head = 0, content = 0, sizePosition = 0;
    bool ok = _OpenSection(2, sizePosition, head);
    ok = ok && _WriteSectionIdAndSize(0, 4, content, false) && _WriteFloat(z, content);
    if (!ok)
        return false;
    // The polygons in models point into the slices and into scratch, so neither may change or go
    // away before _WriteCoordinates has run.
    std::vector<ModelPolygons> models(slices.size());
    // Polylines made from vector blocks live here while the layer is written.
    std::vector<M2DSliceVectorLayer> scratch(slices.size());
    std::vector<M2DSliceContourLayer> polylines(slices.size());
    std::int64_t total = 0;
    for (std::size_t i = 0; i < slices.size(); ++i)
    {
        long index = 0;
        if (!_GetModelIndex(*sources[i], index))
            return false;
        ModelPolygons& m = models[i];
        m.modelIndex = index;
        M2DSlice const& slice = *slices[i];
        M2DSliceContourLayer const& border = slice.GetBorder();
        if (border.GetFirstContour() != nullptr)
        {
            // Without its islands the layer's contours cannot be written as clusters (the reason is
            // logged): the layer, and with it the file, fails rather than lose them.
            M2DSliceOperatorDetermineAreas areas;
            if (!areas.DetermineAreas(&border))
                return false;
            std::set<M2DSliceContour const*> placed;
            for (auto const& area : areas.areas)
            {
                std::vector<PolygonData> cluster;
                for (auto const& pair : area.contours)
                {
                    cluster.push_back(_ConvertContourToPolygon(*pair.contour));
                    placed.insert(pair.contour);
                }
                // A cluster has to begin with something other than an inner contour: the outline
                // comes first, its holes follow.
                if (!cluster.empty() && cluster.front().type != 1)
                    m.clusters[PolygonClusterType::Part].push_back(std::move(cluster));
            }
            // Open contours bound no area, so the areas leave them out; each gets a cluster of its own
            // instead of being lost.
            for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
                if (!c->IsClosed() && placed.count(c) == 0)
                {
                    PolygonData const p = _ConvertContourToPolygon(*c);
                    m.clusters[p.type == 2 ? PolygonClusterType::Support : PolygonClusterType::Part]
                        .push_back({p});
                }
        }
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            // The support flag alone picks the group; the vector type decides below how the block
            // is stored.
            int const clusterType =
                _IsSupport(b->GetTypeInfo()) ? PolygonClusterType::Support : PolygonClusterType::Part;
            if (_IsHatchType(b->GetTypeInfo()))
            {
                m.clusters[clusterType].push_back({_ConvertVectorBlockToPolygon(*b)});
                continue;
            }
            // Only chained vectors can be stored as start plus ends, so the block is first joined
            // into contours, and each of these becomes a polyline of its own.
            M2DSliceContourLayer& joined = polylines[i];
            // Can be reused for the next block, because the joined vectors have been put into
            // scratch by then.
            joined.Clear();
            M2DSliceUtilities::ConvertVectorsToContours(*b, joined);
            for (M2DSliceContour* c = joined.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                M2DSliceVectorBlock* piece = scratch[i].AddNewBlock();
                piece->SetTypeInfo(b->GetTypeInfo());
                M2DSliceUtilities::ConvertContourToVectors(*c, *piece);
                m.clusters[clusterType].push_back({_ConvertVectorBlockToPolygon(*piece)});
            }
        }
        // All points of a slice share one support cluster, with one single-point polygon for each.
        std::vector<PolygonData> points;
        for (M2DSlicePointBlock const* b = slice.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
            for (std::size_t k = 0; k < b->size(); ++k)
                points.push_back(_ConvertPointToPolygon((*b)[k]));
        if (!points.empty())
            m.clusters[PolygonClusterType::Support].push_back(std::move(points));
        // Sums what the coordinate section will hold: a square with 5 points, three hatches with 6
        // and one single point give 12.
        for (auto const& list : m.clusters)
            for (auto const& cluster : list)
                for (PolygonData const& p : cluster)
                    total += p.pointCount;
    }
    ok = _WriteLongSub(1, total, content);
    for (ModelPolygons const& m : models)
        for (int t = 0; t < 3 && ok; ++t)
            for (auto const& cluster : m.clusters[t])
                ok = ok &&
                     _WritePolygonClusterSection(static_cast<long>(m.modelIndex),
                                                 static_cast<PolygonClusterType::Value>(t), cluster, content);
    ok = ok && _WriteCoordinates(models, content);
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_clf::_WritePolygonClusterSection(long modelIndex, PolygonClusterType::Value const& type,
                                                 std::vector<PolygonData> const& cluster, long long& count)
{
    // A cluster with nothing but empty polygons gets no section. That keeps structure and
    // coordinates in step, since such polygons write no coordinates either.
    bool any = false;
    for (PolygonData const& p : cluster)
        any = any || p.pointCount > 0;
    if (!any)
        return true;
    long long sizePosition = 0, content = 0;
    // The ID and size bytes go straight into the parent's count; the content is added once it is
    // known.
    bool ok = _OpenSection(2, sizePosition, count);
    ok = ok && _WriteLongSub(0, modelIndex, content) && _WriteLongSub(1, type, content);
    for (PolygonData const& p : cluster)
        ok = ok && _WritePolygonData(p, content);
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_clf::_WritePolygonData(PolygonData const& polygon, long long& count)
{
    if (polygon.pointCount == 0)
        return true;
    long long sizePosition = 0, content = 0;
    bool ok = _OpenSection(2, sizePosition, count);
    ok = ok && _WriteLongSub(0, polygon.type, content) && _WriteLongSub(1, polygon.form, content) &&
         _WriteLongSub(3, polygon.pointCount, content);
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

// Must walk models, types, clusters and polygons in the same order as the cluster sections. The
// coordinates carry no separators, so only the point counts divide them: with counts 5 and 6, the
// first five pairs belong to the first polygon and the next six to the second.
bool M2DSliceIO_clf::_WriteCoordinates(std::vector<ModelPolygons> const& models, long long& count)
{
    long long sizePosition = 0, content = 0;
    bool ok = _OpenSection(3, sizePosition, count);
    for (ModelPolygons const& m : models)
        for (int t = 0; t < 3; ++t)
            for (auto const& cluster : m.clusters[t])
                for (PolygonData const& p : cluster)
                    ok = ok && _WritePolygonCoordinates(p, content);
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

// Writes x, then y, as millimetre floats, eight bytes for a point.
bool M2DSliceIO_clf::_WritePointCoordinate(long x, long y, long long& count)
{
    double const s = _FileStep();
    return _WriteFloat(float(double(x) / s), count) && _WriteFloat(float(double(y) / s), count);
}

// Has to write exactly pointCount pairs; the branches mirror the counting in the _Convert
// functions.
bool M2DSliceIO_clf::_WritePolygonCoordinates(PolygonData const& polygon, long long& count)
{
    bool ok = true;
    if (polygon.contour != nullptr)
    {
        M2DSliceContour const& c = *polygon.contour;
        auto const* p = c.GetFirstPoint();
        for (std::uint64_t i = 0; i < c.GetNumPoints() && ok; ++i, p = p->next)
            ok = _WritePointCoordinate(long(p->x), long(p->y), count);
        auto const* first = c.GetFirstPoint();
        auto const* last = c.GetLastPoint();
        if (ok && first != nullptr && (first->x != last->x || first->y != last->y))
            ok = _WritePointCoordinate(long(first->x), long(first->y), count);
    }
    else if (polygon.vectorBlock != nullptr)
    {
        M2DSliceVectorBlock const& b = *polygon.vectorBlock;
        if (polygon.form == 2)
        {
            for (M2DSliceVector const& v : b)
                ok = ok && _WritePointCoordinate(long(v.x1), long(v.y1), count) &&
                     _WritePointCoordinate(long(v.x2), long(v.y2), count);
        }
        else if (!b.empty())
        {
            // The start is written once, then the end of each vector: A-B and B-C give A, B, C.
            ok = _WritePointCoordinate(long(b.front().x1), long(b.front().y1), count);
            for (M2DSliceVector const& v : b)
                ok = ok && _WritePointCoordinate(long(v.x2), long(v.y2), count);
        }
    }
    else if (polygon.point != nullptr)
        ok = _WritePointCoordinate(long(polygon.point->x), long(polygon.point->y), count);
    return ok;
}

bool M2DSliceIO_clf::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    if (!_WriteSeekTable())
        return false;
    long long count = 0;
    // An empty section after the seek table is the last thing in the file.
    return _WriteSectionIdAndSize(3, 0, count, false);
}

bool M2DSliceIO_clf::_WriteSeekTable()
{
    // Remembered before the section is opened, as this is the value that goes into the header's
    // gap.
    long long const position = m_file.TELL();
    long long head = 0, content = 0, sizePosition = 0;
    bool ok = _OpenSection(1, sizePosition, head);
    for (auto const& entry : m_seekTable)
    {
        long long const positionBytes = _GetEncodedSize(entry->position);
        // The 8 is made up of one byte each for ID and size of the height, its four float bytes,
        // and one byte each for ID and size of the position; the position's own bytes come on top.
        ok = ok && _WriteSectionIdAndSize(0, 8 + positionBytes, content, false) &&
             _WriteSectionIdAndSize(0, 4, content, false) && _WriteFloat(entry->z, content) &&
             _WriteLongSub(1, entry->position, content);
    }
    ok = ok && _CloseSection(sizePosition, content);
    long long const end = m_file.TELL();
    long long ignored = 0;
    // Fills the gap left by _WriteHeader and returns to the end, so that the footer's last section
    // lands after the table. The header has already counted these eight bytes, hence the ignored
    // count.
    return ok && m_file.SEEK(m_seekTablePointerPosition, 0) &&
           _WriteSectionSize(position, 8, ignored, true) && m_file.SEEK(end, 0);
}
