#pragma once

#include <cfloat>
#include <cstddef>

// How well one point set was registered onto another: outliers among the sampled points, the sample
// size and the accumulated error. size_t -1 outliers with the largest double as error mark an infinite
// cost; costs order by outliers first, then by error.
class MRegistrationCostInfo
{
public:
    // An infinite cost.
    MRegistrationCostInfo() { SetInfiniteCost(); }

    // Outliers size_t -1, sample size 1, error the largest double.
    void SetInfiniteCost()
    {
        m_outliers = static_cast<std::size_t>(-1);
        m_sample_size = 1;
        m_total_error = DBL_MAX;
    }
    // Outliers 0, sample size 1, error 0.
    void SetNoCost()
    {
        m_outliers = 0;
        m_sample_size = 1;
        m_total_error = 0.0;
    }
    void SetInfo(std::size_t const& outliers, std::size_t const& sampleSize, double error)
    {
        m_outliers = outliers;
        m_sample_size = sampleSize;
        m_total_error = error;
    }
    // Outliers = sampleSize - inliers.
    void SetInfoInliers(std::size_t const& inliers, std::size_t const& sampleSize, double error)
    {
        SetInfo(sampleSize - inliers, sampleSize, error);
    }
    bool GetInfiniteCost() const
    {
        return m_outliers == static_cast<std::size_t>(-1) && m_total_error == DBL_MAX;
    }
    // The inlier fraction (sample size - outliers) / sample size.
    double GetOverlapPercentage() const
    {
        return static_cast<double>(m_sample_size - m_outliers) / static_cast<double>(m_sample_size);
    }
    double GetTotalError() const { return m_total_error; }
    std::size_t GetNumberOfOutliers() const { return m_outliers; }
    std::size_t GetSampleSize() const { return m_sample_size; }

    bool operator<(MRegistrationCostInfo const& o) const
    {
        return m_outliers != o.m_outliers ? m_outliers < o.m_outliers : m_total_error < o.m_total_error;
    }
    bool operator>(MRegistrationCostInfo const& o) const
    {
        return m_outliers != o.m_outliers ? m_outliers > o.m_outliers : m_total_error > o.m_total_error;
    }
    bool operator==(MRegistrationCostInfo const& o) const
    {
        return m_outliers == o.m_outliers && m_total_error == o.m_total_error;
    }

private:
    std::size_t m_outliers = 0;
    std::size_t m_sample_size = 1;
    double m_total_error = 0.0;
};
