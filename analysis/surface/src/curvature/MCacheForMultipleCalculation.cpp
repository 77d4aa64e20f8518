/*
 * Gathers weighted corners and free points for one neighbourhood at a time and hands them out as
 * two parallel lists. Weights and visited marks are kept per mesh element, so the resets walk the
 * lists of touched elements instead of the whole mesh.
 */
#include "analysis/surface/curvature/MCacheForMultipleCalculation.h"

void MCacheForMultipleCalculation::AddCornerWeight(MStlPoint const& corner, double w)
{
    if (w == 0.0)
        return;
    double& weight = m_cornerWeights->GetInfo(corner);
    // A stored weight of 0 means the corner is not listed yet. Areas 2 and 3 from two triangles
    // thus give one entry with weight 5.
    if (weight == 0.0)
        m_weightedCorners.push_back(&corner);
    weight += w;
}

void MCacheForMultipleCalculation::FillOutput(std::vector<MMPoint3d<double>>& points,
                                              std::vector<double>& weights)
{
    points.clear();
    weights.clear();
    points.reserve(GetNumGathered());
    weights.reserve(GetNumGathered());
    for (MStlPoint const* corner : m_weightedCorners)
    {
        points.push_back(static_cast<MMPoint3d<double>>(*corner));
        weights.push_back(m_cornerWeights->GetInfo(*corner));
        m_cornerWeights->SetInfo(*corner, 0.0);
    }
    m_weightedCorners.clear();
    for (auto const& [point, weight] : m_extraPoints)
    {
        points.push_back(point);
        weights.push_back(weight);
    }
    m_extraPoints.clear();
}

void MCacheForMultipleCalculation::DiscardGathering()
{
    for (MStlPoint const* corner : m_weightedCorners)
        m_cornerWeights->SetInfo(*corner, 0.0);
    m_weightedCorners.clear();
    m_extraPoints.clear();
}

void MCacheForMultipleCalculation::ClearVisited()
{
    for (MStlTriangle* t : m_visitedList)
        m_visitedMarks->SetInfo(*t, false);
    m_visitedList.clear();
}
