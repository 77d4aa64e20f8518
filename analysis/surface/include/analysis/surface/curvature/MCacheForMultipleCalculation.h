#pragma once

#include "analysis/surface/curvature/MCurvatureContainer.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlBaseMasks.h"

#include <map>
#include <memory>
#include <vector>

// The reusable scratch state of one quadric fitting helper: the last point cloud, the weights gathered
// on mesh corners and on other points, the ordered fan around a vertex and the walk's stack and visited
// marks. Its two masks live on the container's mesh for the cache's lifetime; a query resets only what it
// touched. Not for concurrent use.
class MCacheForMultipleCalculation
{
public:
    // Exact lexicographic order of points (x, then y, then z).
    struct PointLess
    {
        bool operator()(MMPoint3d<double> const& a, MMPoint3d<double> const& b) const
        {
            if (a.x != b.x)
                return a.x < b.x;
            if (a.y != b.y)
                return a.y < b.y;
            return a.z < b.z;
        }
    };

    template <class Container>
    explicit MCacheForMultipleCalculation(MCurvatureContainer<Container> const& container)
        : m_cornerWeights(
              std::make_unique<MDataMask<MStlPoint, double>>(container.GetStl()->GetMasks(), 0.0)),
          m_visitedMarks(
              std::make_unique<MDataMask<MStlTriangle, bool>>(container.GetStl()->GetMasks(), false))
    {
    }

    // Adds w to the corner's weight; the corner is listed the first time its weight becomes non-zero.
    // Nothing happens for w == 0.
    void AddCornerWeight(MStlPoint const& corner, double w);
    // Adds w to the weight of a point that is not a mesh corner (created with 0 when missing).
    void AddExtraWeight(MMPoint3d<double> const& point, double w) { m_extraPoints[point] += w; }
    // Weighted corners plus extra points gathered so far.
    std::size_t GetNumGathered() const { return m_weightedCorners.size() + m_extraPoints.size(); }
    // Writes the gathered cloud (corners in the order they were first weighted, then the extra points in
    // key order) and resets the gathering state.
    void FillOutput(std::vector<MMPoint3d<double>>& points, std::vector<double>& weights);
    // Drops the gathered weights without writing them.
    void DiscardGathering();

    // Visited marks of the gathering walk.
    bool IsVisited(MStlTriangle const& t) const { return m_visitedMarks->GetInfo(t); }
    void MarkVisited(MStlTriangle& t)
    {
        m_visitedMarks->SetInfo(t, true);
        m_visitedList.push_back(&t);
    }
    // Clears the marks of every triangle marked since the last clear.
    void ClearVisited();

    std::vector<MMPoint3d<double>> m_points;       // the last cloud handed to the quadric fit
    std::vector<double> m_weights;                 // one weight per cloud point
    std::vector<MStlTriangle*> m_orderedTriangles; // the fan around a vertex, from its start triangle
    bool m_fanClosed = false;                      // whether that fan came back to its start triangle
    std::vector<MStlTriangle*> m_stack;            // triangles still to be visited by the gathering

private:
    std::unique_ptr<MDataMask<MStlPoint, double>> m_cornerWeights;
    std::vector<MStlPoint const*> m_weightedCorners;
    std::map<MMPoint3d<double>, double, PointLess> m_extraPoints;
    std::unique_ptr<MDataMask<MStlTriangle, bool>> m_visitedMarks;
    std::vector<MStlTriangle*> m_visitedList;
};
