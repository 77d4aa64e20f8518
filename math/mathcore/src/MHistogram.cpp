/*
 * Collects weighted values into intervals split by ascending bounds and derives statistics from
 * them. Each interval keeps only its total weight and weighted mean, so single values cannot be
 * recovered. With n bounds there are n + 1 intervals, the first and last being open-ended. Setting
 * new bounds discards the collected data, while ClearValues keeps the bounds.
 */
#include "math/mathcore/MHistogram.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

MHistogram::MHistogram() : _total(0), _min(DBL_MAX), _max(-DBL_MAX) {}

void MHistogram::SetIntervals(double from, double to, unsigned long count)
{
    std::vector<double> bounds(count);
    // Both ends are bounds: 0 to 10 with count 5 gives 0, 2.5, 5, 7.5, 10 and thus six intervals.
    // The test avoids dividing by zero for a count of 1.
    double const step = count >= 2 ? (to - from) / static_cast<double>(count - 1) : 0.0;
    for (unsigned long i = 0; i < count; ++i)
        bounds[i] = from + static_cast<double>(i) * step;
    SetIntervals(bounds);
}

void MHistogram::SetIntervals(std::vector<double> const& bounds)
{
    _bounds = bounds;
    _weights.assign(bounds.size() + 1, 0.0);
    _means.assign(bounds.size() + 1, 0.0);
    _total = 0;
    _min = DBL_MAX;
    _max = -DBL_MAX;
}

void MHistogram::ClearValues()
{
    std::fill(_weights.begin(), _weights.end(), 0.0);
    std::fill(_means.begin(), _means.end(), 0.0);
    _total = 0;
    _min = DBL_MAX;
    _max = -DBL_MAX;
}

void MHistogram::AddValue(double value, double weight)
{
    // Written this way, the test also rejects a NaN weight and keeps the divisor below positive.
    if (!(weight > 0.0))
        return;
    if (_weights.empty())
        SetIntervals(std::vector<double>{}); // no bounds yet: one interval takes everything
    // A value equal to a bound falls in the interval below it: with bounds 1 and 2, the value 1
    // goes to interval 0 and 1.5 to interval 1.
    std::size_t const k =
        static_cast<std::size_t>(std::lower_bound(_bounds.begin(), _bounds.end(), value) - _bounds.begin());
    // The mean must be updated before the weight: mean 2 at weight 3 plus value 6 at weight 1
    // gives 12 / 4 = 3.
    _means[k] = (value * weight + _means[k] * _weights[k]) / (_weights[k] + weight);
    _weights[k] += weight;
    _total += weight;
    _min = std::min(_min, value);
    _max = std::max(_max, value);
}

void MHistogram::GetIntervalBounds(unsigned long k, double& lower, double& upper) const
{
    std::size_t const n = _bounds.size();
    lower = (k == 0 || k > n) ? -DBL_MAX : _bounds[k - 1];
    upper = k >= n ? DBL_MAX : _bounds[k];
}

// This is the interval's share of the total weight, not divided by its width; k must be a valid
// interval index.
double MHistogram::GetDensity(unsigned long k) const
{
    return _total > 0.0 ? _weights[k] / _total : 0.0;
}

double MHistogram::GetDistribution(unsigned long k) const
{
    if (!(_total > 0.0))
        return 0.0;
    double sum = 0;
    for (unsigned long i = 0; i <= k && i < _weights.size(); ++i)
        sum += _weights[i];
    return sum / _total;
}

double MHistogram::GetAverageValue() const
{
    if (!(_total > 0.0))
        return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < _weights.size(); ++i)
        sum += _means[i] * _weights[i];
    return sum / _total;
}

// Works from the interval means, so spread inside one interval does not count: 1 and 3 in the same
// interval give 0.
double MHistogram::GetStandartDeviation() const
{
    if (!(_total > 0.0))
        return 0.0;
    double const mean = GetAverageValue();
    double sum = 0;
    for (std::size_t i = 0; i < _weights.size(); ++i)
        sum += _weights[i] * (_means[i] - mean) * (_means[i] - mean);
    return std::sqrt(sum / _total);
}
