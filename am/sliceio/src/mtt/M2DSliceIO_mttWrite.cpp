/*
 * Writes part and support sources as a sectioned layer file. The header step gathers one model per
 * PartID into m_models, with build styles taken from the sources' properties, and writes them out.
 * Each layer is then cut into pieces, which are polygons or hatches, measured in a first pass and
 * written in a second, because section sizes precede their content. The size calculations and the
 * writing methods must therefore agree byte for byte, and the byte counts passed along are
 * compared to prove it.
 */
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "../FileFloats.h"
#include "../LayerFileSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"

#include <cmath>
#include <string>

namespace
{
using StyleList = IndexedProperties<PersistentProperties>;

enum Kind
{
    Part = 0,
    WallSupport = 1,
    VolumeSupport = 2
};

// The three kinds keep separate sets of IDs: 19 comes from wall supports, 16 and 17 from volume
// supports, and the rest from the part. Sources of one model that carry the same full list thus do
// not add a style twice.
bool _Kept(int kind, long id)
{
    if (kind == WallSupport)
        return id == 19;
    if (kind == VolumeSupport)
        return id == 16 || id == 17;
    return id != 16 && id != 17 && id != 19;
}

// Leaves out untouched when the property is missing, so a default set beforehand survives.
template <class T> bool _Get(PersistentProperties const& p, char const* name, T& out)
{
    T const* v = p.GetProperty<T>(name);
    if (v == nullptr)
        return false;
    out = *v;
    return true;
}

// The result tells whether the flag exists, not whether it is set, so callers have to test out as
// well.
bool _Flag(ISource2DSlices const* source, char const* name, bool& out)
{
    PersistentProperties const* p = source->GetProperties();
    return p != nullptr && _Get(*p, name, out);
}
} // namespace

// Must list the same items as _WriteBuildStyleSection. The three laser floats take 4 bytes each
// under items 15, 16 and 17, and item 15 is measured for all of them.
long long M2DSliceIO_mtt::_CalcBuildStyleSectionSize(BuildStyle const& s)
{
    return _ItemSize(14, _GetEncodedSize(s.id)) + 3 * _ItemSize(15, 4) + _ItemSize(25, _GetEncodedSize(s.pointDistance)) +
           _ItemSize(26, _GetEncodedSize(s.exposureTime));
}

// Appends to styles, so a model collects those of its part and its supports in one list. A missing
// list or property sets the write error and fails the header.
bool M2DSliceIO_mtt::_GetBuildStyles(ISource2DSlices const* source, int kind, std::vector<BuildStyle>& styles)
{
    PersistentProperties const* p = source->GetProperties();
    StyleList const* list = p != nullptr ? p->GetProperty<StyleList>("SLMBuildStyles") : nullptr;
    if (list == nullptr)
    {
        _SetWriteError("a source has no \"SLMBuildStyles\"");
        return false;
    }
    for (long i = 0; i < list->GetNumProperties(); ++i)
    {
        PersistentProperties const& set = *list->GetProperty(i);
        BuildStyle s;
        char const* missing = nullptr;
        // Remembers the first name not found and then stops looking, so the error names that
        // property.
        auto get = [&](char const* name, auto& out) {
            if (missing == nullptr && !_Get(set, name, out))
                missing = name;
        };
        get("SLMBuildStyleID", s.id);
        get("PointDistance", s.pointDistance);
        get("ExposureTime", s.exposureTime);
        get("LaserFocus", s.laserFocus);
        get("LaserPower", s.laserPower);
        get("LaserSpeed", s.laserSpeed);
        get("LaserIndex", s.laserIndex);
        // The name is optional: it is fetched without get, and its absence is no error.
        _Get(set, kind == Part ? "SLMBuildStyleName" : "VectorType", s.name);
        if (kind == Part)
        {
            get("LaserPowerFactor", s.laserPowerFactor);
            get("LaserSpeedFactor", s.laserSpeedFactor);
        }
        // Tested before _Kept, so an incomplete style fails the write even if its ID would have
        // been left out.
        if (missing != nullptr)
        {
            _SetWriteError("build style " + std::to_string(i) + " has no \"" + missing + "\"");
            return false;
        }
        if (_Kept(kind, s.id))
            styles.push_back(s);
    }
    return true;
}

// Counts the part's slices plus the non-empty support slices below its first and above its last
// one. A part of 100 slices standing on 10 filled support slices gives 110. The slices of a source
// must be in ascending z for the early exits to hold. Without a matching part, or with an empty
// one, the result is 0.
long M2DSliceIO_mtt::_CalcModelTopSlice(std::vector<ISource2DSlices const*> const& sources, long id)
{
    if (id <= 0)
        return 0;
    auto const partId = [](ISource2DSlices const* s, long& out) {
        PersistentProperties const* p = s->GetProperties();
        return p != nullptr && _Get(*p, "PartID", out);
    };
    auto const isSupport = [](ISource2DSlices const* s) {
        bool v = false;
        return _Flag(s, "IsSupport", v) && v;
    };
    ISource2DSlices const* part = nullptr;
    for (ISource2DSlices const* s : sources)
    {
        long pid = 0;
        if (!isSupport(s) && partId(s, pid) && pid == id)
        {
            part = s;
            break;
        }
    }
    if (part == nullptr)
        return 0;
    unsigned long const n = part->GetNumSlices();
    if (n == 0)
        return 0;
    std::int64_t const zb = part->GetSlice(0)->GetZArea().GetZ();
    std::int64_t const zt = part->GetSlice(n - 1)->GetZArea().GetZ();
    // Empty slices of the part count too, unlike those of the supports.
    long top = long(n);
    for (ISource2DSlices const* s : sources)
    {
        long pid = 0;
        if (!isSupport(s) || !partId(s, pid) || pid != id)
            continue;
        unsigned long const m = s->GetNumSlices();
        for (unsigned long i = 0; i < m; ++i)
        {
            auto const slice = s->GetSlice(i);
            // The first support slice level with the part's bottom ends the count, because from
            // there on the part's own slices cover the height.
            if (slice->GetZArea().GetZ() >= zb)
                break;
            if (!slice->IsEmpty())
                ++top;
        }
        if (m > 1 && zt < s->GetSlice(m - 1)->GetZArea().GetZ())
        {
            // Walks down from the top and stops once the slice below is no higher than the part.
            // With support z 10, 20, 30, 40 and the part's top at 20, the slices at 40 and 30 are
            // counted. Ending at 1 keeps the unsigned i - 1 from wrapping.
            for (unsigned long i = m - 1; i >= 1; --i)
            {
                if (!s->GetSlice(i)->IsEmpty())
                    ++top;
                if (s->GetSlice(i - 1)->GetZArea().GetZ() <= zt)
                    break;
            }
        }
    }
    return top;
}

// Rebuilds m_models, in the order in which the part IDs first appear. For each model the first
// source of a kind supplies the build styles, and later sources of that kind add none.
bool M2DSliceIO_mtt::_GetBuildStyleListNameAndTopSlice(std::vector<ISource2DSlices const*> const& sources)
{
    m_models.clear();
    for (ISource2DSlices const* s : sources)
    {
        PersistentProperties const* p = s->GetProperties();
        long id = 0;
        bool support = false, volume = false;
        if (p == nullptr || !_Get(*p, "PartID", id))
        {
            _SetWriteError("a source has no \"PartID\"");
            return false;
        }
        if (!_Get(*p, "IsSupport", support) || !_Get(*p, "IsVolumeSupport", volume))
        {
            _SetWriteError("part " + std::to_string(id) + ": a source has no \"IsSupport\" or \"IsVolumeSupport\"");
            return false;
        }
        // Looked up afresh for each source, since emplace_back may move the models and leave an
        // older pointer dangling.
        ModelInfoMap* model = nullptr;
        for (ModelInfoMap& m : m_models)
            if (m.modelId == id)
                model = &m;
        if (model == nullptr)
        {
            m_models.emplace_back();
            model = &m_models.back();
            model->modelId = id;
        }
        bool ok = true;
        // Tested before the wall support case, so a source with both flags set counts as a volume
        // support.
        if (volume)
        {
            if (!model->volumeSupportsFound)
                ok = _GetBuildStyles(s, VolumeSupport, model->buildStyles);
            model->volumeSupportsFound = true;
        }
        else if (support)
        {
            if (!model->supportsFound)
                ok = _GetBuildStyles(s, WallSupport, model->buildStyles);
            model->supportsFound = true;
        }
        else if (!model->partFound)
        {
            ok = _GetBuildStyles(s, Part, model->buildStyles) && _TakePartSource(*model, s, sources);
            model->partFound = true;
        }
        if (!ok)
            return false;
    }
    return true;
}

// The caller has already checked that the source has properties. A missing PartName is accepted
// and leaves the model's name as it was.
bool M2DSliceIO_mtt::_TakePartSource(ModelInfoMap& model, ISource2DSlices const* source,
                                     std::vector<ISource2DSlices const*> const& sources)
{
    _Get(*source->GetProperties(), "PartName", model.name);
    model.topSlice = _CalcModelTopSlice(sources, model.modelId);
    return true;
}

bool M2DSliceIO_mtt::_WriteBuildStyleSection(BuildStyle const& s, long long& count)
{
    return _WriteLongItem(14, s.id, count) && _WriteHeaderInfoSection(15, 4, count) && _WriteFloat(s.laserSpeed, count) &&
           _WriteHeaderInfoSection(16, 4, count) && _WriteFloat(s.laserPower, count) &&
           _WriteHeaderInfoSection(17, 4, count) && _WriteFloat(s.laserFocus, count) &&
           _WriteLongItem(25, s.pointDistance, count) && _WriteLongItem(26, s.exposureTime, count);
}

bool M2DSliceIO_mtt::_WriteModelSection(ModelInfoMap const& model, long long& count)
{
    // The section's size is not known yet: content adds up the bytes that follow the section head,
    // and _CloseSection gets the total together with the place where the size belongs.
    long long sizePosition = 0, content = 0;
    if (!_OpenSection(5, sizePosition, count))
        return false;
    // The terminating zero is stored as well, so "ab" takes 3 bytes.
    long long const nameBytes = static_cast<long long>(model.name.size()) + 1;
    bool ok = _WriteLongItem(6, model.modelId, content) && _WriteHeaderInfoSection(7, nameBytes, content) &&
              _WriteData(model.name.c_str(), nameBytes, content) && _WriteLongItem(22, model.topSlice, content);
    for (BuildStyle const& s : model.buildStyles)
    {
        // This size goes out ahead of the style, so the bytes really written are compared with it;
        // a difference would put every later section in the wrong place.
        long long const size = _CalcBuildStyleSectionSize(s);
        long long written = 0;
        ok = ok && _WriteHeaderInfoSection(13, size, content) && _WriteBuildStyleSection(s, written) &&
             written == size;
        content += written;
    }
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_mtt::_WriteHeader(std::vector<ISource2DSlices const*> const& sources)
{
    long long sizePosition = 0, count = 0;
    if (!_BeginFile(sizePosition) || !_WriteStandardHeaderItems(FileId, 1, 0, count))
        return false;
    if (!_GetBuildStyleListNameAndTopSlice(sources))
        return false;
    for (ModelInfoMap const& m : m_models)
        if (!_WriteModelSection(m, count))
        {
            _SetWriteError("model " + std::to_string(m.modelId) + ": a value no LF number holds");
            return false;
        }
    // The header section is closed last, when count includes all the models.
    return _CloseSection(sizePosition, count);
}

// Appends half-open ranges of vectors that point into the block without copying it, so the block
// must outlive the pieces. A block that is neither support, hatch nor border gives no piece and is
// not written.
void M2DSliceIO_mtt::_GetVectorBlockType(M2DSliceVectorBlock const* block, std::vector<VectorBlockExtract>& pieces)
{
    M2DSliceVectorTypeInfo const& info = block->GetTypeInfo();
    std::int32_t const t = info.GetTypeID();
    // Process parameter 19 is written as a hatch even if its type is a border, so its vectors need
    // not join up.
    bool const support = info.GetIndex(e2DSliceVectorTypeIndexProcessParameters) == 19;
    bool const hatch = t == e2DSliceVectorTypeHatching || t == e2DSliceVectorTypeHatchingDown ||
                       t == e2DSliceVectorTypeHatchingUp;
    bool const border = t >= e2DSliceVectorTypeBorder && t <= e2DSliceVectorTypeHatchingUpBorder && !hatch;
    if (support || hatch)
    {
        pieces.push_back({block, false, 0, static_cast<unsigned long>(block->size())});
        return;
    }
    if (!border)
        return;
    // A chain ends where a vector does not start at the end of the one before it.
    M2DSliceVector const* const v = block->data();
    unsigned long const n = static_cast<unsigned long>(block->size());
    unsigned long first = 0;
    // If 5 vectors break between the third and the fourth, the loop adds the range 0 to 3 and the
    // lines after it add 3 to 5. Vectors must meet exactly; a gap of one unit starts a new
    // polygon.
    for (unsigned long i = 1; i < n; ++i)
        if (v[i].x1 != v[i - 1].x2 || v[i].y1 != v[i - 1].y2)
        {
            pieces.push_back({block, true, first, i});
            first = i;
        }
    if (n > 0)
        pieces.push_back({block, true, first, n});
}

// Runs for all pieces before the layer's first byte is written, so an index out of range leaves no
// partial layer behind.
bool M2DSliceIO_mtt::_PieceIndices(VectorBlockExtract const& piece, long long& m, long long& p)
{
    M2DSliceVectorTypeInfo const& info = piece.block->GetTypeInfo();
    m = info.GetIndex(e2DSliceVectorTypeIndexModel);
    p = info.GetIndex(e2DSliceVectorTypeIndexProcessParameters);
    if (m < 0 || m > MaxIndex || p < 0 || p > MaxIndex)
    {
        _SetWriteError("IndexModel " + std::to_string(m) + " or IndexProcessParameters " + std::to_string(p) +
                       " outside 0 to 32767");
        return false;
    }
    return true;
}

long long M2DSliceIO_mtt::_CalcVectorBlockSectionSize(VectorBlockExtract const& piece, long long m, long long p) const
{
    long long const k = static_cast<long long>(piece.end - piece.first);
    // A chain of k vectors has k + 1 points of 8 bytes, a hatch 16 bytes per vector. Three vectors
    // take 32 bytes as a polygon and 48 as a hatch.
    long long const c = piece.polygon ? 8 * (k + 1) : 16 * k;
    return _ItemSize(18, _GetEncodedSize(m) + _GetEncodedSize(p)) + _ItemSize(piece.polygon ? 19 : 20, c);
}

bool M2DSliceIO_mtt::_WritePiece(VectorBlockExtract const& piece, long long m, long long p, long long size,
                                 long long& count)
{
    long long written = 0;
    bool const ok = _WriteHeaderInfoSection(18, _GetEncodedSize(m) + _GetEncodedSize(p), written) &&
                    _WriteLong(m, written) && _WriteLong(p, written) && _WritePieceCoordinates(piece, written);
    count += written;
    // The size is already in the section head, so a different byte count means a damaged file and
    // fails the write.
    return ok && written == size;
}

bool M2DSliceIO_mtt::_WritePieceCoordinates(VectorBlockExtract const& piece, long long& count)
{
    LayerFileSupport::FileFloats const toFile(LayerFileSupport::StepOf(m_properties));
    long long const k = static_cast<long long>(piece.end - piece.first);
    std::vector<float>& values = m_floats;
    // Sized exactly, because the byte count below is taken from the vector's size. The room in
    // m_floats is reused from piece to piece.
    values.resize(static_cast<std::size_t>(piece.polygon ? 2 * (k + 1) : 4 * k));
    float* out = values.data();
    M2DSliceVector const* v = piece.block->data() + piece.first;
    if (piece.polygon)
    {
        // One start point and then the end points are enough, since each vector of a chain starts
        // where the one before it ends. This reads the first vector, so a piece must not be empty.
        out[0] = toFile(v->x1);
        out[1] = toFile(v->y1);
        toFile.Ends(v, static_cast<std::size_t>(k), out + 2);
    }
    else
        toFile.Vectors(v, static_cast<std::size_t>(k), out);
    long long const bytes = 4 * static_cast<long long>(values.size());
    return _WriteHeaderInfoSection(piece.polygon ? 19 : 20, bytes, count) && _WriteData(values.data(), bytes, count);
}

bool M2DSliceIO_mtt::_WriteLayerSection(std::vector<M2DSlice const*> const& slices)
{
    std::vector<VectorBlockExtract> pieces;
    for (M2DSlice const* slice : slices)
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            if (!b->empty())
                _GetVectorBlockType(b, pieces);
    // Sizes and indices are kept from the first pass so that the second writes exactly what was
    // measured.
    std::vector<long long> sizes(pieces.size()), ms(pieces.size()), ps(pieces.size());
    long long total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!_PieceIndices(pieces[i], ms[i], ps[i]))
            return false;
        sizes[i] = _CalcVectorBlockSectionSize(pieces[i], ms[i], ps[i]);
        // Item 11 stands for both kinds of piece here, although a hatch goes out as item 12.
        total += _ItemSize(11, sizes[i]);
    }
    long long count = 0;
    bool ok = _WriteHeaderInfoSection(10, total, count);
    long long content = 0;
    for (std::size_t i = 0; ok && i < pieces.size(); ++i)
        ok = _WriteHeaderInfoSection(pieces[i].polygon ? 11 : 12, sizes[i], content) &&
             _WritePiece(pieces[i], ms[i], ps[i], sizes[i], content);
    return ok && content == total;
}

bool M2DSliceIO_mtt::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z, M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    // A height without slices succeeds, writes nothing and gets no seek-table entry.
    if (slices.empty())
        return true;
    if (z < 0)
    {
        _SetWriteError("layer at z " + std::to_string(z) + " below 0");
        return false;
    }
    SeekTableEntry entry;
    // Taken before the section is written, because the entry has to point at the section's head,
    // where the reader expects item 10.
    entry.position = m_file.TELL();
    entry.z = z;
    if (!_WriteLayerSection(slices))
        return false;
    // Added after the section has been written in full, so the table does not list a layer that
    // failed.
    _AddLayerEntry(entry);
    return true;
}

bool M2DSliceIO_mtt::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    return _FinishFile();
}
