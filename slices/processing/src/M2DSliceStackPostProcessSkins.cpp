// Down- and up-facing skins of one layer: skin borders along the skin area and a skin hatch of its own.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/OperatorHatchingIslandSplit.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>
#include <stdexcept>

namespace M2DSliceStackPostProcess
{
namespace
{
boost::shared_ptr<M2DSliceContourLayer> NewLayer()
{
    return boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
}

double SignedAreaSum(M2DSliceContourLayer const& layer)
{
    double s = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            s += double(p->next->x - p->x) * double(p->y + p->next->y);
    }
    return s / 2;
}
} // namespace

void HatchingSteps::_MakeSkinfills(M2DSliceAreaInfo const* info, M2DSlice* output, std::int64_t layer) const
{
    if (info == nullptr)
        return;
    _CalculateSkin(*info, output, layer, &P().SkinFills.Down, true);
    _CalculateSkin(*info, output, layer, &P().SkinFills.Up, false);
}

void HatchingSteps::_CalculateSkin(M2DSliceAreaInfo const& info, M2DSlice* output, std::int64_t layer,
                                   MSkinfills::MSingle const* skin, bool down) const
{
    if (skin == nullptr || output == nullptr || skin->NumLayers == 0)
        return;
    using E = M2DSliceAreaInfo;
    E::EContourLayer const kind = skin->NumberOfSkinBorders < 2 ? (down ? E::DownSkinHatchArea : E::UpSkinHatchArea)
                                                                : (down ? E::DownSkinInSlice : E::UpSkinInSlice);
    auto area = NewLayer();
    area->Add(info.GetContourLayer(kind));
    if (skin->AreaThresholdEnabled)
        area = _FilterSkinAreaThreshold(skin->AreaThreshold, *area);
    boost::shared_ptr<M2DSliceContourLayer> fill;
    if (skin->NumberOfSkinBorders < 2)
    {
        _CalculateSkinBorders(*area, output, skin, down);
        fill = area;
    }
    else
    {
        auto const borders = _CalculateSkinBorders(*area, output, skin, down);
        fill = NewLayer();
        M2DSliceUtilities::M2dOffsetParameters const op(false, 0);
        M2DSliceUtilities::Offset2D(*borders, *fill, static_cast<long>(skin->Hatching.Offset), &op);
    }
    if (!skin->Hatching.SkinBorderTotalFill)
        _CalculateSkinFills(fill, output, layer, skin, down);
}

boost::shared_ptr<M2DSliceContourLayer> HatchingSteps::_FilterSkinAreaThreshold(std::int64_t w,
                                                                                M2DSliceContourLayer const& a) const
{
    std::int64_t const h = w / 2;
    M2DSliceUtilities::M2dOffsetParameters const op(false, 0);
    M2DSliceContourLayer r;
    M2DSliceUtilities::Offset2D(a, r, static_cast<long>(h), &op);
    M2DSliceUtilities::Offset2D(r, static_cast<long>(-h), &op);
    auto result = NewLayer();
    M2DSliceUtilities::BooleanIntersect(r, a, *result);
    return result;
}

boost::shared_ptr<M2DSliceContourLayer> HatchingSteps::_CalculateSkinBorders(M2DSliceContourLayer const& a,
                                                                            M2DSlice* output,
                                                                            MSkinfills::MSingle const* skin,
                                                                            bool down) const
{
    auto result = NewLayer();
    result->Add(a);
    if (!skin->SkinBorder || skin->NumberOfSkinBorders < 1 || skin->NumberOfPasses < 1)
        return result;
    std::int64_t n = skin->NumberOfSkinBorders;
    if (skin->Hatching.SkinBorderTotalFill)
    {
        // A distance of 0 or less cannot fill the area: a clear error, not a division by zero.
        if (skin->SkinBorderDistance <= 0)
            throw std::invalid_argument("Post-processing: SkinBorderTotalFill needs a SkinBorderDistance above 0");
        auto const fillCount = static_cast<std::int64_t>(std::sqrt(std::fabs(SignedAreaSum(a))) /
                                                         double(skin->SkinBorderDistance) * 0.7853981633974483);
        n = std::max(n, fillCount);
    }
    for (std::int64_t pass = 0; pass < skin->NumberOfPasses; ++pass)
    {
        M2DSliceVectorTypeInfo t(down ? e2DSliceVectorTypeHatchingDownBorder : e2DSliceVectorTypeHatchingUpBorder);
        t.SetFlag(down ? e2DSliceVectorTypeFlagIsDownFacing : e2DSliceVectorTypeFlagIsUpFacing, true);
        M2DSliceContourLayer b;
        M2DSliceUtilities::Offset2D(a, b, static_cast<long>(skin->SkinBorderOffset));
        M2DSliceUtilities::SetType(b, t);
        {
            M2DSliceContourLayer copy(b);
            _AddContoursToVectorLayer(copy, *output->GetVectorsUpdate());
        }
        if (skin->AddFirstSkinBorderScanPass)
        {
            M2DSliceVectorTypeInfo repeat = t;
            repeat.SetFlag(down ? e2DSliceVectorTypeFlagIsDownFacing : e2DSliceVectorTypeFlagIsUpFacing, false);
            repeat.SetIndex(e2DSliceVectorTypeIndexScanPass, 0);
            M2DSliceContourLayer copy(b);
            M2DSliceUtilities::SetType(copy, repeat);
            _AddContoursToVectorLayer(copy, *output->GetVectorsUpdate());
        }
        result = NewLayer();
        result->Add(b);
        for (std::int64_t k = 2; k <= n && result->GetNumContours() > 0; ++k)
        {
            M2DSliceContourLayer c;
            M2DSliceUtilities::Offset2D(*result, c, static_cast<long>(skin->SkinBorderDistance));
            M2DSliceUtilities::SetType(c, t);
            M2DSliceContourLayer copy(c);
            _AddContoursToVectorLayer(copy, *output->GetVectorsUpdate());
            result = NewLayer();
            result->Add(c);
        }
    }
    return result;
}

void HatchingSteps::_SubtractSupportsFromDownSkinHatches(std::int64_t z, boost::shared_ptr<M2DSliceContourLayer> fill) const
{
    if (m_context.supportSources.empty() || !fill)
        return;
    M2DSliceContourLayer s;
    for (ISource2DSlices const* src : m_context.supportSources)
    {
        if (src == nullptr)
            continue;
        for (unsigned long i = 0; i < src->GetSize(); ++i)
        {
            if (src->GetSliceZPosition(i) != z)
                continue;
            auto const slice = src->GetSlice(i);
            if (slice && slice->GetBorder().GetIsClosed())
                s.Add(slice->GetBorder());
        }
    }
    auto const op = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    M2DSliceUtilities::Offset2D(s, static_cast<long>(P().SkinFills.Down.Hatching.SupportOffset + P().Borders.BeamCompensation),
                                &op);
    M2DSliceContourLayer rest;
    M2DSliceUtilities::BooleanSubtract(*fill, s, rest);
    fill->Clear();
    fill->Add(rest, true);
}

void HatchingSteps::_CalculateSkinFills(boost::shared_ptr<M2DSliceContourLayer> f, M2DSlice* output, std::int64_t layer,
                                        MSkinfills::MSingle const* skin, bool down) const
{
    MSkinfills::MSkinHatching const& sh = skin->Hatching;
    MHatching const& h0 = P().Hatching;
    M2DSliceVectorTypeInfo base(down ? e2DSliceVectorTypeHatchingDown : e2DSliceVectorTypeHatchingUp);
    base.SetFlag(down ? e2DSliceVectorTypeFlagIsDownFacing : e2DSliceVectorTypeFlagIsUpFacing, true);
    if (down && sh.SubtractSupports && !sh.SupportsInAreaCalculation)
        _SubtractSupportsFromDownSkinHatches(output->GetZArea().z, f);
    for (std::int64_t i = 0; i < skin->NumberOfPasses; ++i)
    {
        double const a = std::fmod(sh.Angle + double(layer + i) * sh.AngleIncrement, 360.0);
        double d1 = a, d2 = a, pa = a;
        bool const gas = h0.ConsiderGasFlow && sh.ConsiderGas;
        double const g = h0.GasFlowDirection;
        int const shape = skin->Pattern.Type;
        if (gas && sh.Double)
            pa = g - 45.0;
        else if (gas && shape == 0)
        {
            auto chess = [g](double x) { return std::fmod(std::fmod(x, 90.0) + g, 360.0); };
            pa = chess(a);
            d1 = chess(pa);
            d2 = chess(pa + 90.0);
        }
        else if (gas)
        {
            pa = AdjustAngleToGasFlowStripe(a, g, shape == 3);
            d1 = AdjustAngleToGasFlowStripe(a, g, false);
            d2 = AdjustAngleToGasFlowStripe(pa + 90.0, g, false);
        }
        HatchAreas areas;
        HatchArea whole;
        whole.Area = f;
        if (skin->Pattern.Enabled)
            _DoPatternSplit(*output, whole, static_cast<std::uint64_t>(layer + i), areas, &skin->Pattern, pa, true);
        else
            areas.push_back(whole);
        if (skin->SpiralHatching.Enabled)
        {
            _MakeOffsetHatch(areas, sh.DistanceX, skin->SpiralHatching.ConnectRings,
                             skin->SpiralHatching.InsideOut, base, static_cast<std::uint64_t>(layer), *output);
            continue;
        }
        for (HatchArea& ar : areas)
        {
            if (ar.Transformation)
            {
                if (ar.CellIndex % 2 == 0)
                    ar.HatchX = _Hatch(*ar.Area, 0.0, sh.DistanceX, 0, h0.CorrectInsufficientAreas,
                                       h0.InsufficientAreaLength);
                else
                    ar.HatchX = _Hatch(*ar.Area, -90.0, sh.DistanceX, 0, h0.CorrectInsufficientAreas,
                                       h0.InsufficientAreaLength);
            }
            else
            {
                ar.HatchX = _Hatch(*ar.Area, d1, sh.DistanceX, 0, h0.CorrectInsufficientAreas,
                                   h0.InsufficientAreaLength);
                if (sh.Double)
                    ar.HatchY = _Hatch(*ar.Area, d2, sh.DistanceY, 0, h0.CorrectInsufficientAreas,
                                       h0.InsufficientAreaLength);
            }
        }
        _PostProcessHatchLayers(areas, &skin->Pattern, &sh);
        for (HatchArea& ar : areas)
            for (MHatchLayer* l : {ar.HatchX.get(), ar.HatchY.get()})
            {
                if (l == nullptr)
                    continue;
                if (sh.RandomizeOrder)
                    l->Randomize();
                else if (sh.OptimizedSorting)
                    l->Sort();
                else if (sh.EnabledMeanderAlternation || skin->Meanders.Enabled)
                    l->ZigZag();
                OperatorHatchingIslandSplit islands;
                islands.layer = l;
                islands.Operate();
                l->FilterOnLength(sh.FilterDistance);
            }
        for (HatchArea& ar : areas)
        {
            M2DSliceVectorTypeInfo t = base;
            t.SetIndex(e2DSliceVectorTypeIndexScanPass, i);
            M2DSliceVectorLayer v;
            for (MHatchLayer const* l : {ar.HatchX.get(), ar.HatchY.get()})
                if (l != nullptr)
                    AddHatchLayerToVectorLayer(*l, v, t, skin->Meanders.Enabled, skin->Meanders.Factor, 5.0f);
            _MoveToSlice(v, ar.Transformation.get(), *output);
        }
    }
}
} // namespace M2DSliceStackPostProcess
