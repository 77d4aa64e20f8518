#pragma once
// The medial-axis calculator of slice processing on the centre-line operator, and its two factories.

#include "slices/processing/M2DSliceMedialAxis.h"

#include "common/threads/LocalLocking.h"

#include <cstdint>
#include <vector>

class MOperatorCenterLine2DVroni;

namespace M2DSliceUtilities
{
// Centre lines of a contour layer, trying one or more parameter sets in turn: each later set works only on
// the outer contours (without their holes) for which the earlier sets found no centre line. Calls on one
// calculator run one at a time (its own recursive lock); calculators of separate factory calls run one
// after the other through the centre-line operator's process-wide lock.
class CenterLineCalculator : public M2DSliceMedialAxis::ICalculator, public StdBase::LocalLocking
{
public:
    // One parameter set: four filter switches, then the filters' lengths (internal units) and angles
    // (degrees).
    struct Parameters
    {
        bool useParallelismFilter = true;            // append a parallelism filter
        bool useRadiusFilter = true;                 // append a radius filter
        bool usePeaksFilter = true;                  // append a peaks filter
        bool useBorderConnectionFilter = false;      // append a border-connection filter
        std::uint64_t parallelismMinLength = 2000;   // border length of a parallelism window
        double parallelismMaxAngle = 30.0;           // largest angle of parallel borders
        std::int64_t reservedValue = 0;              // not read
        std::int64_t radiusFilterLimit = 0;          // radius threshold; half of it is the restore length
        double peaksAngle = 30.0;                    // limit angle of the peaks filter
        std::uint64_t borderConnectionMaxLength = 1200; // longest border branch removed
    };

    // One copy of p. Throws boost::thread_resource_error when no mutex can be had.
    explicit CenterLineCalculator(Parameters const& p);
    // A copy of the sets, tried in order.
    explicit CenterLineCalculator(std::vector<Parameters>& sets);
    ~CenterLineCalculator() override;

    // Appends the centre lines of `input` (open polylines, closed loops, single points) to `output`. True
    // when the last run succeeded (also for an input without contours, which leaves the output alone);
    // false when a run's diagram failed or there is no parameter set. Exceptions pass; output keeps what
    // earlier runs appended.
    bool CalculateMedialAxis(M2DSliceContourLayer const& input, M2DSliceContourLayer& output) override;
    // The unfiltered centre lines of `input` into the contour layer of `info`; the parameter sets are not
    // used. False when the operator reports an error (no input point, failed diagram).
    bool CalculateMedialAxis(M2DSliceContourLayer const& input, M2DSliceMedialAxis::MedialAxisInfo& info) override;

    std::vector<Parameters> const& GetParameterSets() const { return parameterSets; }

protected:
    // Called for every run once its operator has its filters and input, before it operates.
    virtual void _OnOperatorReady(MOperatorCenterLine2DVroni const& /*op*/, std::size_t /*run*/) {}

private:
    std::vector<Parameters> parameterSets;
};

// Makes calculators with the parameter sets it was given.
class CenterLineCalculatorFactory : public M2DSliceMedialAxis::IMedialAxisCalculatorFactory
{
public:
    explicit CenterLineCalculatorFactory(CenterLineCalculator::Parameters const& p);
    explicit CenterLineCalculatorFactory(std::vector<CenterLineCalculator::Parameters>&& sets);
    // A new calculator over a copy of the sets.
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> CreateMedialAxisCalculator() override;

private:
    std::vector<CenterLineCalculator::Parameters> parameterSets;
};

// Makes calculators with the one parameter set of the FDM process: parallelism (2000, 60 degrees), radius
// (limit 100000) and peaks (60 degrees) filters.
class MedialAxisCalculatorFactoryFDM : public M2DSliceMedialAxis::IMedialAxisCalculatorFactory
{
public:
    // The FDM parameter set.
    static CenterLineCalculator::Parameters GetParameters();
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> CreateMedialAxisCalculator() override;
};
} // namespace M2DSliceUtilities
