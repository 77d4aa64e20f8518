// Reshaping of supports by their size when no draft angle widens them: small supports widen as they go
// down, big ones taper, mid-sized ones keep their shape.

#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"

#include "M2DSliceSupportVolumeShared.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace SupportVolumeDetail;

namespace
{
// True when `candidate` (an outer contour) has every point of `hole` strictly inside; a point on its
// outline fails.
bool ContainsEveryPoint(M2DSliceContour const& candidate, M2DSliceContour const& hole)
{
    M2DSliceContourPoint const* p = hole.GetFirstPoint();
    for (std::uint64_t i = 0; i < hole.GetNumPoints(); ++i, p = p->next)
        if (candidate.CalculatePositionXY(double(p->x), double(p->y)) != 1)
            return false;
    return true;
}

// An outer contour of `layer`, other than `hole`, that holds the hole; null when there is none.
M2DSliceContour* FindHolder(M2DSliceContourLayer const& layer, M2DSliceContour const* hole)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (c != hole && c->IsOuter() && ContainsEveryPoint(*c, *hole))
            return c;
    return nullptr;
}

// Sorts the contours of `in` into `small` (those an erosion by r removes) and `other` (the rest), keeping
// holes with the outer contour that holds them. Both outputs are cleared first; every contour of the input
// ends in exactly one of them. The points' data pointers serve as tags during the sort and are restored.
void SeparateSmallContours(M2DSliceContourLayer const& in, M2DSliceContourLayer& small,
                           M2DSliceContourLayer& other, std::int64_t r,
                           M2DSliceUtilities::M2dOffsetParameters const& params)
{
    small.Clear();
    other.Clear();
    if (in.GetNumContours() == 0)
        return;
    small.Add(in);

    // Tag every point with its contour, keeping what the points carried.
    std::unordered_map<M2DSliceContour const*, std::vector<void*>> carried;
    for (M2DSliceContour* c = small.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<void*>& data = carried[c];
        data.reserve(c->GetNumPoints());
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            data.push_back(p->data);
            p->data = c;
        }
    }

    std::unordered_set<M2DSliceContour const*> inOther;
    auto moveToOther = [&](M2DSliceContour* c) {
        if (inOther.count(c) != 0)
            return;
        small.UnlinkContour(c);
        other.AppendContour(c);
        inOther.insert(c);
    };

    // Every contour that survives the erosion moves to other, in the order of the eroded layer.
    M2DSliceContourLayer eroded;
    Shrink(small, eroded, r, params);
    for (M2DSliceContour const* e = eroded.GetFirstContour(); e != nullptr; e = e->GetNextContour())
    {
        M2DSliceContourPoint const* p = e->GetFirstPoint();
        std::uint64_t i = 0;
        while (i < e->GetNumPoints() && p->data == nullptr)
        {
            p = p->next;
            ++i;
        }
        if (i == e->GetNumPoints())
            continue;
        auto const found = carried.find(static_cast<M2DSliceContour const*>(p->data));
        if (found != carried.end())
            moveToOther(const_cast<M2DSliceContour*>(found->first));
    }

    // A hole in other without its outer contour brings that contour over from small.
    for (M2DSliceContour* h = other.GetFirstContour(); h != nullptr; h = h->GetNextContour())
    {
        if (h->IsOuter() || FindHolder(other, h) != nullptr)
            continue;
        if (M2DSliceContour* o = FindHolder(small, h))
            moveToOther(o);
    }
    // A hole left in small without its outer contour goes to other.
    for (M2DSliceContour* h = small.GetFirstContour(); h != nullptr;)
    {
        M2DSliceContour* next = h->GetNextContour();
        if (!h->IsOuter() && FindHolder(small, h) == nullptr)
            moveToOther(h);
        h = next;
    }

    for (M2DSliceContourLayer* layer : {&small, &other})
        for (M2DSliceContour* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            std::vector<void*> const& data = carried[c];
            M2DSliceContourPoint* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                p->data = data[i];
        }
}
} // namespace

void M2DSliceStackOperatorSupportVolume::_WideningTapering(M2DSliceContourLayer& layer, std::int64_t z,
                                                           bool atRoughLayer) const
{
    M2DSliceUtilities::M2dOffsetParameters const params = RoundedFine();
    AuxParameters const& aux = auxParameters;

    M2DSliceContourLayer small, other;
    if (aux.smallRadius > 0)
    {
        SeparateSmallContours(layer, small, other, aux.smallRadius, params);
        Shrink(other, other, 10, params);
        Grow(other, other, 10, params);
        _Debug(z, small, "SmallParts");
        _Debug(z, other, "other_parts");
    }
    else
        other.Add(layer);

    M2DSliceContourLayer mid, big;
    if (aux.bigRadius > 0 && !atRoughLayer)
    {
        SeparateSmallContours(other, mid, big, aux.bigRadius, params);
        _Debug(z, big, "BigParts");
        _Debug(z, mid, "MidsizedParts");
    }
    else
        mid.Add(other);

    M2DSliceContourLayer widened, reduced;
    Grow(small, widened, aux.wideningStep, params);
    Shrink(big, reduced, aux.taperingStep, params);
    if (aux.bigRadius > 0)
    {
        bool undo = reduced.GetNumContours() != big.GetNumContours();
        if (!undo)
        {
            M2DSliceContourLayer tooSmall, rest;
            SeparateSmallContours(reduced, tooSmall, rest, std::max(aux.bigRadius, parameters.minimumWidth / 2),
                                  params);
            undo = tooSmall.GetNumContours() > 0;
        }
        if (undo)
            CopyLayer(big, reduced);
    }

    M2DSliceContourLayer united;
    M2DSliceUtilities::BooleanUnite(widened, reduced, united);
    M2DSliceUtilities::BooleanUnite(united, mid, united);
    _Debug(z, widened, "WidenedSmallParts");
    _Debug(z, reduced, "ReducedBigParts");
    _Debug(z, united, "UnitedParts");
    CopyLayer(united, layer);
}
