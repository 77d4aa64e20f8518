/*
 * Builds a slice from what a parser hands over, while the base class measures it. Contours and
 * points go into the slice at once, whereas vectors mostly gather in a room and are copied to the
 * held block when another block starts or the reader is destroyed. Gathered vectors belong to the
 * held block, so code that switches blocks or looks at a block's content must flush first. Placing
 * and keeping vectors form a pair, with no other gathering or flush in between.
 */
#include "am/sliceio/I2DSliceIOLayerInput.h"

#include "FileVectorRange.h"

#include <algorithm>
#include <new>

// Without a room from the caller the reader uses its own. A caller's room is held by reference and
// must outlive the reader, whose destructor still copies from it.
I2DSliceIO::MLayerReader::MLayerReader(M2DSliceContainerScanInfo& info, M2DSlice& slice,
                                       std::vector<M2DSliceVector>* room)
    : MLayerInput(info), m_slice(slice), m_room(room != nullptr ? *room : m_ownRoom)
{
}

I2DSliceIO::MLayerReader::~MLayerReader()
{
    // A reader left without Finalize (a read that failed) still hands over what it gathered, as the read
    // leaves what it read in the slice; when memory runs out for that, the block keeps what it had, as a
    // destructor must not throw.
    try
    {
        _Flush();
    }
    catch (std::bad_alloc const&)
    {
        m_gathered = 0;
    }
}

void I2DSliceIO::MLayerReader::AddNewContour(e2DSliceVectorType type)
{
    // Must run before the new contour takes over, as the sums and flags still describe the
    // previous one.
    _CloseContourMeasures();
    auto border = m_slice.GetBorderUpdate();
    m_contour = border->AddNewContour();
    m_contour->SetTypeInfo(M2DSliceVectorTypeInfo(type));
}

void I2DSliceIO::MLayerReader::AddContourPoint(long x, long y)
{
    // Points that arrive before any contour was started get one of the general type.
    if (m_contour == nullptr)
        AddNewContour(e2DSliceVectorTypeGeneral);
    m_contour->AppendPoint(x, y);
    _MeasurePoint(x, y);
}

void I2DSliceIO::MLayerReader::SetIsClosedContour(bool closed)
{
    m_closed = closed;
    if (m_contour != nullptr)
        m_contour->SetClosed(closed);
}

void I2DSliceIO::MLayerReader::SetIsOuterContour(bool outer)
{
    m_outer = outer;
    if (m_contour != nullptr)
        m_contour->SetOuter(outer);
}

// Call it after the last point and the flags of a contour, since the direction is judged from the
// complete sums. Closing the measures here also empties them, so the next AddNewContour does not
// count the contour twice. Only closed contours are ever reversed.
void I2DSliceIO::MLayerReader::FixOrientation()
{
    _CloseContourMeasures();
    if (m_reversed && m_contour != nullptr)
        m_contour->Reverse();
    m_reversed = false;
}

M2DSliceVectorTypeInfo& I2DSliceIO::MLayerReader::GetLastContourTypeInfo()
{
    // Without a contour the caller still gets a valid reference, but what it writes there reaches
    // no contour.
    return m_contour != nullptr ? m_contour->GetTypeInfo() : m_spare;
}

void I2DSliceIO::MLayerReader::AddNewVectorBlock(M2DSliceVectorTypeInfo const& typeInfo)
{
    auto vectors = m_slice.GetVectorsUpdate();
    M2DSliceVectorBlock* last = vectors->GetLastBlock();
    // A block of the same type is continued, so types A, A, B give two blocks. The flush has to
    // come before the switch, or the gathered vectors would end up in the new block.
    if (last == nullptr || last->GetTypeInfo() != typeInfo)
    {
        _Flush();
        last = vectors->AddNewBlock();
        last->SetTypeInfo(typeInfo);
    }
    m_vectorBlock = last;
}

void I2DSliceIO::MLayerReader::_HoldVectorBlock()
{
    if (m_vectorBlock != nullptr)
        return;
    auto vectors = m_slice.GetVectorsUpdate();
    m_vectorBlock = vectors->GetLastBlock();
    if (m_vectorBlock == nullptr)
        m_vectorBlock = vectors->AddNewBlock();
}

// Hands out count slots behind the gathered vectors, which the caller must fill. The pointer holds
// only until the next call, as growing may move the room. m_gathered, not the room's size, tells
// how many slots are in use.
M2DSliceVector* I2DSliceIO::MLayerReader::_Gather(std::size_t count)
{
    _HoldVectorBlock();
    std::size_t const needed = m_gathered + count;
    // The room only grows (geometrically, as resize does), so that it is zero-filled once for the largest
    // block.
    if (needed > m_room.size())
        m_room.resize(needed);
    M2DSliceVector* const at = m_room.data() + m_gathered;
    m_gathered = needed;
    return at;
}

void I2DSliceIO::MLayerReader::_Flush()
{
    // Beyond this point m_vectorBlock is set, because _Gather holds a block before it counts
    // anything.
    if (m_gathered == 0)
        return;
    // A block that already holds vectors grows geometrically, a new one is allocated at its size.
    m_vectorBlock->insert(m_vectorBlock->end(), m_room.data(), m_room.data() + m_gathered);
    m_gathered = 0;
}

void I2DSliceIO::MLayerReader::ReserveVectors(std::size_t count)
{
    _HoldVectorBlock();
    // Gathered vectors count too, as they will go into this block. With 90 vectors in a capacity
    // of 100, 5 gathered and 10 announced, 105 are needed and 200 are reserved.
    std::size_t const needed = m_vectorBlock->size() + m_gathered + count;
    // Grown geometrically: blocks that many sections add to must not be copied for each of them.
    if (needed > m_vectorBlock->capacity())
        m_vectorBlock->reserve(std::max(needed, 2 * m_vectorBlock->capacity()));
}

// The source must not lie in the room itself, which _Gather may move before the copy.
void I2DSliceIO::MLayerReader::AddVectors(M2DSliceVector const* vectors, std::size_t count)
{
    std::copy(vectors, vectors + count, _Gather(count));
    _WidenByBlock(vectors, count);
}

M2DSliceVector* I2DSliceIO::MLayerReader::PlaceVectors(std::size_t count)
{
    m_placedAt = m_gathered;
    return _Gather(count);
}

// Gives back the slots that were not used: with 10 gathered, placing 5 makes 15, and keeping 3 of
// them leaves 13. kept must not exceed the count that was placed.
void I2DSliceIO::MLayerReader::KeepPlacedVectors(std::size_t kept)
{
    m_gathered = m_placedAt + kept;
    _WidenByBlock(m_room.data() + m_placedAt, kept);
}

// Takes the bounds from the caller instead of going over the vectors again. With nothing kept the
// extent is not read, so it may be unset.
void I2DSliceIO::MLayerReader::KeepPlacedVectors(std::size_t kept, std::int64_t const extent[4])
{
    m_gathered = m_placedAt + kept;
    if (kept > 0)
        _WidenByExtent(extent);
}

bool I2DSliceIO::MLayerReader::AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                                              M2DSliceVector const* after)
{
    // The vectors go straight into the block, past the room, so those gathered earlier must be
    // copied first to keep the order.
    _Flush();
    _HoldVectorBlock();
    using LayerFileSupport::FileVectorIterator;
    LayerFileSupport::FileVectorSource source(c, count, step, scale, after);
    // An index rather than an iterator, because the insert may move the block's vectors.
    std::size_t const at = m_vectorBlock->size();
    m_vectorBlock->insert(m_vectorBlock->end(), FileVectorIterator(source, 0),
                          FileVectorIterator(source, source.Size()));
    // The values are converted while insert runs, so a failure shows only afterwards and the new
    // vectors are taken out again.
    if (!source.Ok())
    {
        m_vectorBlock->erase(m_vectorBlock->begin() + std::ptrdiff_t(at), m_vectorBlock->end());
        return false;
    }
    if (source.Size() > 0)
        _WidenByExtent(source.Extent());
    return true;
}

void I2DSliceIO::MLayerReader::AddVector(M2DSliceVector& vector)
{
    *_Gather(1) = vector;
    _Widen(vector.x1, vector.y1);
    _Widen(vector.x2, vector.y2);
}

void I2DSliceIO::MLayerReader::RemoveLastVectorBlockIfEmpty(bool)
{
    // A block whose vectors are still in the room would look empty and be deleted.
    _Flush();
    // An unlinked block belongs to nobody, so it is deleted whatever the flag says.
    auto vectors = m_slice.GetVectorsUpdate();
    M2DSliceVectorBlock* last = vectors->GetLastBlock();
    if (last != nullptr && last->empty())
    {
        vectors->UnlinkBlock(last);
        delete last;
        // The held pointer would dangle; with null, _HoldVectorBlock picks the last remaining
        // block or adds one.
        m_vectorBlock = nullptr;
    }
}

M2DSliceVectorTypeInfo& I2DSliceIO::MLayerReader::GetLastVectorBlockTypeInfo()
{
    M2DSliceVectorBlock* last = m_slice.GetVectorsComponent().GetData().GetLastBlock();
    return last != nullptr ? last->GetTypeInfo() : m_spare;
}

void I2DSliceIO::MLayerReader::AddNewPointBlock(M2DSliceVectorTypeInfo const& typeInfo)
{
    auto points = m_slice.GetPointsUpdate();
    M2DSlicePointBlock* last = points->GetLastBlock();
    if (last != nullptr && last->GetTypeInfo() == typeInfo)
        return;
    points->AddNewBlock()->SetTypeInfo(typeInfo);
}

void I2DSliceIO::MLayerReader::AddPoint(long x, long y)
{
    auto points = m_slice.GetPointsUpdate();
    M2DSlicePointBlock* last = points->GetLastBlock();
    if (last == nullptr)
        last = points->AddNewBlock();
    last->Append(M2DSlicePoint{x, y});
    _Widen(x, y);
}

// Needs no flush, since AddPoint writes straight into the block.
void I2DSliceIO::MLayerReader::RemoveLastPointBlockIfEmpty()
{
    auto points = m_slice.GetPointsUpdate();
    M2DSlicePointBlock* last = points->GetLastBlock();
    if (last != nullptr && last->size() == 0)
    {
        points->UnlinkBlock(last);
        delete last;
    }
}

M2DSliceVectorTypeInfo& I2DSliceIO::MLayerReader::GetLastPointBlockTypeInfo()
{
    M2DSlicePointBlock* last = m_slice.GetPointsComponent().GetData().GetLastBlock();
    return last != nullptr ? last->GetTypeInfo() : m_spare;
}
