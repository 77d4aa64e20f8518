/*
 * Turns the sorting settings into the objects that choose where a contour starts and in which
 * direction it is followed. Most of the starting point calculators are built from the layer number
 * of the request. The mode with a minimal distance also needs data shared between layers, which
 * the factory creates once in its constructor, so one factory has to serve the layers that are to
 * take account of each other.
 */
#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"

#include <limits>

namespace M2DSliceStackPostProcess
{
using namespace M2DSliceUtilities;

DefaultStartingPointCalculatorFactory::DefaultStartingPointCalculatorFactory(MVectorSorting const& sorting)
    : m_sorting(sorting)
{
    m_startPoints = _CreateStartPointDataGlobal();
}

boost::shared_ptr<IStartPointData> DefaultStartingPointCalculatorFactory::_CreateStartPointDataGlobal() const
{
    // Other modes leave the shared data empty; the calculators made for them do not use it.
    if (m_sorting.ModeBorderStartingPoint != MVectorSorting::RandomMinimalDistance)
        return {};
    return boost::shared_ptr<IStartPointData>(new StartPointDataPerSlice(boost::shared_ptr<IMinimalDistanceProvider>(
        new FixedDistanceProvider(static_cast<long>(m_sorting.MinimalStartingPointDistance)))));
}

boost::shared_ptr<IContourStartingPointCalculator>
DefaultStartingPointCalculatorFactory::CreateBorderStartingPointCalculator(Context const& context)
{
    using Ptr = boost::shared_ptr<IContourStartingPointCalculator>;
    unsigned long const layer = static_cast<unsigned long>(context.layerIndex);
    // A period below 1 would leave the calculators without a place to repeat after.
    long const period = static_cast<long>(std::max<std::int64_t>(1, m_sorting.LayerCount));
    switch (m_sorting.ModeBorderStartingPoint)
    {
    case MVectorSorting::SharpestAngle:
        return Ptr(new ContourStartingPointCalculatorSharpestAngle());
    case MVectorSorting::RepeatAfter:
        return Ptr(new ContourStartingPointCalculatorRepeatAfter(layer, period));
    case MVectorSorting::MetalMode:
        return Ptr(new ContourStartingPointCalculatorMetal(
            layer, period, static_cast<long>(m_sorting.MinimalStartingPointDistance)));
    case MVectorSorting::ClockwiseMode:
        return Ptr(new ContourStartingPointCalculatorClockwise(layer, true));
    case MVectorSorting::CounterClockwiseMode:
        return Ptr(new ContourStartingPointCalculatorClockwise(layer, false));
    case MVectorSorting::Random:
        return Ptr(new ContourStartingPointCalculatorRandom(layer, std::numeric_limits<long>::min(), {}));
    // The height passed on is index times thickness, so layer 10 at thickness 50 gives 500,
    // regardless of the height at which the stack begins.
    case MVectorSorting::RandomMinimalDistance:
        return Ptr(new ContourStartingPointCalculatorRandomMinDistance(
            layer, static_cast<long>(context.layerIndex * static_cast<std::uint64_t>(context.layerThickness)),
            m_startPoints));
    // Modes without a calculator yield an empty pointer.
    default:
        return {};
    }
}

boost::shared_ptr<INextPointFunctor> DefaultContourReorderingFactory::CreateContourReordering(Context const& context)
{
    using Ptr = boost::shared_ptr<INextPointFunctor>;
    switch (m_sorting.ContourDirection)
    {
    case 0:
        return Ptr(new NextPointFunctorClock(true));
    case 1:
        return Ptr(new NextPointFunctorClock(false));
    // Alternates by layer: even indexes behave like setting 0, odd ones like setting 1.
    case 2:
        return Ptr(new NextPointFunctorClock(context.layerIndex % 2 == 0));
    default:
        return Ptr(new NextPointFunctor());
    }
}
} // namespace M2DSliceStackPostProcess
