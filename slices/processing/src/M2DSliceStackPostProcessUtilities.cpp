/*
 * Works on border contours: corrects their offset, splits them along the down and up skin areas,
 * and turns them into vectors. Splitting relies on the `data` pointer of the contour points, which
 * carries the address of a type info through the cutting and rebuilding steps. Those addresses
 * belong to the border being replaced, so it has to stay alive until the flags are read back and
 * the pointers reset. A border with blocked paths is rebuilt after the split and cut again where
 * the flags change.
 */
#include "slices/processing/M2DSliceStackPostProcessUtilities.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"

namespace M2DSliceStackPostProcessUtilities
{
namespace
{
// The pointer is untyped, so this holds just for points whose `data` is null or was set to a type
// info.
M2DSliceVectorTypeInfo const* Referenced(M2DSliceContourPoint const& p)
{
    return static_cast<M2DSliceVectorTypeInfo const*>(p.data);
}

template <class F> void ForEachPoint(M2DSliceContour& c, F&& f)
{
    M2DSliceContourPoint* p = c.GetFirstPoint();
    // Counts the points instead of looking for a null link, so the loop also ends on a contour
    // whose points form a ring.
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        f(*p);
}

void SetTypes(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& type)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->SetTypeInfo(type);
}

// IsSplitPoint pairs these by position with its switches for blocked, down and up; both lists must
// keep the same order.
constexpr e2DSliceVectorTypeFlag kCarried[] = {e2DSliceVectorTypeFlagIsBlockedPath, e2DSliceVectorTypeFlagIsDownFacing,
                                               e2DSliceVectorTypeFlagIsUpFacing};
} // namespace

bool SplitContourPredicateReorderSplitBorder::IsSplitPoint(M2DSliceContourPoint const& point)
{
    // The first point begins a piece even where no flag changes, so a chosen starting point
    // remains the start of a piece.
    if (GetContour() != nullptr && &point == GetContour()->GetFirstPoint())
        return true;
    if (point.prev == nullptr)
        return false;
    M2DSliceVectorTypeInfo const* a = Referenced(point);
    M2DSliceVectorTypeInfo const* b = Referenced(*point.prev);
    // Without a type info on both sides there is nothing to compare, and the contour is not split.
    if (a == nullptr || b == nullptr)
        return false;
    // A flag counts only if its switch is on: going from a blocked to an unblocked point splits
    // when m_blocked is set and is passed over otherwise.
    bool const compare[] = {m_blocked, m_down, m_up};
    for (int i = 0; i < 3; ++i)
        if (compare[i] && a->GetFlag(kCarried[i]) != b->GetFlag(kCarried[i]))
            return true;
    return false;
}

void SplitContourPredicateReorderSplitBorder::OnNewContour(M2DSliceContourPoint const& start, M2DSliceContour& piece)
{
    // Flags change only at split points, so the type info of the start point speaks for the whole
    // piece.
    if (M2DSliceVectorTypeInfo const* t = Referenced(start))
        piece.SetTypeInfo(*t);
}

void CorrectOffsetWithBlockedPaths(M2DSliceAreaInfo const* info, M2DSliceContourLayer& border,
                                   M2DSliceContourLayer const& reference, std::int64_t distance,
                                   M2DSliceStackPostProcess::OffsetCorrection const& p,
                                   M2DSliceVectorTypeInfo const& type, boost::shared_ptr<M2DSliceContourLayer>&,
                                   bool firstBorder, boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator)
{
    border.SetDefaultTypeInfo(type);
    SetTypes(border, type);

    M2DSliceOperatorOffsetCorrector corrector;
    // The corrector reports its steps to the slice debug facility under the layer's z and the border's
    // number.
    if (info != nullptr && info->GetInputSlice() != nullptr)
        corrector.GetDebugging().project = info->GetInputSlice()->GetZArea().z;
    corrector.GetDebugging().scene = firstBorder ? 0 : type.GetIndex(e2DSliceVectorTypeIndexBorder);
    M2DSliceOperatorOffsetCorrector::Parameters q;
    q.angleThreshold = p.AngleTreshold;
    q.computeResultingBorder = false;
    q.unused = !firstBorder;
    q.insertIntoOffset = p.InsertIntoOffset;
    q.offsetDistance = distance;
    q.correctionFactor = p.CorrectionFactor;
    q.splitOffset = p.SplitOffset;
    // The first border is not trimmed, whatever the setting says.
    q.trimBlockedPath = p.TrimBlockedPath && !firstBorder;
    q.trimThreshold = p.TrimThreshold;
    q.correctSharpCorners = p.CorrectCorners;
    q.oneWayBlockedPaths = p.OneWayBlockedPaths;
    // The extra offset applies to the first border; later ones get 0.
    q.additionalOffset = firstBorder ? p.FirstBorderExtraOffset : 0;
    corrector.SetBorderOffset(border);
    corrector.SetBorderOriginal(reference);
    corrector.SetParameters(q);
    corrector.SetMedialAxisCalculator(std::move(calculator));
    corrector.Operate();
}

void StoreVectorTypeInfoInPointElements(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // The address of the contour's own type info, not a copy. The contours must stay alive as
        // long as points refer to them.
        void* const t = &c->GetTypeInfo();
        ForEachPoint(*c, [t](M2DSliceContourPoint& p) { p.data = t; });
    }
}

// Brings the blocked, down and up flags from the referenced type infos back to the contours. Flags
// are added and never cleared, so those set by the caller remain.
void RetrieveVectorTypeInfoFromPointElements(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // The first point is read as the representative of the contour.
        if (c->GetFirstPoint() != nullptr && c->GetNumPoints() > 0)
            if (M2DSliceVectorTypeInfo const* t = Referenced(*c->GetFirstPoint()))
                for (auto f : kCarried)
                    if (t->GetFlag(f))
                        c->GetTypeInfo().SetFlag(f, true);
        // Resets the references so that no point keeps an address that may outlive its contour.
        ForEachPoint(*c, [](M2DSliceContourPoint& p) { p.data = nullptr; });
    }
}

void ReduceAndAddContours(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
                          boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> startPoints,
                          boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> nextPoint,
                          M2DSliceContourPoint& last, std::int64_t overlap,
                          M2DSliceStackPostProcess::Accuracy const& accuracy, bool newBlockPerContour)
{
    // Reduction changes the layer itself and comes before the conversion, so the vectors are made
    // from the reduced contours.
    if (accuracy.ReduceContours)
        M2DSliceUtilities::ReduceContourLayer(layer, M2DSliceUtilities::ReduceParameters(accuracy.ReduceTolerance));
    M2DSliceUtilities::ContextContoursToVectors context;
    context.options.overlap = static_cast<long>(overlap);
    // The setting is inverted here: asking for a new block per contour means not merging blocks.
    context.options.mergeBlocks = !newBlockPerContour;
    context.nextPoint = std::move(nextPoint);
    context.startPoints = std::move(startPoints);
    M2DSliceUtilities::AddContoursToVectorLayer(layer, vectors, context);
    // If the conversion reports no start point, `last` keeps the caller's value.
    if (context.startPoint != nullptr)
        last = *context.startPoint;
}

namespace
{
// The piece of `rest` inside the skin area; `rest` keeps what lies outside.
boost::shared_ptr<M2DSliceContourLayer> CutPiece(M2DSliceContourLayer& rest, M2DSliceContourLayer const& skin,
                                                 std::int64_t beamCompensation)
{
    auto piece = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    M2DSliceContourLayer area;
    // Works on a copy because the offset below would otherwise change the caller's skin area.
    area.Add(skin);
    if (beamCompensation == 0)
    {
        M2DSliceUtilities::M2dOffsetParameters const defaults;
        M2DSliceUtilities::Offset2D(area, -5, &defaults);
    }
    // Both trims read the same `rest`, first for the inside and then for the outside, so it may be
    // replaced only after the second one.
    M2DSliceUtilities::BooleanTrim(rest, area, *piece, true);
    M2DSliceContourLayer outside;
    M2DSliceUtilities::BooleanTrim(rest, area, outside, false);
    rest.Clear();
    rest.Add(outside, true);
    return piece;
}

// Adds the piece to `rest`, once or once per pass. The type comes by value because the pass number
// is written into it.
void AppendPasses(M2DSliceContourLayer& rest, M2DSliceContourLayer& piece, M2DSliceVectorTypeInfo type,
                  M2DSliceStackPostProcess::MSkinfills::MSingle const& skin)
{
    if (!skin.MultiplePasses)
    {
        SetTypes(piece, type);
        rest.Add(piece);
        return;
    }
    // Three passes add the same contours three times with scan pass 0, 1 and 2. With a count of 0
    // the piece is not added.
    for (std::int64_t i = 0; i < skin.NumberOfPasses; ++i)
    {
        type.SetIndex(e2DSliceVectorTypeIndexScanPass, i);
        piece.SetDefaultTypeInfo(type);
        SetTypes(piece, type);
        rest.Add(piece);
    }
}
} // namespace

void SplitUpBorderInDownAndUp(boost::shared_ptr<M2DSliceContourLayer>& border, std::uint64_t layerIndex,
                              M2DSliceAreaInfo const* info, M2DSliceVectorTypeInfo const& type,
                              M2DSliceStackPostProcess::MSkinfills const& skins, std::int64_t beamCompensation,
                              std::int64_t layerThickness,
                              boost::shared_ptr<IStartingPointCalculatorFactory> factory)
{
    if (!border)
        return;
    // Must precede the cutting: the pieces get new types below, and these references are what lets
    // them recover the flags of the contour they came from.
    StoreVectorTypeInfoInPointElements(*border);
    auto rest = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    // Cuts a copy. The old border stays untouched, since the points refer to its type infos.
    rest->Add(*border);

    boost::shared_ptr<M2DSliceContourLayer> down, up;
    // The down skin is cut first and removed from `rest`, so where both areas overlap the border
    // counts as down skin.
    if (skins.Down.SplitBorder && info != nullptr)
        down = CutPiece(*rest, info->GetContourLayer(M2DSliceAreaInfo::DownSkin), beamCompensation);
    if (skins.Up.SplitBorder && info != nullptr)
        up = CutPiece(*rest, info->GetContourLayer(M2DSliceAreaInfo::UpSkin), beamCompensation);

    M2DSliceVectorTypeInfo t(type), tu(type), td(type);
    // A plain border changes to the down or up border type; other types keep their type and differ
    // just by the flag set below.
    if (type.GetTypeID() == e2DSliceVectorTypeBorder)
    {
        tu.SetType(e2DSliceVectorTypeBorderUp);
        td.SetType(e2DSliceVectorTypeBorderDown);
    }
    tu.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
    td.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    // Has to come before the pieces are added, as it would overwrite their types otherwise.
    SetTypes(*rest, t);
    if (down)
        AppendPasses(*rest, *down, td, skins.Down);
    if (up)
        AppendPasses(*rest, *up, tu, skins.Up);
    // Must happen before `border` is replaced, which can release the type infos the points still
    // refer to.
    RetrieveVectorTypeInfoFromPointElements(*rest);
    border = rest;

    bool blocked = false;
    for (M2DSliceContour const* c = border->GetFirstContour(); c != nullptr && !blocked; c = c->GetNextContour())
        blocked = c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath);
    // Without a blocked path the cut pieces are left as they are.
    if (blocked)
        ReconstructSplitBorder(border, layerIndex, layerThickness, std::move(factory));
}

void ReconstructSplitBorder(boost::shared_ptr<M2DSliceContourLayer>& border, std::uint64_t layerIndex,
                            std::int64_t layerThickness, boost::shared_ptr<IStartingPointCalculatorFactory> factory)
{
    if (!border)
        return;
    M2dBoolean graph;
    for (M2DSliceContour const* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceBooleanConversions::AddContourLayerOptions o;
        o.reverse = false;
        o.secondKind = false;
        o.asShell = false;
        // Attaches the address of the contour's type info to its lines, so that the rebuilt
        // contours can be traced back to the flags of the old ones.
        o.value = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&c->GetTypeInfo()));
        M2DSliceBooleanConversions::AddContourLines(graph, *c, o);
    }
    auto rebuilt = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    M2DSliceBooleanConversions::MakeContourLayerPreferLeft(graph, *rebuilt, true, false, true);
    // Starting points are chosen before the split, while the contours are still closed; they are
    // left alone when no factory is given.
    if (rebuilt->GetIsClosed() && factory)
    {
        IStartingPointCalculatorFactory::Context context;
        context.layerIndex = layerIndex;
        context.layerThickness = layerThickness;
        context.typeInfo = M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder);
        M2DSliceUtilities::SetContourOptimalStartingPoints(*rebuilt,
                                                           factory->CreateBorderStartingPointCalculator(context));
    }
    // The points reference the type infos of the old border, which lives until the split is done.
    M2DSliceUtilities::SplitContours(
        *rebuilt, boost::shared_ptr<M2DSliceUtilities::ISplitContourPredicate>(
                      new SplitContourPredicateReorderSplitBorder(true, true, true)));
    // The next assignment may release the old border, so the references into it are removed first.
    for (M2DSliceContour* c = rebuilt->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        ForEachPoint(*c, [](M2DSliceContourPoint& p) { p.data = nullptr; });
    border = rebuilt;
}
} // namespace M2DSliceStackPostProcessUtilities
