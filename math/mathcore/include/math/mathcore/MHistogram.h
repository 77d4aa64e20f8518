#pragma once

#include <vector>

// Weighted histogram: n ascending bounds make n + 1 intervals, interval 0 being (-inf, b0], interval k
// (b(k-1), bk] and interval n (b(n-1), +inf); each keeps its weight and the weighted mean of its values.
class MHistogram
{
public:
    MHistogram();

    // count bounds from 'from' to 'to' (a single bound equals from), zero weights and means.
    void SetIntervals(double from, double to, unsigned long count);
    // The given ascending bounds, zero weights and means.
    void SetIntervals(std::vector<double> const& bounds);
    // Weights, means and total to 0, smallest and largest reset; the bounds stay.
    void ClearValues();
    // Adds a value with a weight (a weight <= 0 is ignored); a value equal to a bound goes into the
    // interval below it.
    void AddValue(double value, double weight);

    unsigned long GetIntervalsCount() const { return static_cast<unsigned long>(_weights.size()); }
    // Bounds of interval k (-DBL_MAX or +DBL_MAX at the open ends).
    void GetIntervalBounds(unsigned long k, double& lower, double& upper) const;
    // Mean and weight of interval k (k below GetIntervalsCount()).
    double GetAverageValue(unsigned long k) const { return _means[k]; }
    double GetWeight(unsigned long k) const { return _weights[k]; }
    // weight k / total; 0 when the total is not positive.
    double GetDensity(unsigned long k) const;
    // (weights 0 to k) / total; 0 when the total is not positive.
    double GetDistribution(unsigned long k) const;
    // Weighted mean of all values; 0 when the total is not positive.
    double GetAverageValue() const;
    // Weighted standard deviation of the interval means about the overall mean; 0 when empty.
    double GetStandartDeviation() const;
    double GetMinValue() const { return _min; }
    double GetMaxValue() const { return _max; }
    double GetTotalWeight() const { return _total; }

private:
    std::vector<double> _bounds;
    std::vector<double> _weights;
    std::vector<double> _means;
    double _total;
    double _min;
    double _max;
};
