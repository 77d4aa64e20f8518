// The per-layer hatch and pattern directions of the post-processing and the gas-flow rules.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace M2DSliceStackPostProcess
{
namespace
{
// Angular distance of two directions, in [0, 180].
double AngularDistance(double a, double b)
{
    return std::fabs(std::fmod(std::fmod(a - b, 360.0) + 540.0, 360.0) - 180.0);
}
} // namespace

double Operator::_AdjustAngleToGasFlowChess(double angle, double gasFlow, bool) const
{
    return AdjustAngleToGasFlowChess(angle, gasFlow);
}

double Operator::_AdjustAngleToGasFlowStripe(double angle, double gasFlow, bool perpendicular) const
{
    return AdjustAngleToGasFlowStripe(angle, gasFlow, perpendicular);
}

double Operator::_AdjustAngleToGasFlow(double angle, double gasFlow, MPattern const* pattern, bool perpendicular) const
{
    if (pattern != nullptr && pattern->Type == M2DSliceGridSplitParameters::Rectangular)
        return _AdjustAngleToGasFlowChess(angle, gasFlow, perpendicular);
    bool const stripe = pattern != nullptr && pattern->Type == M2DSliceGridSplitParameters::Stripe;
    return _AdjustAngleToGasFlowStripe(angle, gasFlow, stripe && perpendicular);
}

double Operator::_LimitAngleDirection(double x) const
{
    if (m_parameters == nullptr)
        return x; // no window to keep it in
    MHatching const& h = m_parameters->Hatching;
    double const c = h.GasFlowDirection;
    double const w = h.WindowSize;
    if (!(w > 0.0))
        return std::fmod(std::fmod(c, 360.0) + 360.0, 360.0);
    // Inside the window means within half the window of the gas-flow direction, measured round the
    // circle, so a window that reaches past 360 degrees still keeps the directions about c.
    double const half = w / 2.0;
    // Every pass turns by -w (and a quarter turn): a full circle of passes, twice over, finds any
    // landing there is.
    int const bound = int(std::min(100000.0, std::ceil(720.0 / std::min(w, 360.0)) + 8.0));
    for (int pass = 0; pass < bound; ++pass)
    {
        if (!(AngularDistance(x, c) < half))
            x -= w;
        x = h.LimitPerpendicular ? std::fmod(x + 90.0 + 360.0, 360.0) : std::fmod(x + 360.0, 360.0);
        if (AngularDistance(x, c) <= half)
            return x;
    }
    return std::fmod(std::fmod(c, 360.0) + 360.0, 360.0);
}

void Operator::_CalculateAllHatchAndPatternAngles()
{
    Parameters const& p = *m_parameters;
    std::size_t const sets = p.Core3d.size() + 1;
    std::size_t const layers = m_input->GetNumSlices();
    m_angles = std::make_unique<tHatchAndPatternAngles>();
    m_angles->m_hatch_angles.assign(sets, std::vector<double>(layers, 0.0));
    m_angles->m_pattern_angles.assign(sets, std::vector<double>(layers, 0.0));
    for (std::size_t s = 0; s < sets; ++s)
    {
        MHatching const& h = s == 0 ? p.Hatching : p.Core3d[s - 1].Hatching;
        M2DSliceGridSplitParameters::MShape const shape = s == 0 ? p.Pattern.Type : p.Core3d[s - 1].Pattern.Type;
        // Counts below 1 step as 1: the increment is shared out over the layers between hatched ones.
        double w = double(std::max<std::int64_t>(1, h.OnlyHatchMultiplesOf));
        if (s >= 1)
            w *= double(std::max<std::uint64_t>(1, p.Core3d[s - 1].NumberOfLayers));
        std::uint64_t const interval = std::max<std::uint64_t>(1, h.AngleIncrementInterval);
        double d = h.Angle;
        if (h.LimitRotation)
            d = _LimitAngleDirection(d);
        for (std::size_t t = 0; t < layers; ++t)
        {
            if (t >= 1 && t % interval == 0)
            {
                d = std::fmod(d + h.AngleIncrement / w + 360.0, 360.0);
                if (h.LimitRotation)
                    d = _LimitAngleDirection(d);
            }
            double hatch = d, pattern = d;
            if (h.ConsiderGasFlow)
            {
                double const g = std::fmod(h.GasFlowDirection, 360.0);
                if (shape == M2DSliceGridSplitParameters::Rectangular)
                    hatch = pattern = std::fmod(g + std::fmod(d, 90.0), 360.0);
                else
                {
                    hatch = _AdjustAngleToGasFlowStripe(d, g, false);
                    pattern = _AdjustAngleToGasFlowStripe(d, g, shape == M2DSliceGridSplitParameters::Stripe);
                }
            }
            m_angles->m_hatch_angles[s][t] = hatch;
            m_angles->m_pattern_angles[s][t] = pattern;
        }
    }
}

double Operator::GetHatchAngle(std::size_t set, std::size_t layer) const
{
    if (!m_angles)
        throw std::out_of_range("no angle table before Operate");
    return m_angles->m_hatch_angles.at(set).at(layer);
}

double Operator::GetPatternAngle(std::size_t set, std::size_t layer) const
{
    if (!m_angles)
        throw std::out_of_range("no angle table before Operate");
    return m_angles->m_pattern_angles.at(set).at(layer);
}
} // namespace M2DSliceStackPostProcess
