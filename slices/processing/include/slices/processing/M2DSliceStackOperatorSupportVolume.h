#pragma once
// The support volume of a sliced part. The operator walks the part's layers from the top down: in every
// layer it finds where the layer above overhangs the current one by more than a threshold angle, adds
// these regions to a running total that widens downward by a draft angle, cuts the part out of it with a
// clearance, optionally keeps clear of vertical walls, clips to an allowed area, bridges nearby supports
// and smooths the result; afterwards it extends the lowest support layer down to the platform. The output
// stack receives closed contours of type Border with the flag IsSupport.
//
// Lengths are internal units (MInternalUnits), angles degrees.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

class M2DSliceStack;

class M2DSliceStackOperatorSupportVolume
{
public:
    // What the support is computed with. Defaults in millimetres are converted with the internal units
    // when the record is made.
    struct Parameters
    {
        Parameters();
        std::int64_t platformZ = 0;       // z down to which the lowest support layer is extended; base of the height
        std::int64_t sliceThickness = -1; // layer thickness; not positive: the distance of the first two input slices
        double draftAngle = 5.0;          // the total grows by tan(angle) x thickness per layer downward; |angle| <= 85
        double overhangAngle = 70.0;      // overhang threshold from the horizontal; clamped to [5, 85]
        double topAngle = 60.0;           // taper under an overhang for the allowed area; clamped to [5, 85]
        double wallAngle = 0.0;           // tolerance within which an outline counts as vertical; |angle| <= 85
        std::int64_t wallDistance = 0;    // clearance from vertical walls; 0: off
        std::int64_t distanceToPart = 0;  // clearance between support and part in the same layer
        std::int64_t maxAreaDistance = 0; // clearance of the allowed area inside boundingBox; 0: off
        std::int64_t xyExtension = 0;     // the overhang region grows by this before it joins the total
        std::int64_t mergeDistance = 0;   // supports closer than this are bridged; 0: off
        std::int64_t hullDistance;        // chord limit of the locally convex smoothing (1 mm); not positive: off
        std::int64_t minimumWidth = 0;    // support parts narrower than this leave each output layer
        std::int64_t partTolerance;       // the part shrinks by this (0.01 mm) before it leaves the total
        double smallAreaThreshold = 0.0;  // square internal units: smaller overhang regions are dropped
        std::int64_t smallAreaPerHeight = 0; // with the support height: radius below which supports are small
        std::int64_t bigAreaPerHeight = 0;   // likewise the radius above which supports are big
        double wideningAngle = 60.0;      // widening of small supports; clamped to [5, 85]
        double taperingAngle = 80.0;      // tapering of big supports; clamped to [topAngle, 85]
        // The region in which supports may stand when maxAreaDistance is used (z is not read); empty by
        // default (every minimum above every maximum).
        std::int64_t boundingBox[6] = {INT64_MAX, -INT64_MAX, INT64_MAX, -INT64_MAX, INT64_MAX, -INT64_MAX};
    };

    struct Debugging
    {
        bool enabled = false; // hand labelled intermediate layers to the slice debug facility ("AutoSupports")
    };

    // Support regions given from outside; where set and not empty they replace the overhang detection.
    struct InitialSupport
    {
        ISource2DSlices const* source = nullptr; // not owned
        std::uint64_t cursor = 0;                // slice index into source, kept between calls
        // The contours of the source's slice at exactly z, or null. The slice stays the source's; the
        // pointer is valid while `holder` keeps it.
        M2DSliceContourLayer const* GetSupport(std::int64_t z, boost::shared_ptr<M2DSlice const>& holder);
    };

    // Quantities derived by _PrepareAuxParameters (t: slice thickness, h: support height).
    struct AuxParameters
    {
        std::int64_t sliceThickness = 0; // t
        std::int64_t lowestZ = 0;        // z of the first slice of input and initial support together
        std::int64_t highestZ = 0;       // z of the last one
        std::int64_t lastIndex = 0;      // their number of slices minus 1
        std::int64_t draftStep = 0;      // tan(draftAngle) t
        std::int64_t topStep = 0;        // t / tan(topAngle)
        std::int64_t overhangStep = 0;   // t / tan(overhangAngle)
        std::int64_t wallTolerance = 0;  // tan(wallAngle) t; 10 when that is 0
        std::int64_t smallRadius = 0;    // sqrt(smallAreaPerHeight h / pi)
        std::int64_t bigRadius = 0;      // sqrt(bigAreaPerHeight h / pi)
        std::int64_t wideningStep = 0;   // t / tan(wideningAngle)
        std::int64_t taperingStep = 0;   // t / tan(taperingAngle)
    };

    // The working state of one top-down pass.
    struct LocalState
    {
        LocalState();
        std::int64_t z = 0;                       // z of the layer being computed
        std::int64_t lastRoughZ;                  // z of the last layer with an overhang of non-zero area
        M2DSliceContourLayer noLayer;             // stands for a missing slice
        M2DSliceContourLayer const* upper;        // the input contours above the layer
        M2DSliceContourLayer const* current;      // at the layer
        M2DSliceContourLayer const* lower;        // below it
        M2DSliceContourLayer rough;               // the overhang region of the layer
        M2DSliceContourLayer verticalWall;        // the vertical-wall clearance region of the layer
        M2DSliceContourLayer total;               // the running total support
        M2DSliceContourLayer maxSupport;          // the allowed area of the layer
        M2DSliceContourLayer topSupport;          // the taper under overhangs
        // Next layer: the three input pointers back to noLayer, rough and verticalWall emptied.
        void Shift();
    };

    M2DSliceStackOperatorSupportVolume() = default;
    // Releases nothing: the operator owns none of its inputs or outputs.
    virtual ~M2DSliceStackOperatorSupportVolume() = default;

    // Computes the support of `input` into `output`. Does nothing for an input without slices. Throws
    // std::invalid_argument when input or output is not set, or when no positive slice thickness can be
    // had (sliceThickness not positive and fewer than two input slices); the output is then untouched.
    // Failures of the slice and polygon operations pass through. Overwrites the clamped angles (and a
    // maxAreaDistance that cannot be used) in `parameters` and every field of `auxParameters`.
    void Operate();
    // 1 once clipping to the allowed area changed the number of support contours of some layer, else 0.
    std::uint32_t GetWarning() const { return warning; }

    // t by the rule of AuxParameters::sliceThickness (0 when none can be had).
    std::int64_t _GetSliceThickness() const;
    // z of the first and the last slice of the initial-support source; INT64_MAX and INT64_MIN without one.
    std::int64_t _GetInitialSupportLowerBound() const;
    std::int64_t _GetInitialSupportUpperBound() const;

    void _PrepareAuxParameters();
    void _IterateTopDown();
    void _IterateToPlatform();
    void _CalculateRoughSupportArea(LocalState& state);
    void _CalculateMaxSupportArea(LocalState& state);
    void _ExtendRoughSupportArea(LocalState& state);
    void _AddRoughToTotal(LocalState& state);
    void _ApplyVerticalWall(LocalState& state);
    void _CalculateVerticalWallArea(LocalState& state);
    void _CorrectTotal(LocalState& state);
    void _MergeSupports(LocalState& state);
    void _CalculateCurrentSupport(M2DSliceContourLayer& out, LocalState const& state);
    // Widens small supports by wideningStep and tapers big ones by taperingStep (only while no contour
    // vanishes, splits or becomes small); z labels debug output; with atRoughLayer nothing counts as big.
    void _WideningTapering(M2DSliceContourLayer& layer, std::int64_t z, bool atRoughLayer) const;

    ISource2DSlices const* input = nullptr; // the part's layers, not owned
    M2DSliceStack* output = nullptr;        // receives the support layers, not owned
    Parameters parameters;
    std::uint32_t warning = 0;
    InitialSupport initialSupport;
    AuxParameters auxParameters;
    Debugging debugging;

private:
    // Hands a labelled copy of a layer to the debug facility when debugging is on.
    void _Debug(std::int64_t z, M2DSliceContourLayer const& layer, char const* label) const;
};
