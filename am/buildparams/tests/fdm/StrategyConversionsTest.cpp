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

// The wire width of 4000 units, 0.4 mm, is the base for the percentages in the part settings; the
// tests' expected distances are worked out from it. Other values stay at their defaults.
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
    // A percentage of the wire width: 250 % of 4000 gives the pattern size of 10000 expected
    // below.
    s.ToolpathPart.Volume.LineDistance = 250.0;
    ParametersHatching h;
    CreateHatchParametersForPart(h, s);
    // Hatching and pattern exclude each other: the stripe kinds switch the pattern on and the
    // hatching off, plain infill does the reverse.
    EXPECT_FALSE(h.Hatching.Enabled);
    EXPECT_TRUE(h.Pattern.Enabled);
    EXPECT_EQ(h.Pattern.Type, M2DSliceGridSplitParameters::Stripe);
    EXPECT_EQ(h.Pattern.Size, 10000);
    // The overlap is minus one wire width, which is a gap between neighbouring fields.
    EXPECT_EQ(h.Pattern.Overlap, -4000);

    s.ToolpathPart.Volume.Type = Volume::StripeBricks;
    CreateHatchParametersForPart(h, s);
    EXPECT_EQ(h.Pattern.Type, M2DSliceGridSplitParameters::StripeBricks);

    s.ToolpathPart.Volume.Type = Volume::Infill;
    // The same target is converted into again, so the conversion has to switch off the pattern
    // that the earlier calls switched on.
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
        // The target still has hatching on from the infill case, so the first round also shows
        // that a distance of 0 switches it off.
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
    // No skin layers on either side turns the skin fills off as a whole, although the lower skin
    // has a line distance.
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
    // Half the wire width, 4000 / 2, so that the outer edge of the wire meets the contour. The
    // offset between borders is the full width.
    EXPECT_EQ(h.Borders.BeamCompensation, 2000);
    EXPECT_EQ(h.Borders.BorderOffset, 4000);
    EXPECT_TRUE(h.Borders.OffsetCorrection.Enabled);
    EXPECT_EQ(h.Borders.OffsetCorrection.BorderCorrectionOffset, 3000); // 4000 × 1.5 × 0.5
    EXPECT_TRUE(h.Borders.OffsetCorrection.InsertIntoOffset);
    EXPECT_FALSE(h.SkinFills.Enabled);
    // 50 % of the wire width, 4000 × 0.5. The skin values are written whether or not the skin
    // fills are enabled.
    EXPECT_EQ(h.SkinFills.Down.Hatching.DistanceX, 2000); // filled all the same
    EXPECT_TRUE(h.SkinFills.Down.Meanders.Enabled);
    EXPECT_EQ(h.VectorSorting.ModeBorderStartingPoint, M2DSliceStackPostProcess::MVectorSorting::MetalMode);
    EXPECT_EQ(h.VectorSorting.LayerCount, 5);
    EXPECT_TRUE(h.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour);
    EXPECT_TRUE(h.Borders.InsideOut);
    // Seven contour entries and six infill entries. With infill first, the infill takes positions
    // 0 to 5 and the contours begin at 6.
    ASSERT_EQ(h.VectorSorting.Order.size(), 13u);
    EXPECT_EQ(h.VectorSorting.Order.front().GetTypeID(), e2DSliceVectorTypeHatchingBorder);
    // Inner contours first turns the contour list round: its last entry, the additional border
    // with the up-facing flag, now leads, and the general type, normally first, closes the list.
    auto const& firstContour = h.VectorSorting.Order[6];
    EXPECT_EQ(firstContour.GetTypeID(), e2DSliceVectorTypeBorderAdditional);
    EXPECT_TRUE(firstContour.GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
    EXPECT_EQ(h.VectorSorting.Order.back().GetTypeID(), e2DSliceVectorTypeGeneral);
    EXPECT_EQ(h.Accuracy.ReduceTolerance, s.Resolution.BorderAccuracy.BorderReductionAccuracy);
}

TEST(StrategyConversions, SupportRaftBrimSkirtAndVolume)
{
    // Sets 10000 internal units to the millimetre for this test; the area threshold below depends
    // on it.
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Strategy();
    auto& support = s.SupportAndRaft.Support;
    // Unlike the part's line distances, those of support and raft are lengths in internal units:
    // 30000 is 3 mm and reaches the pattern size unscaled.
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
    // The support's roof is expressed as its upper skin, with the roof's own layer count and line
    // distance.
    EXPECT_EQ(h.SkinFills.Up.NumLayers, 3u);
    EXPECT_EQ(h.SkinFills.Up.Hatching.DistanceX, 4000);
    EXPECT_EQ(h.SkinFills.Up.Pattern.Type, M2DSliceGridSplitParameters::Rectangular);
    // The roof's pattern gets a type but stays off.
    EXPECT_FALSE(h.SkinFills.Up.Pattern.Enabled);
    // A fixed 0.01 mm at this scale, not half the wire width as for the part.
    EXPECT_EQ(h.Borders.BeamCompensation, 100);
    EXPECT_EQ(h.SkinFills.Up.Tolerance, 100);
    EXPECT_TRUE(h.SkinFills.Up.SplitBorder);

    auto& raft = s.SupportAndRaft.Raft;
    raft.Base.LineDistance = 40000;
    raft.Base.LineAngle = 45.0;
    raft.Following.LineDistance = 4000;
    raft.Following.LineAngle = -45.0;
    ParametersHatching r;
    // The last argument selects the layers: true takes the settings of the following layers, false
    // those of the base. Distances of 4000 and 40000 and opposite angles make a mix-up visible.
    CreateHatchParametersForRaft(r, s, true);
    EXPECT_EQ(r.Hatching.DistanceX, 4000);
    EXPECT_EQ(r.Pattern.Size, 4000);
    EXPECT_EQ(r.Pattern.Rotation, -45.0);
    // The raft's line distance and angle are repeated in both skins, so the values agree wherever
    // they are read.
    EXPECT_EQ(r.SkinFills.Up.Hatching.DistanceX, 4000);
    EXPECT_EQ(r.SkinFills.Down.Hatching.Angle, -45.0);
    EXPECT_EQ(r.Pattern.Overlap, -1000);
    EXPECT_EQ(r.Borders.NumberOfBorders, 0u);
    EXPECT_EQ(int(r.VectorSorting.ByRegionSorting.SortRegionsType), 2); // the tour

    ParametersHatching b, k;
    CreateHatchParametersForBrim(b, s);
    // One wire width, as for the part's borders.
    EXPECT_EQ(b.Borders.BorderOffset, 4000);
    EXPECT_EQ(b.VectorSorting.ByRegionSorting.SortRegionsGridSize, 50000);
    EXPECT_EQ(int(b.VectorSorting.ModeBorderStartingPoint), 2); // repeat after
    EXPECT_EQ(b.VectorSorting.LayerCount, 1);
    CreateHatchParametersForSkirt(k, s);
    EXPECT_EQ(k.Borders.BorderOffset, 5000);
    EXPECT_EQ(k.Borders.NumberOfBorders, 1u);

    M2DSliceStackOperatorSupportVolume::Parameters v;
    CreateSupportVolumeParameters(v, s);
    // An area scales with the square of the unit: 2 mm² × 10000 × 10000 = 2.0e8.
    EXPECT_DOUBLE_EQ(v.smallAreaThreshold, 2.0e8);
    // Angle and distance to the part are handed on unchanged, here with the strategy's default
    // values.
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
    // Temperatures become whole degrees by dropping the fraction: 215.7 gives 215 and 60.4 gives
    // 60, while -1.0 stays -1.
    nozzle.Temperature = 215.7;
    s.ProcessAndMaterial.Material.Nozzle[1].Temperature = -1.0;
    s.ProcessAndMaterial.Material.TemperatureBed = 60.4;
    // Z offsets are lengths and are converted to millimetres, 500 / 10000 = 0.05, while speeds are
    // taken over as they are.
    s.ToolpathPart.Perimeter.Extrusion.ZOffset = 500;
    s.ToolpathPart.Perimeter.Extrusion.Speed = 1234.0;
    s.General.GCode.UsePreLayerCommands = true;
    s.General.GCode.PreLayerCommandsGroup = {{4, {"M106 S255"}}};
    s.General.GCode.UseToolSwitchCommands = true;
    // The outer key 7 is the tool number and the inner key 2 sits below it; only the inner one
    // survives the conversion as a key.
    s.General.GCode.ToolSwitchCommands = {{7, {{2, {"M106 S0"}}}}};
    GCodeParameters g;
    // A start height left over in the target must be overwritten by 0.
    g.zStart = 3.0f;
    CreateGCodeProfile(g, s);
    EXPECT_FLOAT_EQ(g.nozzleSize[0], 4000.0f); // as the strategy holds it, without unit conversion
    // The wire width is converted, 4000 / 10000 = 0.4, although the nozzle diameter with the same
    // number is not.
    EXPECT_FLOAT_EQ(g.wireWidth[0], 0.4f);
    EXPECT_EQ(g.nozzleTemperature[0], 215);
    EXPECT_EQ(g.nozzleTemperature[1], -1);
    EXPECT_EQ(g.bedTemperature, 60);
    EXPECT_EQ(g.zStart, 0.0f);
    EXPECT_FLOAT_EQ(g.layerHeight, 0.2f);
    EXPECT_FLOAT_EQ(g.zOffsets.contour, 0.05f);
    EXPECT_FLOAT_EQ(g.speeds.contour, 1234.0f);
    EXPECT_EQ(g.GetPreLayer(4).size(), 1u);
    // Asserted first because at(0) in the next check throws when the key is missing.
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
    // One toolpath kind: where its settings live in the strategy and which member receives them in
    // each of the three results. Pointers to members let one loop check all the kinds.
    struct Row
    {
        char const* name;
        // Returns a reference into the strategy passed in, so the test can write the record and
        // read it again later. The lambdas state auto& as their return type because plain auto
        // would return a copy.
        std::function<ParametersExtrusion&(TotalStrategy&)> record;
        float Speeds::*speed;
        float Extrusions::*extrusion;
        float ZOffsets::*zOffset; ///< null: the kind has none
    };
    // Skins have a single extrusion record per side, so the skin and its contour name the same
    // source but different targets.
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
        // The first layers have a speed and a flow of their own but no Z offset, hence the null
        // pointer in this row.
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
    // Where two rows share a record the later one wins: the lower skin is written at k = 5 and
    // again at k = 6, ending with speed 1060, factor 56 and offset 700.
    ParametersExtrusion& record = rows[k].record(s);
    record.Speed = 1000.0 + 10.0 * double(k);
    record.ExtrusionFactor = 50.0 + double(k);
    record.ZOffset = 100 * std::int64_t(k + 1);
}
s.ProcessAndMaterial.Process.SpeedJump = 4321.0;
s.ProcessAndMaterial.Material.Nozzle[0].Retraction.Speed = 777.0;
s.ProcessAndMaterial.Material.Nozzle[0].Retraction.PrimeSpeed = 888.0;
// The second nozzle gets different rates, so a conversion that read the wrong nozzle would not
// give 777 and 888.
s.ProcessAndMaterial.Material.Nozzle[1].Retraction.Speed = 1.0;
s.ProcessAndMaterial.Material.Nozzle[1].Retraction.PrimeSpeed = 2.0;

Speeds speeds;
Extrusions extrusions;
ZOffsets zOffsets;
// The three conversions are checked on their own and again through CreateGCodeProfile, which must
// put the same values into its speeds, extrusions and Z offsets.
ConvertSpeeds(s, speeds);
ConvertExtrusions(s, extrusions);
ConvertZOffsets(s, zOffsets);
GCodeParameters g;
CreateGCodeProfile(g, s);
for (Row const& row : rows)
{
    // Expected values are read back from the record rather than computed from k, which keeps the
    // rows with a shared record right.
    ParametersExtrusion const& record = row.record(s);
    EXPECT_FLOAT_EQ(speeds.*row.speed, float(record.Speed)) << row.name;
    EXPECT_FLOAT_EQ(extrusions.*row.extrusion, float(record.ExtrusionFactor)) << row.name;
    EXPECT_FLOAT_EQ(g.speeds.*row.speed, float(record.Speed)) << row.name;
    EXPECT_FLOAT_EQ(g.extrusions.*row.extrusion, float(record.ExtrusionFactor)) << row.name;
    // A null pointer to member must not be applied, so the row without a Z offset stops here,
    // after its speed and flow were checked.
    if (row.zOffset == nullptr)
        continue;
    // Internal units to millimetres: the first row's 100 must arrive as 0.01.
    EXPECT_FLOAT_EQ(zOffsets.*row.zOffset, float(record.ZOffset) / 10000.0f) << row.name;
    EXPECT_FLOAT_EQ(g.zOffsets.*row.zOffset, float(record.ZOffset) / 10000.0f) << row.name;
}
// Jump and retraction rates belong to no toolpath kind and are checked apart, in both the direct
// result and the G-code settings.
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
        // The word enum is needed because the struct also has a data member called Mode, which
        // hides the type of that name.
        enum Relocation::Mode mode;
        std::int32_t expected;                    ///< the post-processing's start-point mode
        std::int64_t layerCount, minimalDistance; ///< 77 and 99: left as they were
    };
    // Metal sets both the layer count and the minimal distance, RepeatAfter only the layer count,
    // and the remaining modes neither.
    for (Row const row : {Row{Relocation::Metal, 3, 5, 30000}, Row{Relocation::RepeatAfter, 2, 1, 99},
                          Row{Relocation::SharpestAngle, 1, 77, 99}, Row{Relocation::Random, 6, 77, 99},
                          Row{Relocation::None, 0, 77, 99}})
    {
        TotalStrategy s = Strategy();
        s.ToolpathPart.ContourStartPointRelocation.Mode = row.mode;
        // Part and support have separate functions with the same signature; both must treat the
        // start point alike.
        for (auto convert : {&CreateVectorSortingParametersPart, &CreateVectorSortingParametersSupport})
        {
            ParametersHatching h;
            // Marker values placed before the call: finding 77 or 99 afterwards shows that the
            // mode did not write the field.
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
        // The types expected at the two ends of the order. They are enough to tell which list
        // comes first and whether the contours are reversed.
        e2DSliceVectorType front, back;
    };
    // Only the contour list is turned round. With infill first and the contours in normal order,
    // the infill's border type leads and the last additional border ends the list. The case with
    // both switches on is in PartBordersSkinsAndOrder.
    for (OrderRow const row :
         {OrderRow{false, false, e2DSliceVectorTypeGeneral, e2DSliceVectorTypeHatchingDown},
          OrderRow{true, false, e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeHatchingDown},
          OrderRow{false, true, e2DSliceVectorTypeHatchingBorder, e2DSliceVectorTypeBorderAdditional}})
    {
        TotalStrategy s = Strategy();
        s.ToolpathPart.Order.InnerContourFirst = row.innerFirst;
        s.ToolpathPart.Order.InfillFirst = row.infillFirst;
        ParametersHatching h;
        // Three entries from before: appending to them would give 16 instead of 13.
        h.VectorSorting.Order.assign(3, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
        CreateVectorSortingParametersPart(h, s);
        auto const& order = h.VectorSorting.Order;
        ASSERT_EQ(order.size(), 13u) << "the earlier list is replaced";
        EXPECT_EQ(order.front().GetTypeID(), row.front) << row.innerFirst << row.infillFirst;
        EXPECT_EQ(order.back().GetTypeID(), row.back) << row.innerFirst << row.infillFirst;
        EXPECT_EQ(h.Borders.InsideOut, row.innerFirst);
    }
}

namespace
{

using Sorting = M2DSliceStackPostProcess::MVectorSorting;

// Post-processing parameters whose every field that a conversion sets holds another value first.
ParametersHatching Dirty()
{
    // Numbers are set to 7 and meander factors to 9, which no test expects back, so a field that a
    // conversion leaves out is noticed. The tests call this anew for each conversion, so that no
    // result leans on an earlier one.
    ParametersHatching h;
    h.Accuracy.ReduceContours = false;
    h.Accuracy.ReduceTolerance = 7;
    h.Accuracy.OffsetAccuracy = 7;
    h.Borders.NumberOfBorders = 7;
    h.Borders.InsideOut = true;
    h.Borders.ContourOverlap = 7;
    // Both switches must be cleared by the part conversion when thin walls are enabled; without
    // thin walls they are not checked.
    h.Borders.OffsetCorrection.EnableBorderCorrectionOffset = true;
    h.Borders.OffsetCorrection.SplitOffset = true;
    // Patterned parts, support, raft, brim and skirt all have to switch this off again.
    h.Hatching.Enabled = true;
    h.Hatching.Offset = 7;
    h.Hatching.Angle = 7.0;
    h.Hatching.AngleIncrement = 7.0;
    h.Hatching.DistanceY = 7;
    h.Hatching.FilterDistance = 7;
    h.Hatching.OptimizedSorting = false;
    h.Hatching.FillContours.Enabled = true;
    h.Hatching.Meanders.Enabled = false;
    h.Hatching.Meanders.Factor = 9.0f;
    h.SkinFills.Enabled = true;
    // Both skins get the same wrong values through a pointer, so the upper and lower side are
    // tested equally.
    for (auto* skin : {&h.SkinFills.Down, &h.SkinFills.Up})
    {
        skin->NumLayers = 7;
        skin->Tolerance = 7;
        skin->Penetration = 7;
        skin->AdditionalBorders = false;
        skin->Hatching.Double = true;
        skin->Hatching.Overlap = true;
        skin->Hatching.Offset = 7;
        skin->Hatching.OffsetHatchings = 7;
        skin->Hatching.Angle = 7.0;
        skin->Hatching.AngleIncrement = 7.0;
        skin->Hatching.OptimizedSorting = false;
        skin->Meanders.Enabled = false;
        skin->Meanders.Factor = 9.0f;
        skin->Pattern.Size = 7;
        skin->Pattern.Overlap = 7;
        skin->Pattern.ShiftFactor = 7;
        skin->Pattern.Rotation = 7.0;
        skin->Pattern.RotationIncrement = 7.0;
    }
    // Brim and skirt consist of borders only and have to switch the pattern off.
    h.Pattern.Enabled = true;
    h.Pattern.Offset = 7;
    h.Pattern.IntergridThickness = 7;
    h.Pattern.ShiftFactor = 7;
    h.Pattern.Rotation = 7.0;
    h.Pattern.RotationIncrement = 7.0;
    h.IncrementalHatching.Enabled = true;
    h.VectorSorting.Type = Sorting::InsideOut;
    h.VectorSorting.FindClosestNeighbor = false;
    // Off here because most conversions must turn it on. The raft's base must turn it off, so that
    // test sets it to true first.
    h.VectorSorting.ByRegionSorting.Enabled = false;
    h.VectorSorting.ByRegionSorting.CheckRegionPerVector = true;
    h.VectorSorting.ByRegionSorting.PreSortInRegion = false;
    return h;
}

// A strategy with a value of its own in the fields that the conversions read, so that two swapped
// fields give a wrong result. It keeps the wire width of 4000 from Strategy.
TotalStrategy Full()
{
    TotalStrategy s = Strategy();
    auto& a = s.Resolution.BorderAccuracy;
    a.BorderReductionEnabled = true;
    a.BorderReductionAccuracy = 30;
    a.OffsetAccuracy = 40;
    auto& tp = s.ToolpathPart;
    tp.ContourOverlap.Value = 55;
    tp.VectorFilter.Treshold = 66;
    tp.Volume.Angle = 45.0;
    tp.Volume.AngleIncrement = 90.0;
    // Also a percentage of the wire width: 25 % of 4000 is 1000.
    tp.Volume.Offset = 25.0;
    tp.Volume.LineDistance = 250.0;
    tp.Down.NumLayers = 2;
    // Lower and upper skin differ in layers, distance, angles and offset, so taking one for the
    // other cannot pass.
    tp.Down.LineDistance = 100.0;
    tp.Down.Angle = 10.0;
    tp.Down.AngleIncrement = 20.0;
    tp.Down.Offset = 50.0;
    tp.Up.NumLayers = 3;
    tp.Up.LineDistance = 150.0;
    tp.Up.Angle = 30.0;
    tp.Up.AngleIncrement = 40.0;
    tp.Up.Offset = 75.0;
    auto& support = s.SupportAndRaft.Support;
    // The line distances here are in internal units, but the support's Offset below is a
    // percentage: 50 % of 4000 is 2000.
    support.LineDistance = 30000;
    support.LineAngle = 30.0;
    support.Offset = 50.0;
    support.AddBorder = false;
    support.Roof.Enabled = true;
    support.Roof.NumLayers = 3;
    support.Roof.LineDistance = 4000;
    return s;
}

// Expects the accuracy numbers that Full sets, so it fits only results converted from such a
// strategy.
void ExpectBorderAccuracy(ParametersHatching const& h)
{
    EXPECT_TRUE(h.Accuracy.ReduceContours);
    EXPECT_EQ(h.Accuracy.ReduceTolerance, 30);
    EXPECT_EQ(h.Accuracy.OffsetAccuracy, 40);
}

// The sorting that part, support and brim share. Dirty sets the opposite of each value checked
// here. The raft's base does not fit, as it sorts without regions.
void ExpectRegionSorting(ParametersHatching const& h)
{
    auto const& v = h.VectorSorting;
    EXPECT_EQ(v.Type, Sorting::InputBased);
    EXPECT_TRUE(v.FindClosestNeighbor);
    EXPECT_TRUE(v.ByRegionSorting.Enabled);
    EXPECT_FALSE(v.ByRegionSorting.CheckRegionPerVector);
    EXPECT_TRUE(v.ByRegionSorting.PreSortInRegion);
    EXPECT_FALSE(h.IncrementalHatching.Enabled);
}

} // namespace

// Every field the part conversion names is written, over whatever the target held before.
TEST(StrategyConversions, PartWritesEveryNamedField)
{
    TotalStrategy s = Full();
    s.ToolpathPart.Volume.Type = Volume::StripeHexagons;
    ParametersHatching h = Dirty();
    CreateHatchParametersForPart(h, s);
    EXPECT_EQ(h.Borders.ContourOverlap, 55);
    EXPECT_FALSE(h.Borders.OffsetCorrection.Enabled); // no thin walls: left as it was
    // The hatching values are written although a striped infill leaves the hatching itself off.
    EXPECT_EQ(h.Hatching.DistanceX, 10000);
    EXPECT_EQ(h.Hatching.DistanceY, -1);
    EXPECT_EQ(h.Hatching.Angle, 45.0);
    EXPECT_EQ(h.Hatching.AngleIncrement, 90.0);
    EXPECT_EQ(h.Hatching.Offset, 1000);
    // The filter threshold is a length and passes unchanged, unlike the offset above it.
    EXPECT_EQ(h.Hatching.FilterDistance, 66);
    EXPECT_TRUE(h.Hatching.Meanders.Enabled);
    EXPECT_FLOAT_EQ(h.Hatching.Meanders.Factor, 3.0f);
    EXPECT_FALSE(h.Hatching.Enabled);
    EXPECT_TRUE(h.Pattern.Enabled);
    EXPECT_EQ(h.Pattern.Type, M2DSliceGridSplitParameters::StripeHexagons);
    EXPECT_EQ(h.Pattern.IntergridThickness, 0);
    EXPECT_EQ(h.Pattern.ShiftFactor, 1u);
    // The pattern turns with the infill: it takes the same angle and the same increment per layer
    // as the hatching.
    EXPECT_EQ(h.Pattern.Rotation, 45.0);
    EXPECT_EQ(h.Pattern.RotationIncrement, 90.0);
    EXPECT_TRUE(h.SkinFills.Enabled);
    struct SkinRow
    {
        char const* name;
        // A reference into h, so the row shows the converted values without copying them and must
        // not outlive h.
        M2DSliceStackPostProcess::MSkinfills::MSingle const& skin;
        std::uint64_t layers;
        std::int64_t distance, offset;
        double angle, increment;
    };
    // Percentages of 4000: below, 100 % gives 4000 and 50 % gives 2000; above, 150 % gives 6000
    // and 75 % gives 3000.
    for (SkinRow const& row : {SkinRow{"down", h.SkinFills.Down, 2, 4000, 2000, 10.0, 20.0},
                               SkinRow{"up", h.SkinFills.Up, 3, 6000, 3000, 30.0, 40.0}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.skin.NumLayers, row.layers);
        EXPECT_EQ(row.skin.Hatching.DistanceX, row.distance);
        EXPECT_EQ(row.skin.Hatching.Angle, row.angle);
        EXPECT_EQ(row.skin.Hatching.AngleIncrement, row.increment);
        EXPECT_EQ(row.skin.Hatching.Offset, row.offset);
        // The one skin offset of the strategy feeds four targets: the hatching offset, the
        // tolerance, the penetration and the offset of the hatchings.
        EXPECT_EQ(row.skin.Tolerance, row.offset);
        EXPECT_EQ(row.skin.Penetration, row.offset);
        EXPECT_EQ(row.skin.Hatching.OffsetHatchings, row.offset);
        EXPECT_FALSE(row.skin.Hatching.Double);
        EXPECT_FALSE(row.skin.Hatching.Overlap);
        EXPECT_TRUE(row.skin.Hatching.OptimizedSorting);
        EXPECT_TRUE(row.skin.AdditionalBorders);
        EXPECT_TRUE(row.skin.Meanders.Enabled);
        EXPECT_FLOAT_EQ(row.skin.Meanders.Factor, 3.0f);
    }
    ExpectBorderAccuracy(h);
    ExpectRegionSorting(h);

    // Thin walls switch the border correction offset off and keep the offset whole.
    s.ToolpathPart.Perimeter.ThinWall.Enabled = true;
    // A second dirty target, since the two switches checked next must go from true to false.
    ParametersHatching thin = Dirty();
    CreateHatchParametersForPart(thin, s);
    EXPECT_FALSE(thin.Borders.OffsetCorrection.EnableBorderCorrectionOffset);
    EXPECT_FALSE(thin.Borders.OffsetCorrection.SplitOffset);

    // Skins on one side only still switch the skin fills on.
    s.ToolpathPart.Up.NumLayers = 0;
    ParametersHatching down = Dirty();
    // Dirty leaves the skin fills on, which would hide a conversion that never sets the switch.
    down.SkinFills.Enabled = false;
    CreateHatchParametersForPart(down, s);
    EXPECT_TRUE(down.SkinFills.Enabled);
}

TEST(StrategyConversions, SupportWritesEveryNamedField)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Full();
    ParametersHatching h = Dirty();
    CreateHatchParametersForSupport(h, s);
    EXPECT_FALSE(h.Hatching.Enabled);
    // The support's offset goes to its pattern and skins; the hatching, which is off, gets 0.
    EXPECT_EQ(h.Hatching.Offset, 0);
    EXPECT_EQ(h.Hatching.Angle, 30.0);
    // AddBorder is false in Full, so the 7 borders of the target must drop to none; the second
    // conversion below asks for a border and gets one.
    EXPECT_EQ(h.Borders.NumberOfBorders, 0u);
    EXPECT_FALSE(h.Hatching.FillContours.Enabled);
    EXPECT_EQ(h.Pattern.Offset, 2000);
    EXPECT_EQ(h.Pattern.IntergridThickness, 0);
    EXPECT_EQ(h.Pattern.ShiftFactor, 1u);
    EXPECT_EQ(h.Pattern.Rotation, 30.0);
    EXPECT_EQ(h.Pattern.RotationIncrement, 0.0);
    EXPECT_TRUE(h.SkinFills.Enabled);
    auto const& down = h.SkinFills.Down;
    auto const& up = h.SkinFills.Up;
    // Support has a roof but no floor: the lower skin gets no layers, yet its offset and meanders
    // are filled in.
    EXPECT_EQ(down.NumLayers, 0u);
    EXPECT_EQ(down.Hatching.Offset, 2000);
    EXPECT_EQ(up.Hatching.Offset, 2000);
    EXPECT_TRUE(down.Meanders.Enabled);
    EXPECT_FLOAT_EQ(down.Meanders.Factor, 3.0f);
    EXPECT_TRUE(up.Meanders.Enabled);
    EXPECT_FLOAT_EQ(up.Meanders.Factor, 3.0f);
    EXPECT_EQ(up.Hatching.Angle, 30.0);
    EXPECT_TRUE(up.Hatching.OptimizedSorting);
    EXPECT_FALSE(up.Hatching.Overlap);
    EXPECT_EQ(up.Pattern.Offset, 2000); // a copy of the support pattern
    EXPECT_EQ(up.Pattern.Size, 30000);
    // The copy differs from its source here: the support's own pattern has an overlap of -10000,
    // the roof's has 0.
    EXPECT_EQ(up.Pattern.Overlap, 0);
    EXPECT_EQ(up.Pattern.ShiftFactor, 1u);
    EXPECT_EQ(up.Pattern.Rotation, 30.0);
    EXPECT_EQ(up.Pattern.RotationIncrement, 0.0);
    ExpectBorderAccuracy(h);
    ExpectRegionSorting(h);

    s.SupportAndRaft.Support.AddBorder = true;
    s.SupportAndRaft.Support.Roof.Enabled = false;
    // With the roof disabled the skin fills must be switched off, and Dirty has them on.
    ParametersHatching plain = Dirty();
    CreateHatchParametersForSupport(plain, s);
    EXPECT_EQ(plain.Borders.NumberOfBorders, 1u);
    EXPECT_FALSE(plain.SkinFills.Enabled);
}

TEST(StrategyConversions, RaftBrimAndSkirtWriteEveryNamedField)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Full();
    // Only the base is given values; the call below passes false and must read these instead of
    // the following layers.
    s.SupportAndRaft.Raft.Base.LineDistance = 40000;
    s.SupportAndRaft.Raft.Base.LineAngle = 45.0;
    ParametersHatching r = Dirty();
    // Dirty has this off, which is also the result expected of the base, so it is turned on to
    // make the change visible.
    r.VectorSorting.ByRegionSorting.Enabled = true;
    CreateHatchParametersForRaft(r, s, false);
    EXPECT_EQ(r.Hatching.DistanceX, 40000);
    EXPECT_EQ(r.Hatching.Offset, 0);
    EXPECT_EQ(r.Hatching.DistanceY, -1);
    EXPECT_TRUE(r.Hatching.Meanders.Enabled);
    // The raft's meanders use a factor of 5, against 3 for part and support.
    EXPECT_FLOAT_EQ(r.Hatching.Meanders.Factor, 5.0f);
    EXPECT_TRUE(r.Hatching.OptimizedSorting);
    EXPECT_FALSE(r.Hatching.Enabled);
    EXPECT_FALSE(r.Hatching.FillContours.Enabled);
    EXPECT_FALSE(r.SkinFills.Enabled);
    // The skin fills are off, but distance, angle and meanders are still written to both skins.
    for (auto const* skin : {&r.SkinFills.Down, &r.SkinFills.Up})
    {
        EXPECT_EQ(skin->Hatching.DistanceX, 40000);
        EXPECT_EQ(skin->Hatching.Angle, 45.0);
        EXPECT_TRUE(skin->Meanders.Enabled);
        EXPECT_FLOAT_EQ(skin->Meanders.Factor, 5.0f);
    }
    // Full gives the raft no offset: these 2000 are the support's 50 % of the 4000 wire width.
    EXPECT_EQ(r.Pattern.Offset, 2000); // the support's offset
    EXPECT_EQ(r.Pattern.Rotation, 45.0);
    EXPECT_FALSE(r.VectorSorting.ByRegionSorting.Enabled);
    EXPECT_FALSE(r.VectorSorting.ByRegionSorting.CheckRegionPerVector);
    EXPECT_TRUE(r.VectorSorting.FindClosestNeighbor);
    ExpectBorderAccuracy(r);

    ParametersHatching b = Dirty();
    CreateHatchParametersForBrim(b, s);
    EXPECT_FALSE(b.Hatching.Enabled);
    EXPECT_FALSE(b.SkinFills.Enabled);
    EXPECT_FALSE(b.Pattern.Enabled);
    EXPECT_FALSE(b.Borders.InsideOut);
    EXPECT_FALSE(b.Hatching.FillContours.Enabled);
    // A single border replaces the 7 held before; the brim is made of borders alone, with
    // hatching, skins and pattern switched off.
    EXPECT_EQ(b.Borders.NumberOfBorders, 1u);
    ExpectBorderAccuracy(b);
    ExpectRegionSorting(b);

    ParametersHatching k = Dirty();
    CreateHatchParametersForSkirt(k, s);
    EXPECT_FALSE(k.Hatching.Enabled);
    EXPECT_FALSE(k.SkinFills.Enabled);
    EXPECT_FALSE(k.Pattern.Enabled);
    EXPECT_FALSE(k.Hatching.FillContours.Enabled);
    ExpectBorderAccuracy(k);
}

// The printing order in full: the contour list and the infill list with their facing flags.
TEST(StrategyConversions, TheOrderListsEveryTypeWithItsFlags)
{
    struct Entry
    {
        e2DSliceVectorType type;
        bool up, down;
    };
    // Seven contour entries, then six for the infill. The additional border occurs three times and
    // is told apart only by its flags, and the plain up and down hatchings carry no flag although
    // their border types do.
    std::vector<Entry> const expected = {{e2DSliceVectorTypeGeneral, false, false},
                                         {e2DSliceVectorTypeBorder, false, false},
                                         {e2DSliceVectorTypeBorderUp, true, false},
                                         {e2DSliceVectorTypeBorderDown, false, true},
                                         {e2DSliceVectorTypeBorderAdditional, false, false},
                                         {e2DSliceVectorTypeBorderAdditional, false, true},
                                         {e2DSliceVectorTypeBorderAdditional, true, false},
                                         {e2DSliceVectorTypeHatchingBorder, false, false},
                                         {e2DSliceVectorTypeHatchingUpBorder, true, false},
                                         {e2DSliceVectorTypeHatchingDownBorder, false, true},
                                         {e2DSliceVectorTypeHatching, false, false},
                                         {e2DSliceVectorTypeHatchingUp, false, false},
                                         {e2DSliceVectorTypeHatchingDown, false, false}};
    // The order switches stay at their defaults, which means contours before infill and the
    // outermost contour first.
    TotalStrategy s = Strategy();
    ParametersHatching h;
    CreateVectorSortingParametersPart(h, s);
    auto const& order = h.VectorSorting.Order;
    // Checked before the loop, which indexes the order by the length of the expected list.
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(order[i].GetTypeID(), expected[i].type) << i;
        EXPECT_EQ(order[i].GetFlag(e2DSliceVectorTypeFlagIsUpFacing), expected[i].up) << i;
        EXPECT_EQ(order[i].GetFlag(e2DSliceVectorTypeFlagIsDownFacing), expected[i].down) << i;
    }
}

// The support volume's values, and the G-code settings of the first layers, the nozzles, the custom
// codes, the process, the raft and the layer time.
TEST(StrategyConversions, SupportVolumeAndEveryGCodeValue)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    TotalStrategy s = Strategy();
    auto& support = s.SupportAndRaft.Support;
    support.DraftAngle = 12.0;
    support.XYExtension = 3456;
    M2DSliceStackOperatorSupportVolume::Parameters v;
    CreateSupportVolumeParameters(v, s);
    // The draft angle stays in the strategy's unit and the extension in internal units; neither is
    // scaled.
    EXPECT_EQ(v.draftAngle, 12.0);
    EXPECT_EQ(v.xyExtension, 3456);

    auto& process = s.ProcessAndMaterial.Process;
    process.FirstLayers.NumLayers = 2;
    process.FirstLayers.Percentage = 150.0;
    process.WaitForBedTemperature = true;
    process.WaitForNozzleTemperature = true;
    process.LayerPrintingTime.MinimalLayerPrintingTime = 0.5;
    process.LayerPrintingTime.MinimalSpeed = 600.0;
    process.LayerPrintingTime.MinimalLayerPrintingTimeWait = true;
    // The values of nozzle n are multiples of n + 1, so an exchanged nozzle gives a wrong result.
    // For n = 1 the hop threshold is 2000 units, expected as 0.2 mm, and the hop speed is 200,
    // expected unchanged.
    for (std::size_t n = 0; n < 3; ++n)
    {
        auto& nozzle = s.ProcessAndMaterial.Material.Nozzle[n];
        float const k = float(n + 1);
        nozzle.DiameterFilament = 1.5 * k;
        nozzle.Hopping.Enabled = true;
        nozzle.Hopping.Treshold = 1000 * std::int64_t(n + 1);
        nozzle.Hopping.Value = 2000 * std::int64_t(n + 1);
        nozzle.Hopping.Speed = 100.0 * k;
        nozzle.Retraction.Enabled = true;
        nozzle.Retraction.Treshold = 3000 * std::int64_t(n + 1);
        nozzle.Retraction.Value = 4000 * std::int64_t(n + 1);
        nozzle.Retraction.PrimeValue = 5000 * std::int64_t(n + 1);
        nozzle.Retraction.Speed = 200.0 * k;
        nozzle.Retraction.PrimeSpeed = 300.0 * k;
    }
    auto& code = s.General.GCode;
    code.UseCustomToolSwitchFrom = {true, false, true};
    code.UseCustomToolSwitchTo = {false, true, false};
    // Placed at a position whose switch is false, as is the "to" command below: the lines are
    // converted whether or not they are in use, and the switches are carried over separately.
    code.CustomToolSwitchFrom[1] = {"M117 from 2"};
    code.CustomToolSwitchTo[2] = {"M117 to 3"};
    code.CustomHeader = {"G28"};
    // Two footer lines against one header line, so that the counts reveal an exchange of start and
    // end code.
    code.CustomFooter = {"M84", "M107"};
    code.UseCustomHeader = true;
    code.UseCustomFooter = true;
    // The commands are given but their use is not switched on, in contrast to the GCodeProfile
    // test, so neither list may reach the G-code settings.
    code.PreLayerCommandsGroup = {{4, {"M106 S255"}}};
    code.ToolSwitchCommands = {{7, {{2, {"M106 S0"}}}}};
    auto& raft = s.SupportAndRaft.Raft;
    raft.Enabled = true;
    raft.Base.Thickness = 3000;
    raft.Following.Thickness = 2500;
    raft.ExtraToPart = 20000;
    // The fraction is dropped, not rounded: 199.9 must become 199.
    raft.FinalRaftLayerTemperature = 199.9;
    s.SupportAndRaft.Brim.Enabled = true;
    s.SupportAndRaft.Skirt.Enabled = true;

    GCodeParameters g;
    // Both waits are cleared in the target first, so finding them true afterwards shows that they
    // were written.
    g.waitForBedTemperature = false;
    g.waitForNozzleTemperature = false;
    CreateGCodeProfile(g, s);
    EXPECT_TRUE(g.firstLayersEnabled);
    EXPECT_EQ(g.firstLayersCount, 2u);
    EXPECT_FLOAT_EQ(g.firstLayersPercentage, 150.0f);
    for (std::size_t n = 0; n < 3; ++n)
    {
        SCOPED_TRACE(n);
        float const k = float(n + 1);
        EXPECT_FLOAT_EQ(g.filamentWidth[n], 1.5f * k);
        EXPECT_TRUE(g.hopEnabled[n]);
        // Thresholds, heights and lengths are converted to millimetres, 1000 / 10000 = 0.1, while
        // the speeds and the filament diameter keep their numbers.
        EXPECT_FLOAT_EQ(g.hopThreshold[n], 0.1f * k);
        EXPECT_FLOAT_EQ(g.hopHeight[n], 0.2f * k);
        EXPECT_FLOAT_EQ(g.hopSpeed[n], 100.0f * k);
        EXPECT_TRUE(g.retractionEnabled[n]);
        EXPECT_FLOAT_EQ(g.retractionThreshold[n], 0.3f * k);
        EXPECT_FLOAT_EQ(g.retractionLength[n], 0.4f * k);
        EXPECT_FLOAT_EQ(g.retractionRestartLength[n], 0.5f * k);
        EXPECT_FLOAT_EQ(g.retractionSpeed[n], 200.0f * k);
        EXPECT_FLOAT_EQ(g.retractionRestartSpeed[n], 300.0f * k);
    }
    EXPECT_EQ(g.useCustomToolSwitchFrom, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(g.useCustomToolSwitchTo, (std::array<bool, 3>{false, true, false}));
    // The size is asserted before the first line is read, as indexing an empty list would be
    // undefined.
    ASSERT_EQ(g.customToolSwitchFromLines[1].size(), 1u);
    EXPECT_EQ(g.customToolSwitchFromLines[1][0].text, "M117 from 2");
    ASSERT_EQ(g.customToolSwitchToLines[2].size(), 1u);
    EXPECT_EQ(g.customToolSwitchToLines[2][0].text, "M117 to 3");
    EXPECT_EQ(g.customStartLines.size(), 1u);
    EXPECT_EQ(g.customEndLines.size(), 2u);
    EXPECT_TRUE(g.useCustomStartCode);
    EXPECT_TRUE(g.useCustomEndCode);
    EXPECT_TRUE(g.GetPreLayer(4).empty()); // the switches are off
    EXPECT_EQ(g.toolSwitchLines.count(0), 0u);
    EXPECT_TRUE(g.waitForBedTemperature);
    EXPECT_TRUE(g.waitForNozzleTemperature);
    EXPECT_TRUE(g.raftEnabled);
    // Raft lengths follow the same scale: 3000 units give 0.3, 2500 give 0.25 and the extra
    // distance of 20000 gives 2.0.
    EXPECT_FLOAT_EQ(g.raftHeight, 0.3f);
    EXPECT_FLOAT_EQ(g.raftFollowingHeight, 0.25f);
    EXPECT_FLOAT_EQ(g.raftPartExtraDistance, 2.0f);
    EXPECT_EQ(g.finalRaftLayerTemperature, 199);
    EXPECT_TRUE(g.brimEnabled);
    EXPECT_TRUE(g.skirtEnabled);
    // The minimal layer time and speed are handed on as numbers, without a change of unit.
    EXPECT_DOUBLE_EQ(g.layerPrintingTime.minimalLayerPrintingTime, 0.5);
    EXPECT_DOUBLE_EQ(g.layerPrintingTime.minimalSpeed, 600.0);
    EXPECT_TRUE(g.layerPrintingTime.minimalLayerPrintingTimeWait);
}
