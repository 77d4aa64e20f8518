/*
 * Writes the slices of one height as layer sections and stores blocked polygon paths in a form of
 * their own, leaving other pieces to the base class. Sizes are worked out before the bytes go out,
 * so each size method has to mirror its writing counterpart item by item. Both sides look up the
 * build style through _GetBuildStyle and so agree on whether a piece carries one.
 */
#include "am/sliceio/M2DSliceIO_slm.h"

#include <string>

namespace
{
bool _IsBlockedPolygon(M2DSliceIO_mtt::VectorBlockExtract const& piece)
{
    return piece.polygon && piece.block->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath);
}

// A slice whose first vector block is flagged as recoating goes into the layer's recoating section.
bool _IsRecoating(M2DSlice const* slice)
{
    // A slice without blocks has no first block and therefore counts as not recoating.
    M2DSliceVectorBlock const* first = slice->GetVectors().GetFirstBlock();
    return first != nullptr && first->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsRecoating);
}
} // namespace

std::unique_ptr<M2DSliceIO_mtt> M2DSliceIO_slm::_NewLayerReader() const
{
    return std::make_unique<M2DSliceIO_slm>();
}

e2DSliceVectorType M2DSliceIO_slm::_GetVectorTypeFromBuildStyleId(long id)
{
    switch (id)
    {
    case 3:
    case 16:
    case 19:
        return e2DSliceVectorTypeBorder;
    case 4:
        return e2DSliceVectorTypeBorderDown;
    case 10:
        return e2DSliceVectorTypeHatchingDown;
    case 24:
        return e2DSliceVectorTypeHatchingUp;
    case 12:
    case 42:
        return e2DSliceVectorTypeHatchingBorder;
    case 21:
        return e2DSliceVectorTypeHatchingDownBorder;
    default: // 8, 11, 17 and every other ID
        return e2DSliceVectorTypeHatching;
    }
}

// With whole set, the result also counts the header of the enclosing section 32. Without it, the
// result is the bare content size, which _WritePiece puts into that header.
long long M2DSliceIO_slm::_CalcExtraBuildStyleSectionSize(BuildStyle const& s, bool whole)
{
    // Items 15, 16 and 17 each hold one 4-byte float, so the size of item 15 is taken three times.
    long long const content = 3 * _ItemSize(15, 4) + _ItemSize(25, _GetEncodedSize(s.pointDistance)) +
                              _ItemSize(26, _GetEncodedSize(s.exposureTime)) + _ItemSize(34, 4);
    return whole ? _ItemSize(32, content) : content;
}

// Returns null when the model or the style is unknown. The first entry with the model's ID
// decides; later entries with the same ID are not searched.
M2DSliceIO_mtt::BuildStyle const* M2DSliceIO_slm::_GetBuildStyle(long long modelId, long long styleId) const
{
    for (ModelInfoMap const& m : m_models)
        if (m.modelId == modelId)
        {
            for (BuildStyle const& s : m.buildStyles)
                if (s.id == styleId)
                    return &s;
            return nullptr;
        }
    return nullptr;
}

long long M2DSliceIO_slm::_CalcVectorBlockSectionSize(VectorBlockExtract const& piece, long long m,
                                                      long long p) const
{
    if (!_IsBlockedPolygon(piece))
        return M2DSliceIO_mtt::_CalcVectorBlockSectionSize(piece, m, p);
    // Content of item 19: first 2 and end 5 give 8 * 4 = 32 bytes.
    long long const c = 8 * (static_cast<long long>(piece.end - piece.first) + 1);
    BuildStyle const* style = _GetBuildStyle(m, p);
    return _ItemSize(33, _GetEncodedSize(m)) + _ItemSize(14, _GetEncodedSize(p)) +
           (style != nullptr ? _CalcExtraBuildStyleSectionSize(*style, true) : 0) + _ItemSize(19, c);
}

bool M2DSliceIO_slm::_WriteExtraBuildStyleSection(BuildStyle const& s, long long& count)
{
    // Speed and power go out already multiplied by their factors. A change to the items here needs
    // the same change in _CalcExtraBuildStyleSectionSize.
    return _WriteHeaderInfoSection(15, 4, count) && _WriteFloat(s.laserSpeed * s.laserSpeedFactor, count) &&
           _WriteHeaderInfoSection(16, 4, count) && _WriteFloat(s.laserPower * s.laserPowerFactor, count) &&
           _WriteHeaderInfoSection(17, 4, count) && _WriteFloat(s.laserFocus, count) &&
           _WriteLongItem(25, s.pointDistance, count) && _WriteLongItem(26, s.exposureTime, count) &&
           _WriteHeaderInfoSection(34, 4, count) && _WriteFixedSizedValue(s.laserIndex, 4, count);
}

bool M2DSliceIO_slm::_WritePiece(VectorBlockExtract const& piece, long long m, long long p, long long size,
                                 long long& count)
{
    if (!_IsBlockedPolygon(piece))
        return M2DSliceIO_mtt::_WritePiece(piece, m, p, size, count);
    // Counted apart from count, so that the bytes of this piece can be compared with the announced
    // size at the end; a mismatch fails the piece.
    long long written = 0;
    bool ok = _WriteLongItem(33, m, written) && _WriteLongItem(14, p, written);
    if (BuildStyle const* style = _GetBuildStyle(m, p))
        ok = ok && _WriteHeaderInfoSection(32, _CalcExtraBuildStyleSectionSize(*style, false), written) &&
             _WriteExtraBuildStyleSection(*style, written);
    ok = ok && _WritePieceCoordinates(piece, written);
    count += written;
    return ok && written == size;
}

bool M2DSliceIO_slm::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                 M2DSliceConstDataItems const& items)
{
    std::vector<M2DSlice const*> slices;
    _GetSlicesFromItems(items, slices);
    // Tested before z, so a negative z without any slices is not an error.
    if (slices.empty())
        return true;
    if (z < 0)
    {
        _SetWriteError("layer at z " + std::to_string(z) + " below 0");
        return false;
    }
    std::vector<M2DSlice const*> main, recoating;
    for (M2DSlice const* s : slices)
        (_IsRecoating(s) ? recoating : main).push_back(s);
    // Each group is a layer section of its own at the same z, the main group first.
    for (std::vector<M2DSlice const*> const* group : {&main, &recoating})
    {
        if (group->empty())
            continue;
        SeekTableEntry entry;
        // Taken before the section is written, because the entry has to point at its start. The
        // entry is added only after the section succeeded.
        entry.position = m_file.TELL();
        entry.z = z;
        if (!_WriteLayerSection(*group))
            return false;
        _AddLayerEntry(entry);
    }
    return true;
}
