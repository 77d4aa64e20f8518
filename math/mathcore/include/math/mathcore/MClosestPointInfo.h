#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cfloat>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class MMTransformMatrix;

// Record of one closest-point query: the output (closest) point, the input (query) point, their indices
// and their distance (the residue). Defaults: points (-1, -1, -1), indices -1, distance DBL_MAX.
class MClosestPointInfo
{
public:
    MClosestPointInfo() { SetDefaults(); }
    MClosestPointInfo(MClosestPointInfo const& other) = default;
    virtual ~MClosestPointInfo() = default;

    // Input index, input point, output point, output index and distance of other.
    virtual void Copy(MClosestPointInfo const& other);
    // Input index, input point value and distance of other.
    virtual void CopyInputInfo(MClosestPointInfo const& other);
    // Output point value, output index and distance of other.
    virtual void CopyOutputInfo(MClosestPointInfo const& other);
    // Distances compared exactly.
    virtual bool operator<(MClosestPointInfo const& other) const { return _distance < other._distance; }
    virtual bool operator==(MClosestPointInfo const& other) const { return _distance == other._distance; }
    virtual bool operator>(MClosestPointInfo const& other) const { return _distance > other._distance; }
    virtual MClosestPointInfo& operator=(MClosestPointInfo const& other);
    // Both default groups below.
    virtual void SetDefaults();
    // Output index -1, distance DBL_MAX, output point (-1, -1, -1).
    virtual void SetDefaultsOutput();
    // Input index -1, input point (-1, -1, -1).
    virtual void SetDefaultsInput();

    // distance = |input point - output point|.
    void UpdateResidues();

    static bool SmallerDistance(MClosestPointInfo const& a, MClosestPointInfo const& b)
    {
        return a._distance < b._distance;
    }
    static bool GreaterDistance(MClosestPointInfo const& a, MClosestPointInfo const& b)
    {
        return a._distance > b._distance;
    }
    // a's squared distance in x and y between input and output point exceeds b's.
    static bool GreaterDistanceXY(MClosestPointInfo const& a, MClosestPointInfo const& b);

    // The pair: first the output (closest) point, second the input (query) point.
    std::pair<MMPoint3d<double>, MMPoint3d<double>>& GetPointPair() { return _points; }
    std::pair<MMPoint3d<double>, MMPoint3d<double>> const& GetPointPair() const { return _points; }
    MMPoint3d<double>& GetOutputPoint() { return _points.first; }
    MMPoint3d<double> const& GetOutputPoint() const { return _points.first; }
    MMPoint3d<double>& GetInputPoint() { return _points.second; }
    MMPoint3d<double> const& GetInputPoint() const { return _points.second; }
    double GetDistance() const { return _distance; }
    void SetDistance(double d) { _distance = d; }
    std::int64_t GetInputIndex() const { return _inputIndex; }
    void SetInputIndex(std::int64_t i) { _inputIndex = i; }
    std::int64_t GetOutputIndex() const { return _outputIndex; }
    void SetOutputIndex(std::int64_t i) { _outputIndex = i; }

private:
    std::pair<MMPoint3d<double>, MMPoint3d<double>> _points;
    double _distance = DBL_MAX;
    std::int64_t _inputIndex = -1;
    std::int64_t _outputIndex = -1;
};

// A list of closest-point records with median and error measures.
class MClosestPointInfoList : public std::list<MClosestPointInfo>
{
public:
    // Stable sort by distance, ascending when the flag is true.
    void SortByDistance(bool const& ascending);
    // -1 for an empty list; else sorts ascending and returns the distance of element n / 2.
    double GetResiduMedian();
    // The same median; largest receives the largest distance, smallest the smallest (untouched when empty).
    double GetResiduMedian(double& largest, double& smallest);
    // 0 for an empty list; else sorts by planar distance, descending, and returns the planar distance of
    // element n / 2.
    double GetResiduMedianXY();
    // Sum of the distances.
    double GetTotalError() const;
    // Sum of |M input - output| with the input points transformed as points.
    double GetTotalError(MMTransformMatrix const& m) const;
};

// A vector of closest-point records.
class MClosestPointInfoVector : public std::vector<MClosestPointInfo>
{
public:
    // Unstable sort by distance, ascending when the flag is true.
    void SortByDistance(bool const& ascending);
};
