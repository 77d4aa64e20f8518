#pragma once
// Per-layer choice of where closed contours start and in which direction their points follow: the
// factory interfaces the post-processing holds and the defaults built from the vector-sorting settings.

#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/slicedata/M2DSliceStartingPoints.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace M2DSliceStackPostProcess
{
class IStartingPointCalculatorFactory
{
public:
    struct Context
    {
        std::uint64_t layerIndex = 0;
        std::int64_t layerThickness = 0;
        M2DSliceVectorTypeInfo typeInfo; // the type the contours will get
    };

    virtual ~IStartingPointCalculatorFactory() = default;
    // Empty: the contours keep their starting points.
    virtual boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    CreateBorderStartingPointCalculator(Context const& context) = 0;
};

class IContourReorderingFactory
{
public:
    struct Context
    {
        std::uint64_t layerIndex = 0;
    };

    virtual ~IContourReorderingFactory() = default;
    virtual boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> CreateContourReordering(Context const& context) = 0;
};

// The calculator of the configured starting-point mode, one new calculator per call. The record of
// used starts of the random minimal-distance mode is shared by all calculators of one factory.
class DefaultStartingPointCalculatorFactory : public IStartingPointCalculatorFactory
{
public:
    explicit DefaultStartingPointCalculatorFactory(MVectorSorting const& sorting);
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    CreateBorderStartingPointCalculator(Context const& context) override;

protected:
    boost::shared_ptr<M2DSliceUtilities::IStartPointData> _CreateStartPointDataGlobal() const;

private:
    MVectorSorting m_sorting;
    boost::shared_ptr<M2DSliceUtilities::IStartPointData> m_startPoints;
};

// The point order of the configured contour direction, one new functor per call.
class DefaultContourReorderingFactory : public IContourReorderingFactory
{
public:
    explicit DefaultContourReorderingFactory(MVectorSorting const& sorting) : m_sorting(sorting) {}
    boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> CreateContourReordering(Context const& context) override;

private:
    MVectorSorting m_sorting;
};
} // namespace M2DSliceStackPostProcess
