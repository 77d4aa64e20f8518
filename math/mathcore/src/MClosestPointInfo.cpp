/*
 * Stores pairs of an input point and its closest output point with their distance, and computes
 * statistics over lists of such pairs. The distance is a stored value that UpdateResidues
 * refreshes from the two points, so it must run after either point changes. The median methods
 * sort the list in place and so change its order for the caller.
 */
#include "math/mathcore/MClosestPointInfo.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <cmath>

void MClosestPointInfo::Copy(MClosestPointInfo const& other)
{
    CopyInputInfo(other);
    CopyOutputInfo(other);
}

// The distance comes along with either half, so after copying just one half it describes the other
// record's pair until UpdateResidues runs.
void MClosestPointInfo::CopyInputInfo(MClosestPointInfo const& other)
{
    _inputIndex = other._inputIndex;
    _points.second = other._points.second;
    _distance = other._distance;
}

void MClosestPointInfo::CopyOutputInfo(MClosestPointInfo const& other)
{
    _points.first = other._points.first;
    _outputIndex = other._outputIndex;
    _distance = other._distance;
}

MClosestPointInfo& MClosestPointInfo::operator=(MClosestPointInfo const& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void MClosestPointInfo::SetDefaults()
{
    SetDefaultsOutput();
    SetDefaultsInput();
}

void MClosestPointInfo::SetDefaultsOutput()
{
    _outputIndex = -1;
    // The largest double marks an unmeasured pair, so no finite distance compares greater.
    _distance = DBL_MAX;
    _points.first = MMPoint3d<double>(-1, -1, -1);
}

void MClosestPointInfo::SetDefaultsInput()
{
    _inputIndex = -1;
    _points.second = MMPoint3d<double>(-1, -1, -1);
}

void MClosestPointInfo::UpdateResidues()
{
    _distance = (_points.second - _points.first).Length();
}

namespace
{
double _PlanarSquared(MClosestPointInfo const& r)
{
    double const dx = r.GetInputPoint().x - r.GetOutputPoint().x;
    double const dy = r.GetInputPoint().y - r.GetOutputPoint().y;
    return dx * dx + dy * dy;
}
} // namespace

bool MClosestPointInfo::GreaterDistanceXY(MClosestPointInfo const& a, MClosestPointInfo const& b)
{
    // Squared lengths order the same way as lengths, which saves two square roots per comparison.
    return _PlanarSquared(a) > _PlanarSquared(b);
}

void MClosestPointInfoList::SortByDistance(bool const& ascending)
{
    if (ascending)
        sort(&MClosestPointInfo::SmallerDistance);
    else
        sort(&MClosestPointInfo::GreaterDistance);
}

double MClosestPointInfoList::GetResiduMedian()
{
    if (empty())
        return -1.0;
    SortByDistance(true);
    // An even count picks the upper of the two middle entries: distances 1, 2, 3, 4 give index 2
    // and so 3.
    return std::next(begin(), static_cast<long>(size() / 2))->GetDistance();
}

// An empty list returns -1 and leaves both references untouched. The front and back are the
// extremes only because the median call has just sorted the list in ascending order.
double MClosestPointInfoList::GetResiduMedian(double& largest, double& smallest)
{
    if (empty())
        return -1.0;
    double const median = GetResiduMedian();
    largest = back().GetDistance();
    smallest = front().GetDistance();
    return median;
}

double MClosestPointInfoList::GetResiduMedianXY()
{
    if (empty())
        return 0.0;
    // The order is descending here, so an even count yields the lower middle value: 4, 3, 2, 1
    // give 2.
    sort(&MClosestPointInfo::GreaterDistanceXY);
    return std::sqrt(_PlanarSquared(*std::next(begin(), static_cast<long>(size() / 2))));
}

double MClosestPointInfoList::GetTotalError() const
{
    double sum = 0;
    for (auto const& r : *this)
        sum += r.GetDistance();
    return sum;
}

// Measures the error the pairs would have after moving the input points by m; the stored points
// and distances stay unchanged.
double MClosestPointInfoList::GetTotalError(MMTransformMatrix const& m) const
{
    double sum = 0;
    for (auto const& r : *this)
    {
        MMPoint3d<double> p = r.GetInputPoint();
        m.Transform(p, r.GetInputPoint(), false);
        sum += (p - r.GetOutputPoint()).Length();
    }
    return sum;
}

void MClosestPointInfoVector::SortByDistance(bool const& ascending)
{
    if (ascending)
        std::sort(begin(), end(), &MClosestPointInfo::SmallerDistance);
    else
        std::sort(begin(), end(), &MClosestPointInfo::GreaterDistance);
}
