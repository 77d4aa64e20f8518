/*
 * Holds every setting of one post-processing run as a tree of records with Parameters at its root.
 * A caller fills the tree directly or through ParametersSax and hands it to an Operator;
 * CheckParameters names the first setting that cannot run. The internal units must be in force
 * before a record is made, because a millimetre default becomes a unit count once, at
 * construction, and a later change of units does not rescale it. Equality is memberwise
 * throughout, so a field added to a record joins the comparison by itself. ThreadingParameters
 * stands outside the tree and reaches the operator separately.
 */
#pragma once
// The recipe of the slice-stack post-processing: borders, offset correction, hatching, skins,
// inside-out hatching, pattern split, 3D cores, additional volume and vector sorting. Every record is a
// plain value (deep copies); length defaults given in millimetres follow the internal units in force
// when the record is made, the others are fixed unit counts.

#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceGridSplitParameters.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace M2DSliceStackPostProcess
{
// Millimetres in the internal units in force, rounded half away from zero.
std::int64_t MmToUnits(double mm);

struct Accuracy
{
    // Doubles inside these records compare exactly, without tolerance, and a NaN makes a record
    // unequal even to its own copy.
    bool operator==(Accuracy const&) const = default;
    Accuracy();
    bool ReduceContours = false;
    // The zero is only the in-class initialiser. The default noted beside it depends on the units
    // at run time, so it is left to the constructor; the other fields with such a note work the
    // same way.
    std::int64_t ReduceTolerance = 0; // 0.01 mm
    std::int64_t OffsetAccuracy = 0;  // 0.01 mm
};

struct OffsetCorrection
{
    bool operator==(OffsetCorrection const&) const = default;
    struct AdditionalBorders
    {
        bool operator==(AdditionalBorders const&) const = default;
        bool IntermediateOffsetCorrection = false;
    };

    bool Enabled = false;
    double AngleTreshold = 60.0;
    double CorrectionFactor = 1.0;
    bool InsertIntoOffset = true;
    bool SplitOffset = true;
    bool TrimBlockedPath = false;
    std::int64_t TrimThreshold = 0;
    bool EnableBorderCorrectionOffset = false;
    std::int64_t BorderCorrectionOffset = 0;
    bool CorrectCorners = true;
    bool OneWayBlockedPaths = false;
    bool SharpCornerStartScanning = false;
    std::int64_t FirstBorderExtraOffset = 0;
    // The member has the name of its nested type and hides it, so the type must be written with
    // the struct keyword here and by users of the class. ByRegionSorting in MVectorSorting follows
    // the same pattern.
    struct AdditionalBorders AdditionalBorders;
};

struct MBorders
{
    bool operator==(MBorders const&) const = default;
    MBorders();

    // Unsigned, so NumberOfBorders - 1 would wrap at 0; GetInnermostBorderOffset therefore treats
    // counts below two apart. With 3 borders and a BorderOffset of 1000 it gives 2 x 1000 = 2000.
    std::uint64_t NumberOfBorders = 1;
    std::uint64_t BorderToPreserve = 0;
    bool DifferentOffsets = false;
    std::int64_t FirstOffset = 0;
    std::int64_t BorderOffset = 0; // 0.1 mm
    // May be shorter than the border count: with DifferentOffsets, 3 borders and the entries 800
    // and 1500, GetInnermostBorderOffset wants entry 2 and takes the last one, 1500. ParametersSax
    // appends to this list, so a record read into twice holds both sets of offsets.
    std::vector<std::int64_t> Offset;
    bool InsideOut = true;
    bool TotalFill = false;
    std::int64_t ContourOverlap = 0;
    std::int64_t ThinAreaWidth = 0;

    // ToAdditionalBordersParameters carries the fields above this one; from here on they do not
    // travel in the border maker's record.
    std::int64_t BeamCompensation = 0;
    ::M2DSliceStackPostProcess::OffsetCorrection OffsetCorrection;
    // Does not enter GetInnermostBorderOffset, which counts with NumberOfBorders.
    std::uint64_t NumberOfBordersOddLayers = 0;
    // The trimming contours come from the source given to Operator::SetExtraBorderSource, which
    // may be null.
    bool TrimSecondBorder = false;
    bool TrimSecondBorderOddLayers = false;
    bool AddFirstBorderScanPass = false;

    // The leading ten fields as the border maker's record.
    M2DSliceUtilities::AdditionalBordersParameters ToAdditionalBordersParameters() const;
    // Offset of the innermost border added to the core and skin offsets: 0 below two borders, else the
    // entry NumberOfBorders - 1 of Offset (the last entry there is when the list is shorter) with
    // DifferentOffsets, else (NumberOfBorders - 1) x BorderOffset.
    std::int64_t GetInnermostBorderOffset() const;
};

struct MStar
{
    bool operator==(MStar const&) const = default;
    bool Staggered = false;
    bool Alternated = true;
    bool Retracted = false;
    std::int64_t RetractDistance = 0;
};

struct Meanders
{
    bool operator==(Meanders const&) const = default;
    bool Enabled = false;
    float Factor = 1.0f;
    // Upper limit for GetClampedFactor: at the default of 5, a Factor of 8 gives 5 and a Factor of
    // 0.5 gives 1.
    float MaxFactor = 5.0f;
    // Factor clamped to [1, MaxFactor].
    float GetClampedFactor() const;
};

struct FillContours
{
    bool operator==(FillContours const&) const = default;
    bool Enabled = false;
    bool OffsetFromOutline = true;
    // A fixed unit count, unlike the hatch distances: at 10000 units per millimetre it is 0.2 mm,
    // and it stays 2000 under other units.
    std::int64_t BorderOffset = 2000;
    std::int64_t ContourDistance = 500;
    std::int64_t Count = 1;
    bool InsideOut = false;
};

struct SpiralHatching
{
    bool operator==(SpiralHatching const&) const = default;
    bool Enabled = false;
    bool ConnectRings = false;
    bool InsideOut = true;
    bool CorrectRings = false;
    bool StartAtClosestNeighbor = true;
    std::int32_t ThinAreaMode = 0;
    std::int64_t ThinAreaWidth = 0;
};

struct MHatching
{
    bool operator==(MHatching const&) const = default;
    MHatching();
    // Virtual because MSkinHatching derives from this record. Declaring the destructor suppresses
    // the implicit moves, so the copies are defaulted explicitly and a move of this part copies.
    virtual ~MHatching() = default;
    MHatching(MHatching const&) = default;
    MHatching& operator=(MHatching const&) = default;

    bool Enabled = true;
    bool PatternTrimAndConnect = false;
    std::int64_t OnlyHatchMultiplesOf = 1;
    std::uint64_t AngleIncrementInterval = 1;
    bool AlternateXandYLayers = false;
    bool EnabledMeanderAlternation = true;
    std::int64_t DistanceX = 0;      // 0.25 mm
    std::int64_t DistanceY = 0;      // 0.25 mm
    std::int64_t Offset = 0;
    std::int64_t FilterDistance = 0; // 0.1 mm
    double Angle = 0.0;
    double AngleIncrement = 0.0;
    bool OptimizedSorting = true;
    bool ConsiderGasFlow = false;
    double GasFlowDirection = 0.0;
    bool LimitRotation = false;
    // Degrees. Operator::_LimitAngleDirection also turns back by this amount: a direction of 200
    // outside the window becomes 80 and is tested again.
    double WindowSize = 120.0;
    bool LimitPerpendicular = false;
    bool EnabledOddLayers = true;
    bool CorrectInsufficientAreas = false;
    std::int64_t InsufficientAreaLength = 5000;
    bool RandomizeOrder = false;
    MStar Star;
    ::M2DSliceStackPostProcess::Meanders Meanders;
    ::M2DSliceStackPostProcess::FillContours FillContours;
    ::M2DSliceStackPostProcess::SpiralHatching SpiralHatching;
};

struct MInsideOut : M2DSliceUtilities::M2DSliceIncrementalOffsetParameters
{
    bool operator==(MInsideOut const&) const = default;
    bool Enabled = false;
};

struct MPattern : M2DSliceGridSplitParameters
{
    bool operator==(MPattern const&) const = default;
    bool Enabled = false;
    std::int64_t Offset = 0;
    bool MergeVectors = false;
    std::int64_t MergeLength = 10000;
    bool OptimizeJumps = false;
    bool EnableProximityFilter = false;
    double ProximityFilterFactor = 5.0;
};

struct MSkinfills
{
    bool operator==(MSkinfills const&) const = default;
    struct MSkinHatching : MHatching
    {
        // Compares the MHatching part first. Through references to MHatching the base comparison
        // is chosen instead and ignores the fields below.
        bool operator==(MSkinHatching const&) const = default;
        MSkinHatching();
        bool Overlap = true;
        std::int64_t OffsetHatchings = 0;
        bool Double = false;
        bool ConsiderGas = false;
        // The support stacks are supplied through Operator::SetSupportSources for the down-skin
        // calculation.
        bool SubtractSupports = false;
        bool SupportsInAreaCalculation = false;
        std::int64_t SupportOffset = 0;
        bool SkinBorderTotalFill = false;
    };

    struct MSingle
    {
        bool operator==(MSingle const&) const = default;
        MSingle();
        // CheckParameters applies a tighter limit than the file reader: a file may give 2000
        // layers, within MaxFileCount, but the operator accepts at most MaxSkinNumLayers.
        std::uint64_t NumLayers = 1;
        std::int64_t NumberOfPasses = 1;
        std::int64_t Tolerance = 0; // 0.25 mm
        std::int64_t Penetration = 0;
        bool SplitBorder = false;
        bool AdditionalBorders = false;
        bool FillContoursIntoSkin = false;
        bool MultiplePasses = false;
        bool SkinBorder = false;
        std::int64_t SkinBorderOffset = 0;
        bool AddFirstSkinBorderScanPass = false;
        std::int64_t NumberOfSkinBorders = 0;
        std::int64_t SkinBorderDistance = 0; // 0.07 mm
        bool AreaThresholdEnabled = false;
        std::int64_t AreaThreshold = 0;
        bool VoxeliseByPattern = false;
        bool SubtractUpSkin = false;
        // Heights are kept sorted and a repeated one is stored once.
        std::set<std::int64_t> NoSkinZPositions;
        MPattern Pattern;
        ::M2DSliceStackPostProcess::SpiralHatching SpiralHatching;
        ::M2DSliceStackPostProcess::Meanders Meanders;
        bool SeparateBorders = false;
        MBorders Borders;
        // Inherits its own SpiralHatching and Meanders, separate from the two members of those
        // names above; setting one leaves the other unchanged.
        MSkinHatching Hatching;
    };

    MSkinfills();
    bool Enabled = true;
    MSingle Down;
    MSingle Up;
};

struct MAdditionalVolume
{
    bool operator==(MAdditionalVolume const&) const = default;
    bool Enabled = false;
    bool SubtractNeighbours = true;
    std::int64_t Offset = 0;
    std::int64_t HatchDistance = 1000;
    double Angle = 0.0;
    double AngleIncrement = 0.0;
    std::int64_t NumberOfPasses = 1;
    std::int64_t ClosingDistance = 0;
    std::int64_t FilterLength = 0;
    MPattern Pattern;
};

struct MCore3d
{
    bool operator==(MCore3d const&) const = default;
    std::uint64_t NumberOfLayers = 1;
    MBorders Borders;
    MHatching Hatching;
    MPattern Pattern;
    MAdditionalVolume AdditionalVolume;
};

using MSortingOrder = std::vector<M2DSliceVectorTypeInfo>;

struct MVectorSorting
{
    bool operator==(MVectorSorting const&) const = default;
    // The fixed underlying type lets the enumeration hold any 32-bit number, so a switch over it
    // needs a path for values outside the list. The enumerators are unscoped and share the class
    // scope with those of EType, so no name may occur in both.
    enum EModeBorderStartingPoint : std::int32_t
    {
        None = 0,
        SharpestAngle = 1,
        RepeatAfter = 2,
        MetalMode = 3,
        ClockwiseMode = 4,
        CounterClockwiseMode = 5,
        Random = 6,
        RandomMinimalDistance = 7,
    };
    enum EType : std::int32_t
    {
        InsideOut = 0,
        LeftToRight = 1,
        LaserMelting = 2,
        InputBased = 3,
    };

    struct GroupingVectorBlocks
    {
        bool operator==(GroupingVectorBlocks const&) const = default;
        bool NewVectorBlockPerContour = false;
        bool SplitInPolylineBlocks = false;
        std::int64_t PolylineGapDistance = 0;
    };

    struct ByRegionSorting
    {
        bool operator==(ByRegionSorting const&) const = default;
        enum ESortRegionsType : std::int32_t
        {
            SortNone = 0,
            SortXY = 1,
            SortTSP = 2,
        };
        ByRegionSorting();
        // When set, DefaultSorter::Operate needs the layer's input slice, whose contours define
        // the regions.
        bool Enabled = false;
        bool CheckRegionPerVector = true;
        bool PreSortInRegion = false;
        ESortRegionsType SortRegionsType = SortNone;
        std::int64_t SortRegionsGridSize = 0; // 5 mm
    };

    MVectorSorting();
    GroupingVectorBlocks VectorBlockGrouping;
    EModeBorderStartingPoint ModeBorderStartingPoint = SharpestAngle;
    EType Type = InsideOut;
    std::int32_t ContourDirection = 3;
    MSortingOrder Order;
    std::int64_t LayerCount = 0;
    std::int64_t MinimalStartingPointDistance = 0;
    bool FindClosestNeighbor = false;
    struct ByRegionSorting ByRegionSorting;
};

struct VectorBlockMerging
{
    bool operator==(VectorBlockMerging const&) const = default;
    bool Enabled = false;
};

// The operator keeps this record's address rather than a copy, so it must stay alive until Operate
// returns. Members named like their type use the fully qualified type name, since the plain name
// would change its meaning inside the class.
struct Parameters
{
    bool operator==(Parameters const&) const = default;
    ::M2DSliceStackPostProcess::Accuracy Accuracy;
    MBorders Borders;
    MHatching Hatching;
    MSkinfills SkinFills;
    MInsideOut IncrementalHatching;
    MPattern Pattern;
    // DefaultSorter copies this record, and Operator::SetParameters makes a sorter only while none
    // exists; later edits here do not reach that sorter.
    MVectorSorting VectorSorting;
    ::M2DSliceStackPostProcess::VectorBlockMerging VectorBlockMerging;
    bool UseOddLayerBorders = false;
    // Position matters: entry k pairs with core source k and is hatch set k + 1 in
    // Operator::GetHatchAngle, where set 0 is the main hatching. Two entries thus give sets 0 to
    // 2.
    std::vector<MCore3d> Core3d;
};

struct ThreadingParameters
{
    bool Enabled = true;
    // The default is not above 0, so GetNumThreads gives 1 for a new record although Enabled is
    // true; several threads need an explicit count such as 8.
    std::int64_t NumThreads = -1;
    // 1 when disabled, else NumThreads when above 0, else 1.
    std::int64_t GetNumThreads() const;
};

// Largest skin layer count the operator accepts: it sizes the window of layers kept in memory.
inline constexpr std::uint64_t MaxSkinNumLayers = 1000;

// The first setting that the operator cannot run with, as a message naming the field; empty when the
// record can be run.
std::string CheckParameters(Parameters const& p);
} // namespace M2DSliceStackPostProcess
