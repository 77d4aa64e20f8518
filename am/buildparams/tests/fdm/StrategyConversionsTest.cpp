// Strategy to post-processing, support-volume and G-code settings.

#include "../BuildParamsTestSupport.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace GenericBuildParametersFDM;
using GenericBuildParameters::ParametersHatching;
using Volume = struct ParametersToolpathPart::Volume;

namespace
{

TotalStrategy Strategy()
{
    TotalStrategy s;
    s.Resolution.WireWidthDefault = 4000;
    return s;
}

} // namespace

TEST(StrategyConversions, PartInfillKinds)
{
    TotalStrategy s = Strategy();
    s.ToolpathPart.Volume.Type = Volume::Stripe;
    s.ToolpathPart.Volume.LineDistance = 250.0;
    ParametersHatching h;
    CreateHatchParametersForPart(h, s);
    EXPECT_FALSE(h.Hatching.Enabled);
    EXPECT_TRUE(h.Pattern.Enabled);
    EXPECT_EQ(h.Pattern.Type, M2DSliceGridSplitParameters::Stripe);
    EXPECT_EQ(h.Pattern.Size, 10000);
    EXPECT_EQ(h.Pattern.Overlap, -4000);

    s.ToolpathPart.Volume.Type = Volume::StripeBricks;
    CreateHatchParametersForPart(h, s);
    EXPECT_EQ(h.Pattern.Type, M2DSliceGridSplitParameters::StripeBricks);

    s.ToolpathPart.Volume.Type = Volume::Infill;
    CreateHatchParametersForPart(h, s);
    EXPECT_TRUE(h.Hatching.Enabled);
    EXPECT_FALSE(h.Pattern.Enabled);
    EXPECT_EQ(h.Hatching.DistanceX, 10000);
    EXPECT_EQ(h.Hatching.DistanceY, -1);
    EXPECT_TRUE(h.Hatching.Meanders.Enabled);
    EXPECT_FLOAT_EQ(h.Hatching.Meanders.Factor, 3.0f);

    // A line distance of 0 is a part without infill: neither hatching nor pattern.
    for (auto type : {Volume::Infill, Volume::Stripe})
    {
        s.ToolpathPart.Volume.Type = type;
        s.ToolpathPart.Volume.LineDistance = 0.0;
        CreateHatchParametersForPart(h, s);
        EXPECT_FALSE(h.Hatching.Enabled);
        EXPECT_FALSE(h.Pattern.Enabled);
    }
}

TEST(StrategyConversions, PartBordersSkinsAndOrder)
{
    TotalStrategy s = Strategy();
    auto& tp = s.ToolpathPart;
    tp.Perimeter.NumBorders = 3;
    tp.Perimeter.ThinWall.Enabled = true;
    tp.Perimeter.ThinWall.DoubleThinWalls = true;
    tp.Down.NumLayers = 0;
    tp.Up.NumLayers = 0;
    tp.Down.LineDistance = 50.0;
    tp.Order.InnerContourFirst = true;
    tp.Order.InfillFirst = true;
    tp.ContourStartPointRelocation.Mode = ParametersToolpathPart::ContourStartPointRelocation::Metal;
    s.ProcessAndMaterial.Process.MoveInsideContour.Enabled = true;
    ParametersHatching h;
    CreateHatchParametersForPart(h, s);
    EXPECT_EQ(h.Borders.NumberOfBorders, 3u);
    EXPECT_EQ(h.Borders.BeamCompensation, 2000);
    EXPECT_EQ(h.Borders.BorderOffset, 4000);
    EXPECT_TRUE(h.Borders.OffsetCorrection.Enabled);
    EXPECT_EQ(h.Borders.OffsetCorrection.BorderCorrectionOffset, 3000); // 4000 × 1.5 × 0.5
    EXPECT_TRUE(h.Borders.OffsetCorrection.InsertIntoOffset);
    EXPECT_FALSE(h.SkinFills.Enabled);
    EXPECT_EQ(h.SkinFills.Down.Hatching.DistanceX, 2000); // filled all the same
    EXPECT_TRUE(h.SkinFills.Down.Meanders.Enabled);
    EXPECT_EQ(h.VectorSorting.ModeBorderStartingPoint, M2DSliceStackPostProcess::MVectorSorting::MetalMode);
    EXPECT_EQ(h.VectorSorting.LayerCount, 5);
    EXPECT_TRUE(h.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour);
    EXPECT_TRUE(h.Borders.InsideOut);
    ASSERT_EQ(h.VectorSorting.Order.size(), 13u);
    EXPECT_EQ(h.VectorSorting.Order.front().GetTypeID(), e2DSliceVectorTypeHatchingBorder);
    auto const& firstContour = h.VectorSorting.Order[6];
    EXPECT_EQ(firstContour.GetTypeID(), e2DSliceVectorTypeBorderAdditional);
    EXPECT_TRUE(firstContour.GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
    EXPECT_EQ(h.VectorSorting.Order.back().GetTypeID(), e2DSliceVectorTypeGeneral);
    EXPECT_EQ(h.Accuracy.ReduceTolerance, s.Resolution.BorderAccuracy.BorderReductionAccuracy);
}

TEST(StrategyConversions, SupportRaftBrimSkirtAndVolume)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Strategy();
    auto& support = s.SupportAndRaft.Support;
    support.LineDistance = 30000;
    support.LineAngle = 30.0;
    support.Roof.Enabled = true;
    support.Roof.NumLayers = 3;
    support.Roof.LineDistance = 4000;
    support.SmallAreaThreshold = 2.0;
    ParametersHatching h;
    CreateHatchParametersForSupport(h, s);
    EXPECT_TRUE(h.Pattern.Enabled);
    EXPECT_EQ(h.Pattern.Size, 30000);
    EXPECT_EQ(h.Pattern.Overlap, -10000);
    EXPECT_TRUE(h.SkinFills.Enabled);
    EXPECT_EQ(h.SkinFills.Up.NumLayers, 3u);
    EXPECT_EQ(h.SkinFills.Up.Hatching.DistanceX, 4000);
    EXPECT_EQ(h.SkinFills.Up.Pattern.Type, M2DSliceGridSplitParameters::Rectangular);
    EXPECT_FALSE(h.SkinFills.Up.Pattern.Enabled);
    EXPECT_EQ(h.Borders.BeamCompensation, 100);
    EXPECT_EQ(h.SkinFills.Up.Tolerance, 100);
    EXPECT_TRUE(h.SkinFills.Up.SplitBorder);

    auto& raft = s.SupportAndRaft.Raft;
    raft.Base.LineDistance = 40000;
    raft.Base.LineAngle = 45.0;
    raft.Following.LineDistance = 4000;
    raft.Following.LineAngle = -45.0;
    ParametersHatching r;
    CreateHatchParametersForRaft(r, s, true);
    EXPECT_EQ(r.Hatching.DistanceX, 4000);
    EXPECT_EQ(r.Pattern.Size, 4000);
    EXPECT_EQ(r.Pattern.Rotation, -45.0);
    EXPECT_EQ(r.SkinFills.Up.Hatching.DistanceX, 4000);
    EXPECT_EQ(r.SkinFills.Down.Hatching.Angle, -45.0);
    EXPECT_EQ(r.Pattern.Overlap, -1000);
    EXPECT_EQ(r.Borders.NumberOfBorders, 0u);
    EXPECT_EQ(int(r.VectorSorting.ByRegionSorting.SortRegionsType), 2); // the tour

    ParametersHatching b, k;
    CreateHatchParametersForBrim(b, s);
    EXPECT_EQ(b.Borders.BorderOffset, 4000);
    EXPECT_EQ(b.VectorSorting.ByRegionSorting.SortRegionsGridSize, 50000);
    EXPECT_EQ(int(b.VectorSorting.ModeBorderStartingPoint), 2); // repeat after
    EXPECT_EQ(b.VectorSorting.LayerCount, 1);
    CreateHatchParametersForSkirt(k, s);
    EXPECT_EQ(k.Borders.BorderOffset, 5000);
    EXPECT_EQ(k.Borders.NumberOfBorders, 1u);

    M2DSliceStackOperatorSupportVolume::Parameters v;
    CreateSupportVolumeParameters(v, s);
    EXPECT_DOUBLE_EQ(v.smallAreaThreshold, 2.0e8);
    EXPECT_EQ(v.overhangAngle, support.AngleTreshold);
    EXPECT_EQ(v.distanceToPart, support.DistanceToPart);
}

TEST(StrategyConversions, GCodeProfile)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Strategy();
    auto& nozzle = s.ProcessAndMaterial.Material.Nozzle[0];
    nozzle.DiameterNozzle = 4000.0;
    nozzle.DiameterFilament = 1.75;
    nozzle.Temperature = 215.7;
    s.ProcessAndMaterial.Material.Nozzle[1].Temperature = -1.0;
    s.ProcessAndMaterial.Material.TemperatureBed = 60.4;
    s.ToolpathPart.Perimeter.Extrusion.ZOffset = 500;
    s.ToolpathPart.Perimeter.Extrusion.Speed = 1234.0;
    s.General.GCode.UsePreLayerCommands = true;
    s.General.GCode.PreLayerCommandsGroup = {{4, {"M106 S255"}}};
    s.General.GCode.UseToolSwitchCommands = true;
    s.General.GCode.ToolSwitchCommands = {{7, {{2, {"M106 S0"}}}}};
    GCodeParameters g;
    g.zStart = 3.0f;
    CreateGCodeProfile(g, s);
    EXPECT_FLOAT_EQ(g.nozzleSize[0], 4000.0f); // as the strategy holds it, without unit conversion
    EXPECT_FLOAT_EQ(g.wireWidth[0], 0.4f);
    EXPECT_EQ(g.nozzleTemperature[0], 215);
    EXPECT_EQ(g.nozzleTemperature[1], -1);
    EXPECT_EQ(g.bedTemperature, 60);
    EXPECT_EQ(g.zStart, 0.0f);
    EXPECT_FLOAT_EQ(g.layerHeight, 0.2f);
    EXPECT_FLOAT_EQ(g.zOffsets.contour, 0.05f);
    EXPECT_FLOAT_EQ(g.speeds.contour, 1234.0f);
    EXPECT_EQ(g.GetPreLayer(4).size(), 1u);
    ASSERT_EQ(g.toolSwitchLines.count(0), 1u); // the position is the nozzle, not the tool number
    EXPECT_EQ(g.toolSwitchLines.at(0).count(2), 1u);
}

// Every toolpath kind's feed rate, flow and Z offset reach the G-code settings under their own names, and
// the travel and retraction rates come from the process and the first nozzle.
TEST(StrategyConversions, SpeedsExtrusionsAndZOffsetsOfEveryKind)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    using Speeds = GCodeParameters::Speeds;
    using Extrusions = GCodeParameters::Extrusions;
    using ZOffsets = GCodeParameters::ZOffsets;
    struct Row
    {
        char const* name;
        std::function<ParametersExtrusion&(TotalStrategy&)> record;
        float Speeds::*speed;
        float Extrusions::*extrusion;
        float ZOffsets::*zOffset; ///< null: the kind has none
    };
    std::vector<Row> const rows{
        {"contour", [](TotalStrategy & s) -> auto& {return s.ToolpathPart.Perimeter.Extrusion;
}
, &Speeds::contour, &Extrusions::contour, &ZOffsets::contour
}
, {"hatch", [](TotalStrategy& s) -> auto& {return s.ToolpathPart.Volume.Extrusion;
}
, &Speeds::hatch, &Extrusions::hatch, &ZOffsets::hatch
}
, {"supportContour", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Support.ExtrusionPerimeter;
}
, &Speeds::supportContour, &Extrusions::supportContour, &ZOffsets::supportContour
}
, {"support", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Support.ExtrusionVolume;
}
, &Speeds::support, &Extrusions::support, &ZOffsets::support
}
, {"supportRoof", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Support.Roof.Extrusion;
}
, &Speeds::supportRoof, &Extrusions::supportRoof, &ZOffsets::supportRoof
}
, {"downskin", [](TotalStrategy& s) -> auto& {return s.ToolpathPart.Down.Extrusion;
}
, &Speeds::downskin, &Extrusions::downskin, &ZOffsets::downskin
}
, {"downskinContour", [](TotalStrategy& s) -> auto& {return s.ToolpathPart.Down.Extrusion;
}
, &Speeds::downskinContour, &Extrusions::downskinContour, &ZOffsets::downskinContour
}
, {"upskin", [](TotalStrategy& s) -> auto& {return s.ToolpathPart.Up.Extrusion;
}
, &Speeds::upskin, &Extrusions::upskin, &ZOffsets::upskin
}
, {"upskinContour", [](TotalStrategy& s) -> auto& {return s.ToolpathPart.Up.Extrusion;
}
, &Speeds::upskinContour, &Extrusions::upskinContour, &ZOffsets::upskinContour
}
, {"brim", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Brim.Extrusion;
}
, &Speeds::brim, &Extrusions::brim, &ZOffsets::brim
}
, {"skirt", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Skirt.Extrusion;
}
, &Speeds::skirt, &Extrusions::skirt, &ZOffsets::skirt
}
, {"raft", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Raft.Base.Extrusion;
}
, &Speeds::raft, &Extrusions::raft, &ZOffsets::raft
}
, {"raftFollowing", [](TotalStrategy& s) -> auto& {return s.SupportAndRaft.Raft.Following.Extrusion;
}
, &Speeds::raftFollowing, &Extrusions::raftFollowing, &ZOffsets::raftFollowing
}
,
{
    "firstLayers", [](TotalStrategy & s) -> auto&
    {
        return s.ProcessAndMaterial.Process.FirstLayers.Extrusion;
    }
    , &Speeds::firstLayers, &Extrusions::firstLayers, nullptr
}
}
;
TotalStrategy s = Strategy();
// A value of its own for every record (the skins' two kinds share theirs).
for (std::size_t k = 0; k < rows.size(); ++k)
{
    ParametersExtrusion& record = rows[k].record(s);
    record.Speed = 1000.0 + 10.0 * double(k);
    record.ExtrusionFactor = 50.0 + double(k);
    record.ZOffset = 100 * std::int64_t(k + 1);
}
s.ProcessAndMaterial.Process.SpeedJump = 4321.0;
s.ProcessAndMaterial.Material.Nozzle[0].Retraction.Speed = 777.0;
s.ProcessAndMaterial.Material.Nozzle[0].Retraction.PrimeSpeed = 888.0;
s.ProcessAndMaterial.Material.Nozzle[1].Retraction.Speed = 1.0;
s.ProcessAndMaterial.Material.Nozzle[1].Retraction.PrimeSpeed = 2.0;

Speeds speeds;
Extrusions extrusions;
ZOffsets zOffsets;
ConvertSpeeds(s, speeds);
ConvertExtrusions(s, extrusions);
ConvertZOffsets(s, zOffsets);
GCodeParameters g;
CreateGCodeProfile(g, s);
for (Row const& row : rows)
{
    ParametersExtrusion const& record = row.record(s);
    EXPECT_FLOAT_EQ(speeds.*row.speed, float(record.Speed)) << row.name;
    EXPECT_FLOAT_EQ(extrusions.*row.extrusion, float(record.ExtrusionFactor)) << row.name;
    EXPECT_FLOAT_EQ(g.speeds.*row.speed, float(record.Speed)) << row.name;
    EXPECT_FLOAT_EQ(g.extrusions.*row.extrusion, float(record.ExtrusionFactor)) << row.name;
    if (row.zOffset == nullptr)
        continue;
    EXPECT_FLOAT_EQ(zOffsets.*row.zOffset, float(record.ZOffset) / 10000.0f) << row.name;
    EXPECT_FLOAT_EQ(g.zOffsets.*row.zOffset, float(record.ZOffset) / 10000.0f) << row.name;
}
for (Speeds const* converted : {&speeds, &g.speeds})
{
    EXPECT_FLOAT_EQ(converted->jump, 4321.0f);
    EXPECT_FLOAT_EQ(converted->retraction, 777.0f);
    EXPECT_FLOAT_EQ(converted->retractionRestart, 888.0f);
}
}

TEST(StrategyConversions, StartPointModesAndTheOrderOfContoursAndInfill)
{
    using Relocation = struct ParametersToolpathPart::ContourStartPointRelocation;
    struct Row
    {
        enum Relocation::Mode mode;
        std::int32_t expected;                    ///< the post-processing's start-point mode
        std::int64_t layerCount, minimalDistance; ///< 77 and 99: left as they were
    };
    for (Row const row : {Row{Relocation::Metal, 3, 5, 30000}, Row{Relocation::RepeatAfter, 2, 1, 99},
                          Row{Relocation::SharpestAngle, 1, 77, 99}, Row{Relocation::Random, 6, 77, 99},
                          Row{Relocation::None, 0, 77, 99}})
    {
        TotalStrategy s = Strategy();
        s.ToolpathPart.ContourStartPointRelocation.Mode = row.mode;
        for (auto convert : {&CreateVectorSortingParametersPart, &CreateVectorSortingParametersSupport})
        {
            ParametersHatching h;
            h.VectorSorting.LayerCount = 77;
            h.VectorSorting.MinimalStartingPointDistance = 99;
            convert(h, s);
            EXPECT_EQ(std::int32_t(h.VectorSorting.ModeBorderStartingPoint), row.expected) << int(row.mode);
            EXPECT_EQ(h.VectorSorting.LayerCount, row.layerCount) << int(row.mode);
            EXPECT_EQ(h.VectorSorting.MinimalStartingPointDistance, row.minimalDistance) << int(row.mode);
        }
    }

    // Contours before infill, outermost first, unless the strategy says otherwise.
    struct OrderRow
    {
        bool innerFirst, infillFirst;
        e2DSliceVectorType front, back;
    };
    for (OrderRow const row :
         {OrderRow{false, false, e2DSliceVectorTypeGeneral, e2DSliceVectorTypeHatchingDown},
          OrderRow{true, false, e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeHatchingDown},
          OrderRow{false, true, e2DSliceVectorTypeHatchingBorder, e2DSliceVectorTypeBorderAdditional}})
    {
        TotalStrategy s = Strategy();
        s.ToolpathPart.Order.InnerContourFirst = row.innerFirst;
        s.ToolpathPart.Order.InfillFirst = row.infillFirst;
        ParametersHatching h;
        h.VectorSorting.Order.assign(3, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
        CreateVectorSortingParametersPart(h, s);
        auto const& order = h.VectorSorting.Order;
        ASSERT_EQ(order.size(), 13u) << "the earlier list is replaced";
        EXPECT_EQ(order.front().GetTypeID(), row.front) << row.innerFirst << row.infillFirst;
        EXPECT_EQ(order.back().GetTypeID(), row.back) << row.innerFirst << row.infillFirst;
        EXPECT_EQ(h.Borders.InsideOut, row.innerFirst);
    }
}
