#pragma once
// Repairs an inward offset of a border: the areas the offset lost (thin walls, slivers, sharp corners)
// get blocked paths along their medial axes and into the corners, inserted into the offset border.

#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceOperatorIslandEvaluate.h"
#include "slices/processing/M2DSliceSplitAndMerge.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

class M2DSliceOperatorOffsetCorrector
{
public:
    struct Debugging
    {
        bool enabled = true;
        std::int64_t scene = -1;   // -1: no scene
        std::int64_t project = -1; // negative: numbered automatically
    };

    struct Parameters
    {
        double angleThreshold = 60.0; // degrees
        bool computeResultingBorder = false;
        bool unused = false;
        bool insertIntoOffset = true;
        std::int64_t offsetDistance = 0;
        double correctionFactor = 1.0;
        bool splitOffset = false;
        bool trimBlockedPath = false;
        std::int64_t trimThreshold = 0;
        bool correctSharpCorners = true;
        bool oneWayBlockedPaths = false;
        std::int64_t additionalOffset = 0;
    };

    struct AuxParameters
    {
        std::int64_t extensionReach = 0;
    };

    using ClosestPoint = M2DSliceOperatorIslandEvaluate::ClosestPoint;

    M2DSliceOperatorOffsetCorrector();
    virtual ~M2DSliceOperatorOffsetCorrector();
    M2DSliceOperatorOffsetCorrector(M2DSliceOperatorOffsetCorrector const&) = delete;
    M2DSliceOperatorOffsetCorrector& operator=(M2DSliceOperatorOffsetCorrector const&) = delete;

    Debugging& GetDebugging() { return m_debugging; }
    void SetBorderOriginal(M2DSliceContourLayer const& border) { m_original = &border; }
    void SetBorderOffset(M2DSliceContourLayer& border) { m_offset = &border; }
    void SetParameters(Parameters const& p) { m_parameters = p; }
    Parameters const& GetParameters() const { return m_parameters; }
    void SetMedialAxisCalculator(boost::shared_ptr<M2DSliceMedialAxis::ICalculator> c) { m_calculator = std::move(c); }
    void SetMedialAxisCalculatorFactory(boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> f)
    {
        m_factory = std::move(f);
    }
    // The class-wide default factory (locked: correctors on other threads may read it meanwhile).
    static void SetDefaultMedialAxisCalculatorFactory(boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> f);

    // False, with nothing changed, when no calculator can be had; else true.
    bool Operate();

    M2DSliceContourLayer* GetBorderOffset() const { return m_current; }
    M2DSliceContourLayer const* GetBorderResulting() const { return m_resulting.get(); }
    M2DSliceContourLayer const* GetBlockedPaths() const { return m_blocked.get(); }
    M2DSliceOperatorIslandEvaluate::IsLands const& GetIslands() const { return m_islands; }
    AuxParameters const& GetAuxParameters() const { return m_aux; }

    // Types every contour of the layer Border and appends copies to the current offset border.
    void _AddContour(M2DSliceContourLayer const& layer);
    // The vertex of the layer nearest to the point (the first of equal ones); false without points.
    static bool _FindClosestPointOnOffset(M2DSliceContourLayer const& layer, M2DSliceContourPoint const& point,
                                          ClosestPoint& closest);

private:
    void _CorrectCorner(M2DSliceOperatorIslandEvaluate::IsLand const& island, std::int64_t d);
    void _MedialAxis(std::int64_t d);
    void _ExtendMedialAxis(M2DSliceContourLayer& axes) const;
    void _InsertBlockedPaths(std::int64_t e);
    void _ThickenBlockedPaths(std::int64_t e);
    void _Debug(M2DSliceContourLayer const& layer, char const* label) const;

    Debugging m_debugging;
    Parameters m_parameters;
    AuxParameters m_aux;
    M2DSliceContourLayer const* m_original = nullptr;
    M2DSliceContourLayer* m_offset = nullptr;
    M2DSliceContourLayer* m_current = nullptr;
    std::unique_ptr<M2DSliceContourLayer> m_ownedOffset;
    std::unique_ptr<M2DSliceContourLayer> m_enlarged;
    std::unique_ptr<M2DSliceContourLayer> m_resulting;
    std::unique_ptr<M2DSliceContourLayer> m_blocked;
    M2DSliceOperatorIslandEvaluate::IsLands m_islands;
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> m_calculator;
    boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> m_factory;
};

// Splits where a point's tag (its data word) differs from the tag of the point before; a piece whose first
// point has tag 1 is flagged a blocked path.
class SplitContourPredicateOffsetCorrector : public M2DSliceUtilities::ISplitContourPredicate
{
public:
    bool IsSplitPoint(M2DSliceContourPoint const& point) override;
    void OnNewContour(M2DSliceContourPoint const& start, M2DSliceContour& piece) override;
};
