/*
 * Splits contours at points chosen by a predicate, and merges neighbouring vector blocks that a
 * predicate accepts. Splitting collects the pieces in a layer of its own before the output is
 * replaced, so input and output may be the same layer. Merging works in place: a block absorbs the
 * run of acceptable blocks right behind it. The two merge predicates differ only in whether the
 * border index has to match.
 */
#include "slices/processing/M2DSliceSplitAndMerge.h"

namespace M2DSliceUtilities
{
namespace
{
// The pattern index is not compared, so blocks that differ in it can merge; this is why both
// OnMerge versions reset it to -1.
bool SameInfo(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b, bool compareBorder)
{
    if (a.GetTypeKey() != b.GetTypeKey())
        return false;
    for (e2DSliceVectorTypeIndex i : {e2DSliceVectorTypeIndexArea, e2DSliceVectorTypeIndexBorder,
                                      e2DSliceVectorTypeIndexCore2D, e2DSliceVectorTypeIndexCore3D,
                                      e2DSliceVectorTypeIndexScanPass})
        if ((compareBorder || i != e2DSliceVectorTypeIndexBorder) && a.GetIndex(i) != b.GetIndex(i))
            return false;
    for (e2DSliceVectorTypeFlag f : {e2DSliceVectorTypeFlagIsBlockedPath, e2DSliceVectorTypeFlagIsDownFacing,
                                     e2DSliceVectorTypeFlagIsUpFacing, e2DSliceVectorTypeFlagIsRecoating})
        if (a.GetFlag(f) != b.GetFlag(f))
            return false;
    return true;
}
} // namespace

bool VectorBlockMergeDefault::AllowedToMerge(M2DSliceVectorBlock const& target,
                                             M2DSliceVectorBlock const& candidate) const
{
    return SameInfo(target.GetTypeInfo(), candidate.GetTypeInfo(), true);
}

// The second argument may be null: MergeVectorBlocks calls this once for each block before it
// looks for partners.
void VectorBlockMergeDefault::OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const*) const
{
    target.GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPattern, -1);
}

// Blocks of different borders may merge here, and the target then keeps its own border index.
bool VectorBlockMergeRegion::AllowedToMerge(M2DSliceVectorBlock const& target,
                                            M2DSliceVectorBlock const& candidate) const
{
    return SameInfo(target.GetTypeInfo(), candidate.GetTypeInfo(), false);
}

void VectorBlockMergeRegion::OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const*) const
{
    target.GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPattern, -1);
}

// A closed ring A B C D with split points B and D is started at D and gives the open pieces D A B
// and B C D. With one split point or none it remains a single closed contour. An empty contour or
// a null predicate adds nothing.
void SplitContour(M2DSliceContour const& contour, M2DSliceContourLayer& target,
                  boost::shared_ptr<ISplitContourPredicate> predicate)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0 || !predicate)
        return;
    predicate->SetContour(&contour);
    M2DSliceContourPoint const* s = contour.GetFirstPoint();
    // A closed ring has to start at a split point if it has one; otherwise the piece running
    // through the first point would be cut there too.
    if (contour.IsClosed())
    {
        M2DSliceContourPoint const* p = s;
        for (std::uint64_t i = 0; i < n; ++i, p = p->prev)
            if (predicate->IsSplitPoint(*p))
            {
                s = p;
                break;
            }
    }
    // The split point ends one piece and also begins the next, so adjoining pieces share its
    // position.
    auto startPiece = [&](M2DSliceContourPoint const& first) {
        M2DSliceContour* piece = target.AddNewContour();
        piece->SetTypeInfo(contour.GetTypeInfo());
        piece->SetClosed(false);
        piece->AppendPoint(first.x, first.y);
        predicate->OnNewContour(first, *piece);
        return piece;
    };
    M2DSliceContour* first = startPiece(*s);
    M2DSliceContour* current = first;
    bool split = false;
    // A closed ring visits all points but the start. An open contour visits only its inner points,
    // 3 of 5 for example, since its ends cannot split; p then rests on the last point, which is
    // appended below.
    std::uint64_t const walk = contour.IsClosed() ? n - 1 : (n >= 2 ? n - 2 : 0);
    M2DSliceContourPoint const* p = s->next;
    for (std::uint64_t i = 0; i < walk; ++i, p = p->next)
    {
        current->AppendPoint(p->x, p->y);
        if (predicate->IsSplitPoint(*p))
        {
            current = startPiece(*p);
            split = true;
        }
    }
    if (!contour.IsClosed())
    {
        if (n >= 2)
            current->AppendPoint(p->x, p->y);
    }
    else if (split)
        current->AppendPoint(s->x, s->y);
    else
    {
        first->SetClosed(true);
        first->SetOuter(contour.IsOuter());
    }
}

bool SplitContours(M2DSliceContourLayer const& in, M2DSliceContourLayer& out,
                   boost::shared_ptr<ISplitContourPredicate> predicate)
{
    M2DSliceContourLayer pieces;
    pieces.SetDefaultTypeInfo(in.GetDefaultTypeInfo());
    for (M2DSliceContour const* c = in.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        SplitContour(*c, pieces, predicate);
    out.Clear();
    out.Add(pieces, true);
    return true;
}

bool SplitContours(M2DSliceContourLayer& layer, boost::shared_ptr<ISplitContourPredicate> predicate)
{
    return SplitContours(layer, layer, std::move(predicate));
}

void MergeVectorBlocks(M2DSliceVectorLayer& layer, IVectorBlockMergePredicate const& predicate)
{
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
    {
        // This runs before the comparison and also for blocks that end up without a partner.
        predicate.OnMerge(*b, nullptr);
        std::size_t added = 0;
        M2DSliceVectorBlock* end = b->next;
        for (; end != nullptr && predicate.AllowedToMerge(*b, *end); end = end->next)
            added += end->size();
        // A run that holds no vectors is left alone, empty blocks included.
        if (added == 0)
            continue;
        b->reserve(b->size() + added);
        for (M2DSliceVectorBlock* m = b->next; m != end;)
        {
            // The successor is saved before the absorbed block is unlinked and deleted.
            M2DSliceVectorBlock* following = m->next;
            b->insert(b->end(), m->begin(), m->end());
            predicate.OnMerge(*b, m);
            layer.UnlinkBlock(m);
            delete m;
            m = following;
        }
    }
}
} // namespace M2DSliceUtilities
