// The layer records of the Concept Laser slice file, versions 1 to 5, written from a slice's items and
// read back into a slice.
#include "am/buildprocessing/cl/MCLFileIO.h"

#include "MCLFileBytes.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>
#include <limits>

using namespace MCLFileBytes;
using namespace M2DSliceUtilities;

namespace
{
// Twice the signed area of the walk x(next)-x times y+y(next): not negative for a contour that the
// file's readers take as outer.
double SignedSum(M2DSliceContour const& c)
{
    // Walking the square (0,0), (0,10), (10,10), (10,0) adds 0 + 100 + 0 + 0 and gives a positive
    // sum; the same corners in the opposite order give the same number negated. An empty contour
    // gives 0, which the tests for "not negative" treat as outer.
    double s = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    // The last point's next is read as well, so the points have to form a ring that leads back to
    // the first one. An open contour is therefore summed as if it were closed.
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += (double(p->next->x) - double(p->x)) * (double(p->y) + double(p->next->y)) / 2;
    return s;
}

// The four bounds are read and updated in place, so calls can be chained over several contours.
// The caller has to seed them, and a contour without points leaves them as they were.
void Widen(M2DSliceContour const& c, std::int64_t& minX, std::int64_t& maxX, std::int64_t& minY, std::int64_t& maxY)
{
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
}

// Core index 0 means skin and 1 means core; every other value becomes eAreaNone.
// ConvertMCLTypeInfoToVectorTypeInfo does the reverse and leaves the index untouched for
// eAreaNone.
std::int32_t AreaCode(M2DSliceVectorTypeInfo const& info)
{
    std::int64_t const core = info.GetIndex(e2DSliceVectorTypeIndexCore2D);
    return core == 0 ? MCLFileIO::eAreaSkin : core == 1 ? MCLFileIO::eAreaCore : MCLFileIO::eAreaNone;
}

// Reverses the point order of a contour; an open one starts at the point that was its last.
void TurnRound(M2DSliceContour& c)
{
    // The coordinates are copied out and the closed flag is read before MakeEmpty, because the
    // contour is then refilled from the copy.
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        points.emplace_back(p->x, p->y);
    bool const closed = c.IsClosed();
    c.MakeEmpty();
    if (points.empty())
        return;
    // A closed contour keeps its start point: 0, 1, 2, 3 becomes 0, 3, 2, 1. An open one is simply
    // read backwards and becomes 3, 2, 1, 0.
    if (closed)
    {
        c.AppendPoint(points[0].first, points[0].second);
        for (std::size_t i = points.size() - 1; i > 0; --i)
            c.AppendPoint(points[i].first, points[i].second);
    }
    else
        for (std::size_t i = points.size(); i-- > 0;)
            c.AppendPoint(points[i].first, points[i].second);
}

// Replaces the whole type info of each contour, including what _LoadContour has just read from a
// version 5 header. The loaders use it where the place of a record in the file decides the type.
void TypeAll(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& info)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->SetTypeInfo(info);
}

// The smallest records: a contour has at least a point count, a point 16 bytes, a border a count.
constexpr std::uint64_t kMinContourBytes = 8;
constexpr std::uint64_t kPointBytes = 16;
} // namespace

// The area is always set, but entity is left alone when the type ID has no case here. Callers have
// to give entity a valid value beforehand, as _SaveVectorBlock does.
void MCLFileIO::ConvertVectorTypeInfoToMCLTypeInfo(M2DSliceVectorTypeInfo const& info, std::int32_t& entity,
                                                   std::int32_t& area)
{
    area = AreaCode(info);
    // The support flag is tested before the type ID, so a support hatch is written as support and
    // not as hatch.
    if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
    {
        entity = eEntitySupport;
        return;
    }
    switch (info.GetTypeID())
    {
    case e2DSliceVectorTypeBorderAdditional: entity = eEntityOffsetInside; break;
    case e2DSliceVectorTypeBorderAdditionalOutside: entity = eEntityOffsetOutside; break;
    case e2DSliceVectorTypeHatching: entity = eEntityHatch; break;
    case e2DSliceVectorTypeHatchingDown: entity = eEntityDownSkinHatch; break;
    case e2DSliceVectorTypeHatchingUp: entity = eEntityUpSkinHatch; break;
    // Three border types share one entity, so the difference between them is lost in the file: a
    // down or up border comes back as a plain e2DSliceVectorTypeBorder.
    case e2DSliceVectorTypeBorder:
    case e2DSliceVectorTypeBorderDown:
    case e2DSliceVectorTypeBorderUp: entity = eEntityBeamCompensatedBorder; break;
    default: break;
    }
}

// Changes just the parts of info that the codes name. An unknown entity keeps the type that info
// already has, and support sets a flag without touching the type ID.
void MCLFileIO::ConvertMCLTypeInfoToVectorTypeInfo(std::int32_t entity, std::int32_t area, M2DSliceVectorTypeInfo& info)
{
    switch (entity)
    {
    case eEntityBeamCompensatedBorder: info.SetType(e2DSliceVectorTypeBorder); break;
    case eEntityOffsetInside: info.SetType(e2DSliceVectorTypeBorderAdditional); break;
    case eEntityOffsetOutside: info.SetType(e2DSliceVectorTypeBorderAdditionalOutside); break;
    case eEntitySupport: info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true); break;
    case eEntityHatch: info.SetType(e2DSliceVectorTypeHatching); break;
    case eEntityDownSkinHatch: info.SetType(e2DSliceVectorTypeHatchingDown); break;
    case eEntityUpSkinHatch: info.SetType(e2DSliceVectorTypeHatchingUp); break;
    default: break;
    }
    if (area == eAreaSkin)
        info.SetIndex(e2DSliceVectorTypeIndexCore2D, 0);
    else if (area == eAreaCore)
        info.SetIndex(e2DSliceVectorTypeIndexCore2D, 1);
}

// Gives the flat index of a parameter set, where each part owns five consecutive entries, one per
// kind. The tests run from strongest to weakest: points, then support, then hatching, then inner
// contour, with border as the fallback. A support hatch therefore gets the support entry.
std::int64_t MCLFileIO::_DetermineScanningParameterIndex(M2DSliceVectorTypeInfo const& info, std::int64_t set, bool points)
{
    std::int64_t kind = eCLVectorTypeBorder;
    if (points)
        kind = eCLVectorTypePoints;
    else if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
        kind = eCLVectorTypeSupport;
    else if (info.GetTypeID() == e2DSliceVectorTypeHatching)
        kind = eCLVectorTypeHatching;
    else if (info.GetFlag(e2DSliceVectorTypeFlagIsInnerContour))
        kind = eCLVectorTypeInnerContours;
    // The loaders recover the set as index / 5, which works as long as kind stays within 0 to 4.
    // Set 2 with kind 3 gives 13, and 13 / 5 is 2 again. Changing the factor means changing
    // _SavePointBlock, _LoadContour and _LoadDataBlocks too.
    return set * 5 + kind;
}

// The part's position in the scanning map, or the default set after the map's sets.
std::int64_t MCLFileIO::_ScanningSetOf(M2DSliceVectorTypeInfo const& info) const
{
    // With three entries in the map, parts get the sets 0 to 2 and the default set is 3. Without a
    // map the default is set 0.
    std::int64_t const defaultSet = m_scanMap != nullptr ? std::int64_t(m_scanMap->GetNumEntries()) : 0;
    if (m_scanMap == nullptr)
        return defaultSet;
    // NoPosition has to be compared before the cast to a signed number, since it is a marker and
    // not a position.
    std::uint64_t const position = m_scanMap->GetIndexParameters(info);
    return position == MCLVectorTypeToScanningParameterMap::NoPosition ? defaultSet : std::int64_t(position);
}

// Writes one layer in exactly the order that _LoadLayerRecord reads it. Borders, offsets and
// islands come from the first slice, so items.m_slices must not be empty; the data blocks come
// from the items themselves. The results of most steps are dropped and success is taken from
// m_writeFailed, so a step that fails has to leave its mark there.
bool MCLFileIO::_SaveLayerRecord(M2DSliceConstDataItems const& items)
{
    M2DSlice const& slice = *items.m_slices.front();
    std::uint64_t const v = m_fileVersion;
    _SaveTag(_GetBeginTag(eLayer), false) && _Put(slice.GetZArea().z);
    // Without usable quadrant settings the layer is one single quadrant, so the quadrant record is
    // still written once.
    std::int64_t nx = 1, ny = 1;
    if (v <= 4)
    {
        MCLPlatformParameters const& platform = m_parameters->m_platform;
        if (platform.m_quadrants.m_enabled && platform.m_quadrants.m_sizeX > 0 && platform.m_quadrants.m_sizeY > 0)
        {
            // Rounding up keeps the strip left over at the platform's edge: a width of 250 with
            // quadrants of 100 gives 2.5 and so 3 columns.
            nx = static_cast<std::int64_t>(std::ceil(double(platform.m_platform[0]) / double(platform.m_quadrants.m_sizeX)));
            ny = static_cast<std::int64_t>(std::ceil(double(platform.m_platform[1]) / double(platform.m_quadrants.m_sizeY)));
        }
        // The quadrant loop counts in 16 bits: a larger grid would promise records it cannot write.
        if (nx < 0 || ny < 0 || nx * ny > kMaxRecordCount)
        {
            m_writeFailed = true;
            return false;
        }
        _Put(nx) && _Put(ny);
    }
    Contours border;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        border.push_back(c);
    _SaveBorder(border, eEntitySliceBorder);
    if (v >= 2)
    {
        Contours compensated;
        QueryContours(slice.GetAreas(), compensated, VectorTypeFilterBeamCompensatedBorder());
        _SaveBorder(compensated, eEntityBeamCompensatedBorder);
    }
    if (v >= 3 && !_SaveIncrementalOffsets(slice))
        return false;
    // Versions up to 4 end here without an end tag for the layer, and the reader expects none.
    // Support follows the quadrants in version 4 but comes before the islands in version 5.
    if (v <= 4)
    {
        _SaveQuadrants(slice, nx, ny);
        if (v == 4)
            _SaveSupport(slice);
        return !m_writeFailed;
    }
    _SaveSupport(slice);
    Contours skin, core;
    // With preprocessing on, both lists stay empty. The islands record is still written, with a
    // count of 0, because the reader expects it in every version 5 layer.
    if (!m_parameters->m_platform.GetPreprocessSlices())
    {
        QueryContours(slice.GetAreas(), skin, VectorTypeFilterQuadrantSkin(-1));
        QueryContours(slice.GetAreas(), core, VectorTypeFilterQuadrantCore(-1));
    }
    _SaveIslands(skin, core);
    _SaveDataBlocks(items);
    _SaveTag(_GetEndTag(eLayer), false);
    return !m_writeFailed;
}

// The count goes first, so an empty list still makes a valid record with count 0. Callers rely on
// this where a border's position carries meaning. The entity reaches the file from version 5 on.
bool MCLFileIO::_SaveBorder(Contours const& contours, std::int32_t entity)
{
    bool ok = _SaveTag(_GetBeginTag(eBorder), false) && _Put(std::int64_t(contours.size()));
    for (M2DSliceContour const* c : contours)
        ok = ok && _SaveContour(*c, entity);
    return ok && _SaveTag(_GetEndTag(eBorder), false);
}

// The header grows with the version: up to 3 it is the point count alone, 4 puts a closed byte
// before it, and 5 puts a begin tag, model, area, entity and scanning index before that. The end
// tag is written in every version. _LoadContour has to follow the same steps.
bool MCLFileIO::_SaveContour(M2DSliceContour const& contour, std::int32_t entity)
{
    M2DSliceVectorTypeInfo const& info = contour.GetTypeInfo();
    bool ok = true;
    if (m_fileVersion >= 5)
        ok = _SaveTag(_GetBeginTag(eContour), false) && _Put(info.GetIndex(e2DSliceVectorTypeIndexModel)) &&
             _Put(AreaCode(info)) && _Put(entity) &&
             _Put(_DetermineScanningParameterIndex(info, _ScanningSetOf(info), false));
    if (m_fileVersion >= 4)
        ok = ok && _PutByte(contour.IsClosed() ? 1 : 0);
    ok = ok && _Put(std::int64_t(contour.GetNumPoints()));
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints() && ok; ++i, p = p->next)
        ok = _Put(p->x) && _Put(p->y);
    return ok && _SaveTag(_GetEndTag(eContour), false);
}

bool MCLFileIO::_SaveIncrementalOffsets(M2DSlice const& slice)
{
    _SaveTag(_GetBeginTag(eIncrementalOffsets), false);
    MCLPostProcessParameters const& platform = m_parameters->m_platform.GetPostProcessParameters();
    platform.UpdateIndividualOffsets();
    // The counts are the largest found in the platform's parameters and in the map's entries, each
    // read after its UpdateIndividualOffsets call. With 2 offsets on the platform and parts that
    // have 1 and 4, four border records are written.
    std::uint64_t nIn = platform.m_insideOffsets.size();
    std::uint64_t nOut = platform.m_outsideOffsets.size();
    if (m_postMap != nullptr)
        for (auto const& entry : m_postMap->GetEntries())
        {
            entry->value.UpdateIndividualOffsets();
            nIn = std::max<std::uint64_t>(nIn, entry->value.m_insideOffsets.size());
            nOut = std::max<std::uint64_t>(nOut, entry->value.m_outsideOffsets.size());
        }
    // The offset loops count in 16 bits: more offsets would promise records they cannot write.
    if (nIn > std::uint64_t(kMaxRecordCount) || nOut > std::uint64_t(kMaxRecordCount))
    {
        m_writeFailed = true;
        return false;
    }
    _Put(std::int64_t(nIn));
    // An offset's number is not stored; the reader takes it from the position in the list. Offsets
    // without contours therefore have to be written as empty borders, or the later ones would
    // shift down.
    for (std::uint64_t i = 0; i < nIn; ++i)
    {
        Contours offsets;
        QueryContours(slice.GetAreas(), offsets, VectorTypeFilterIncrementalOffsetInside(static_cast<short>(i)));
        _SaveBorder(offsets, eEntityOffsetInside);
    }
    _Put(std::int64_t(nOut));
    for (std::uint64_t i = 0; i < nOut; ++i)
    {
        Contours offsets;
        QueryContours(slice.GetAreas(), offsets, VectorTypeFilterIncrementalOffsetOutside(static_cast<short>(i)));
        _SaveBorder(offsets, eEntityOffsetOutside);
    }
    return _SaveTag(_GetEndTag(eIncrementalOffsets), false);
}

// Support is taken from the slice's vectors, not its areas, by turning them into contours first.
// The support list points into scratch, so scratch has to live until _SaveBorder is done.
bool MCLFileIO::_SaveSupport(M2DSlice const& slice)
{
    _SaveTag(_GetBeginTag(eSupport), false);
    M2DSliceContourLayer scratch;
    ConvertVectorsToContours(slice.GetVectors(), scratch);
    Contours support;
    QueryContours(scratch, support, VectorTypeFilterSupport());
    _SaveBorder(support, eEntitySupport);
    return _SaveTag(_GetEndTag(eSupport), false);
}

bool MCLFileIO::_SaveQuadrants(M2DSlice const& slice, std::int64_t nx, std::int64_t ny)
{
    // The narrowing to short relies on the limit that _SaveLayerRecord has already put on nx * ny.
    auto const q = static_cast<short>(nx * ny);
    MCLPlatformParameters const& platform = m_parameters->m_platform;
    std::int64_t const originX = platform.m_platformTriple[0];
    std::int64_t const originY = platform.m_platformTriple[1];
    // The bounds join the platform's rectangle with m_extremes: an origin of 0, a width of 250 and
    // extremes from -10 to 240 give -10 to 250. Each quadrant of the layer gets these same four
    // values.
    std::int64_t const minX = std::min<std::int64_t>(originX, m_extremes[0]);
    std::int64_t const maxX = std::max<std::int64_t>(originX + platform.m_platform[0], m_extremes[3]);
    std::int64_t const minY = std::min<std::int64_t>(originY, m_extremes[1]);
    std::int64_t const maxY = std::max<std::int64_t>(originY + platform.m_platform[1], m_extremes[4]);
    bool ok = true;
    for (short i = 0; i < q && ok; ++i)
    {
        Contours skin, core;
        QueryContours(slice.GetAreas(), skin, VectorTypeFilterQuadrantSkin(i));
        QueryContours(slice.GetAreas(), core, VectorTypeFilterQuadrantCore(i));
        ok = _SaveTag(_GetBeginTag(eQuadrant), false) && _Put(minX) && _Put(maxX) && _Put(minY) && _Put(maxY);
        // Version 1 stores skin and core as two plain borders; later versions group them into
        // islands. _LoadQuadrants makes the same choice.
        if (m_fileVersion == 1)
            ok = ok && _SaveBorder(skin, eEntityHatch) && _SaveBorder(core, eEntityHatch);
        else
            ok = ok && _SaveSkinCore(skin, eSkin) && _SaveSkinCore(core, eCore);
        ok = ok && _SaveTag(_GetEndTag(eQuadrant), false);
    }
    return ok;
}

// An island starts at the current contour and takes the following contours that are not outer.
bool MCLFileIO::_SaveIslandGroups(Contours const& contours, std::int64_t& count)
{
    // For the contours outer, inner, inner, outer this writes an island of three and an island of
    // one. The first contour of the list opens an island even if it is not outer, so no contour is
    // lost. The count is added to, not reset, so that several lists can share one total.
    std::size_t i = 0;
    bool ok = true;
    while (i < contours.size() && ok)
    {
        std::size_t end = i + 1;
        while (end < contours.size() && !contours[end]->IsOuter())
            ++end;
        ok = _SaveIsland(Contours(contours.begin() + std::ptrdiff_t(i), contours.begin() + std::ptrdiff_t(end)));
        ++count;
        i = end;
    }
    return ok;
}

bool MCLFileIO::_SaveSkinCore(Contours const& contours, eMCLTagType kind)
{
    if (!_SaveTag(_GetBeginTag(kind), false))
        return false;
    // The number of islands is known only after grouping, so a 0 is written as a placeholder and
    // overwritten later. The position has to be taken after the begin tag and before that 0.
    std::int64_t const at = m_layerFile->TELL();
    std::int64_t count = 0;
    return _Put(0) && _SaveIslandGroups(contours, count) && _Patch(at, count) && _SaveTag(_GetEndTag(kind), false);
}

bool MCLFileIO::_SaveIsland(Contours const& contours)
{
    // The bounds start inverted, with the minimum at the top and the maximum at the bottom of the
    // 32-bit range, so that the first point sets them. Islands whose contours have no points are
    // written with these start values.
    std::int64_t minX = std::numeric_limits<std::int32_t>::max(), minY = minX;
    std::int64_t maxX = std::numeric_limits<std::int32_t>::min(), maxY = maxX;
    for (M2DSliceContour const* c : contours)
        Widen(*c, minX, maxX, minY, maxY);
    return _SaveTag(_GetBeginTag(eIsland), false) && _Put(minX) && _Put(maxX) && _Put(minY) && _Put(maxY) &&
           _SaveBorder(contours, eEntityHatch) && _SaveTag(_GetEndTag(eIsland), false);
}

// Skin and core are grouped in two calls that share one count. A single joined list could attach a
// core contour that is not outer to the last skin island.
bool MCLFileIO::_SaveIslands(Contours const& skin, Contours const& core)
{
    if (!_SaveTag(_GetBeginTag(eIslands), false))
        return false;
    std::int64_t const at = m_layerFile->TELL();
    std::int64_t count = 0;
    return _Put(0) && _SaveIslandGroups(skin, count) && _SaveIslandGroups(core, count) && _Patch(at, count) &&
           _SaveTag(_GetEndTag(eIslands), false);
}

bool MCLFileIO::_SaveDataBlocks(M2DSliceConstDataItems const& items)
{
    if (!_SaveTag(_GetBeginTag(eDataBlocks), false))
        return false;
    std::int64_t const at = m_layerFile->TELL();
    std::int64_t count = 0;
    bool ok = _Put(0);
    // Items that are neither vector nor point blocks are passed over, and skipped blocks write
    // nothing. The count is therefore built up here and patched in at the end instead of being
    // taken from the size of m_items.
    for (M2DSliceConstDataItem const& item : items.m_items)
    {
        bool skipped = false;
        if (M2DSliceVectorBlock const* block = item.GetVectorBlock())
            ok = ok && _SaveVectorBlock(*block, skipped);
        else if (M2DSlicePointBlock const* points = item.GetPointBlock())
            ok = ok && _SavePointBlock(*points, skipped);
        else
            continue;
        if (!skipped)
            ++count;
    }
    return ok && _Patch(at, count) && _SaveTag(_GetEndTag(eDataBlocks), false);
}

bool MCLFileIO::_SaveVectorBlock(M2DSliceVectorBlock const& block, bool& skipped)
{
    M2DSliceVectorTypeInfo const& info = block.GetTypeInfo();
    std::int64_t const k = _DetermineScanningParameterIndex(info, _ScanningSetOf(info), false);
    // A block is left out when its written parameter set has a laser speed of 0. An index outside
    // m_writtenSets does not skip the block. Skipping returns true, since it is not an error, and
    // the caller has to look at skipped to keep its count right.
    skipped = k >= 0 && std::uint64_t(k) < m_writtenSets.size() && m_writtenSets[std::size_t(k)].m_laserSpeed == 0;
    if (skipped)
        return true;
    // These values are what the file gets when the conversion has no case for the block's type.
    std::int32_t entity = eEntityBeamCompensatedBorder;
    std::int32_t area = eAreaNone;
    ConvertVectorTypeInfoToMCLTypeInfo(info, entity, area);
    if (entity == eEntitySliceBorder || entity == eEntityPoints)
        entity = eEntityBeamCompensatedBorder;
    bool ok = _SaveTag(_GetBeginTag(eDataBlock), false) && _Put(info.GetIndex(e2DSliceVectorTypeIndexModel)) &&
              _Put(area) && _Put(entity) && _Put(k);
    // Split into chains of touching vectors; each chain is written as its points.
    std::vector<std::size_t> starts;
    // A vector opens a new chain when it does not start exactly where the one before it ended. For
    // (0,0)-(10,0), (10,0)-(10,5), (20,0)-(30,0) the starts are 0 and 2. An empty block has no
    // starts and is written with a chain count of 0.
    for (std::size_t i = 0; i < block.size(); ++i)
        if (i == 0 || block[i].x1 != block[i - 1].x2 || block[i].y1 != block[i - 1].y2)
            starts.push_back(i);
    ok = ok && _Put(std::int64_t(starts.size()));
    for (std::size_t s = 0; s < starts.size() && ok; ++s)
    {
        std::size_t const first = starts[s];
        std::size_t const end = s + 1 < starts.size() ? starts[s + 1] : block.size();
        // A chain has one more point than vectors: the first chain of the example holds vectors 0
        // and 1 and is written as 2 - 0 + 1 = 3 points. The start of its first vector is followed
        // by the end of each one.
        ok = _Put(std::int64_t(end - first + 1)) && _Put(block[first].x1) && _Put(block[first].y1);
        for (std::size_t i = first; i < end && ok; ++i)
            ok = _Put(block[i].x2) && _Put(block[i].y2);
    }
    ok = ok && _SaveTag(_GetEndTag(eDataBlock), false);
    if (ok)
        _TraceBlock(info, 0, std::int64_t(block.size()), k);
    return ok;
}

// Works like _SaveVectorBlock, but the test for skipping looks at the exposure time, and the
// number after the index counts points instead of chains. eEntityPoints tells _LoadDataBlocks
// which of the two layouts follows.
bool MCLFileIO::_SavePointBlock(M2DSlicePointBlock const& block, bool& skipped)
{
    M2DSliceVectorTypeInfo const& info = block.GetTypeInfo();
    std::int64_t const k = _ScanningSetOf(info) * 5 + eCLVectorTypePoints;
    skipped = std::uint64_t(k) < m_writtenSets.size() && m_writtenSets[std::size_t(k)].m_exposureTime == 0;
    if (skipped)
        return true;
    bool ok = _SaveTag(_GetBeginTag(eDataBlock), false) && _Put(info.GetIndex(e2DSliceVectorTypeIndexModel)) &&
              _Put(AreaCode(info)) && _Put(eEntityPoints) && _Put(k) && _Put(std::int64_t(block.size()));
    for (std::uint64_t i = 0; i < block.size() && ok; ++i)
        ok = _Put(block[i].x) && _Put(block[i].y);
    ok = ok && _SaveTag(_GetEndTag(eDataBlock), false);
    if (ok)
        _TraceBlock(info, 1, std::int64_t(block.size()), k);
    return ok;
}

// ---- reading ----

bool MCLFileIO::_LoadLayerRecord(M2DSlice& slice)
{
    // The slice is emptied first and filled only after the whole record has been read. A failed
    // load therefore leaves an empty slice and not half a layer.
    slice.Clear();
    std::uint64_t const v = m_fileVersion;
    std::int64_t z = 0, nx = 0, ny = 0;
    if (!_LoadTag(_GetBeginTag(eLayer), false) || !_Get(z))
        return false;
    if (v <= 4 && (!_Get(nx) || !_Get(ny)))
        return false;
    M2DSliceContourLayer border, areas;
    M2DSliceVectorLayer vectors;
    M2DSlicePointLayer points;
    if (!_LoadBorder(border, true))
        return false;
    // Contours carry no type in the file before version 5, so the border type is given here.
    // Version 5 contours keep what their own header says.
    if (v <= 4)
        TypeAll(border, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    if (v >= 2)
    {
        M2DSliceContourLayer scratch;
        if (!_LoadBorder(scratch, true))
            return false;
        TypeAll(scratch, M2DSliceVectorTypeInfoBeamCompensatedBorder());
        areas.Add(scratch, true);
    }
    if (v >= 3 && !_LoadIncrementalOffsets(areas))
        return false;
    if (v <= 4)
    {
        // Every quadrant record is at least its tag and four bounds.
        std::uint64_t const q = std::uint64_t(nx) * std::uint64_t(ny);
        // The unsigned product can wrap, and dividing it by nx again reveals that: nx and ny of
        // 2^32 each give q = 0, and 0 / nx is not ny. The value is capped before the cast because
        // CountFits is given a signed count. A grid with a side of 0 passes and has no quadrants.
        if (nx < 0 || ny < 0 || (nx != 0 && q / std::uint64_t(nx) != std::uint64_t(ny)) ||
            !CountFits(m_layerFile, std::int64_t(std::min<std::uint64_t>(q, std::uint64_t(INT64_MAX))), 12 + 32))
            return false;
        if (!_LoadQuadrants(areas, q) || (v == 4 && !_LoadSupport(areas)))
            return false;
    }
    else if (!_LoadSupport(areas) || !_LoadIslands(areas) || !_LoadDataBlocks(vectors, points) ||
             !_LoadTag(_GetEndTag(eLayer), false))
        return false;
    slice.GetZArea().SetZ(z);
    slice.CopyBorderFrom(border, true);
    slice.CopyAreasFrom(areas, true);
    slice.CopyVectorsFrom(vectors, true);
    slice.CopyPointsFrom(points, true);
    return true;
}

// Appends the contours to the layer, keeping those it already holds. With markOuter set, the
// direction of the points decides whether a contour is outer. On failure the contours read so far
// stay in the layer, so callers have to give it up when this returns false.
bool MCLFileIO::_LoadBorder(M2DSliceContourLayer& layer, bool markOuter)
{
    std::int64_t count = 0;
    if (!_LoadTag(_GetBeginTag(eBorder), false) || !_Get(count) || !CountFits(m_layerFile, count, kMinContourBytes))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
    {
        M2DSliceContour* c = layer.CreateNewContour();
        layer.AppendContour(c);
        if (!_LoadContour(*c))
            return false;
        if (markOuter)
            c->SetOuter(SignedSum(*c) >= 0);
    }
    return _LoadTag(_GetEndTag(eBorder), false);
}

bool MCLFileIO::_LoadContour(M2DSliceContour& contour)
{
    if (m_fileVersion == 5)
    {
        std::int64_t model = 0, area = 0, entity = 0, index = 0;
        if (!_LoadTag(_GetBeginTag(eContour), false) || !_Get(model) || !_Get(area) || !_Get(entity) || !_Get(index))
            return false;
        M2DSliceVectorTypeInfo& info = contour.GetTypeInfo();
        ConvertMCLTypeInfoToVectorTypeInfo(static_cast<std::int32_t>(entity), static_cast<std::int32_t>(area), info);
        info.SetIndex(e2DSliceVectorTypeIndexModel, static_cast<short>(model));
        // Dividing by five drops the kind and keeps the set, the reverse of
        // _DetermineScanningParameterIndex: index 13 gives set 2.
        info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, static_cast<short>(index / 5));
    }
    if (m_fileVersion >= 4)
    {
        unsigned char closed = 0;
        if (m_layerFile->READ(&closed, 1) != 1)
            return false;
        // Only the byte value 1 means closed. Older versions have no such byte, and the contour
        // keeps the state it was created with.
        contour.SetClosed(closed == 1);
    }
    std::int64_t count = 0;
    if (!_Get(count) || !CountFits(m_layerFile, count, kPointBytes))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::int64_t x = 0, y = 0;
        if (!_Get(x) || !_Get(y))
            return false;
        contour.AppendPoint(x, y);
    }
    return _LoadTag(_GetEndTag(eContour), false);
}

bool MCLFileIO::_LoadIncrementalOffsets(M2DSliceContourLayer& areas)
{
    if (!_LoadTag(_GetBeginTag(eIncrementalOffsets), false))
        return false;
    // The inside and the outside list have the same layout and follow each other, so one loop
    // reads both; side decides just the type.
    for (int side = 0; side < 2; ++side)
    {
        std::int64_t count = 0;
        if (!_Get(count) || !CountFits(m_layerFile, count, 8))
            return false;
        for (std::int64_t i = 0; i < count; ++i)
        {
            M2DSliceContourLayer scratch;
            if (!_LoadBorder(scratch, true))
                return false;
            auto const n = static_cast<short>(i);
            if (side == 0)
                TypeAll(scratch, M2DSliceVectorTypeInfoIncrementalOffsetInside(n));
            else
                TypeAll(scratch, M2DSliceVectorTypeInfoIncrementalOffsetOutside(n));
            areas.Add(scratch, true);
        }
    }
    return _LoadTag(_GetEndTag(eIncrementalOffsets), false);
}

bool MCLFileIO::_LoadSupport(M2DSliceContourLayer& areas)
{
    M2DSliceContourLayer scratch;
    if (!_LoadTag(_GetBeginTag(eSupport), false) || !_LoadBorder(scratch, true))
        return false;
    TypeAll(scratch, M2DSliceVectorTypeInfoSupport());
    areas.Add(scratch, true);
    return _LoadTag(_GetEndTag(eSupport), false);
}

bool MCLFileIO::_LoadQuadrants(M2DSliceContourLayer& areas, std::uint64_t count)
{
    if (m_fileVersion > 5)
        return true;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        std::int64_t bound = 0;
        if (!_LoadTag(_GetBeginTag(eQuadrant), false))
            return false;
        // The four bounds are read to move past them and are not kept.
        for (int b = 0; b < 4; ++b)
            if (!_Get(bound))
                return false;
        M2DSliceContourLayer skin, core;
        bool const ok = m_fileVersion == 1 ? _LoadBorder(skin, true) && _LoadBorder(core, true)
                                           : _LoadSkinCore(skin, eSkin) && _LoadSkinCore(core, eCore);
        if (!ok)
            return false;
        // The quadrant's number is its position in the file, matching the index that
        // _SaveQuadrants gave to its filters.
        auto const n = static_cast<short>(i);
        TypeAll(skin, M2DSliceVectorTypeInfoQuadrantSkin(n));
        TypeAll(core, M2DSliceVectorTypeInfoQuadrantCore(n));
        areas.Add(skin, true);
        areas.Add(core, true);
        if (!_LoadTag(_GetEndTag(eQuadrant), false))
            return false;
    }
    return true;
}

// The contours of all islands go into one layer, so the grouping itself is not kept. The smallest
// island is reckoned as four bounds of 8 bytes and a border count of 8.
bool MCLFileIO::_LoadSkinCore(M2DSliceContourLayer& layer, eMCLTagType kind)
{
    std::int64_t count = 0;
    if (!_LoadTag(_GetBeginTag(kind), false) || !_Get(count) || !CountFits(m_layerFile, count, 32 + 8))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
        if (!_LoadIsland(layer))
            return false;
    return _LoadTag(_GetEndTag(kind), false);
}

bool MCLFileIO::_LoadIsland(M2DSliceContourLayer& layer)
{
    std::int64_t bound = 0;
    if (!_LoadTag(_GetBeginTag(eIsland), false))
        return false;
    for (int b = 0; b < 4; ++b)
        if (!_Get(bound))
            return false;
    return _LoadBorder(layer, false) && _LoadTag(_GetEndTag(eIsland), false);
}

bool MCLFileIO::_LoadIslands(M2DSliceContourLayer& areas)
{
    std::int64_t count = 0;
    if (!_LoadTag(_GetBeginTag(eIslands), false) || !_Get(count) || !CountFits(m_layerFile, count, 32 + 8))
        return false;
    M2DSliceContourLayer scratch;
    for (std::int64_t i = 0; i < count; ++i)
        if (!_LoadIsland(scratch))
            return false;
    // Brings the point order in line with IsOuter, so that outer contours have a sum that is not
    // negative and the others a negative one. A contour marked outer with a sum of -100 is turned
    // round and then has 100. The islands are held in scratch so that contours already in areas
    // are not touched.
    for (M2DSliceContour* c = scratch.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        double const s = SignedSum(*c);
        if ((c->IsOuter() && s < 0) || (!c->IsOuter() && s >= 0))
            TurnRound(*c);
    }
    areas.Add(scratch, true);
    return _LoadTag(_GetEndTag(eIslands), false);
}

bool MCLFileIO::_LoadDataBlocks(M2DSliceVectorLayer& vectors, M2DSlicePointLayer& points)
{
    std::int64_t count = 0;
    if (!_LoadTag(_GetBeginTag(eDataBlocks), false) || !_Get(count) || !CountFits(m_layerFile, count, 10 + 40 + 13))
        return false;
    for (std::int64_t b = 0; b < count; ++b)
    {
        std::int64_t model = 0, area = 0, entity = 0, index = 0, n = 0;
        if (!_LoadTag(_GetBeginTag(eDataBlock), false) || !_Get(model) || !_Get(area) || !_Get(entity) ||
            !_Get(index) || !_Get(n))
            return false;
        M2DSliceVectorTypeInfo info;
        info.SetIndex(e2DSliceVectorTypeIndexModel, static_cast<short>(model));
        ConvertMCLTypeInfoToVectorTypeInfo(static_cast<std::int32_t>(entity), static_cast<std::int32_t>(area), info);
        info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, static_cast<short>(index / 5));
        // The entity decides how n is read: as a number of points here, as a number of chains in
        // the other branch.
        if (_IsPointType(static_cast<std::int32_t>(entity)))
        {
            if (!CountFits(m_layerFile, n, kPointBytes))
                return false;
            M2DSlicePointBlock* block = points.AddNewBlock();
            block->SetTypeInfo(info);
            for (std::int64_t i = 0; i < n; ++i)
            {
                std::int64_t x = 0, y = 0;
                if (!_Get(x) || !_Get(y))
                    return false;
                block->Append(M2DSlicePoint{x, y});
            }
        }
        else
        {
            if (!CountFits(m_layerFile, n, 8))
                return false;
            M2DSliceVectorBlock* block = vectors.AddNewBlock();
            block->SetTypeInfo(info);
            for (std::int64_t s = 0; s < n; ++s)
            {
                // x and y hold the previous point and start anew with each chain, so no vector
                // joins the end of one chain to the start of the next.
                std::int64_t m = 0, x = 0, y = 0;
                if (!_Get(m) || !CountFits(m_layerFile, m, kPointBytes))
                    return false;
                for (std::int64_t i = 0; i < m; ++i)
                {
                    std::int64_t nx = 0, ny = 0;
                    if (!_Get(nx) || !_Get(ny))
                        return false;
                    // The first point only sets the start, so m points give m - 1 vectors: (0,0),
                    // (10,0), (10,5) become (0,0)-(10,0) and (10,0)-(10,5). A chain of no points
                    // or one point adds nothing.
                    if (i > 0)
                        block->emplace_back(x, y, nx, ny);
                    x = nx;
                    y = ny;
                }
            }
        }
        if (!_LoadTag(_GetEndTag(eDataBlock), false))
            return false;
    }
    return _LoadTag(_GetEndTag(eDataBlocks), false);
}
