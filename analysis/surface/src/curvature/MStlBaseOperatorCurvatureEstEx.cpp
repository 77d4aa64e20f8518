/*
 * Estimates curvature at triangle corners, either for a whole container into a mask or for a
 * single corner on request. Operate marks the corners unknown, estimates those still unknown in
 * turn and copies each value to the triangles listed around the same point; colouring and border
 * extraction follow. It uses a helper of its own, while single queries keep one between calls.
 * Both kinds of helper hold a plain pointer to the shared adjacency data, which is built on first
 * need from the current container and must outlive them.
 */
#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cmath>

namespace
{
char const* const kScope = "TrevSDK.Triangles.SurfaceAnalysis.MStlBaseOperatorCurvatureEstEx.Operate()";
} // namespace

// Edge collection and contour chaining live in MStlBaseOperatorCurvatureEstExEdges.cpp.
template <class Container>
void CollectSmoothEdges(MCurvatureContainer<Container> const& container,
                        MStlBaseOperatorCurvatureEstExBase::MParams const& params,
                        MStlBaseOperatorCurvatureEstExBase::EdgeSet& edges);

// Maps curvature to a position s from 0 to 1 on a five-colour scale with 0.5 as neutral. For a =
// 0.02 and radii 10 to 110, r = 50, e = 0.6 and s = 0.8; 4s = 3.2 then blends 80% of entry 3 with
// 20% of entry 4, giving channels 226, 183 and 0.
unsigned int MStlBaseOperatorCurvatureEstExBase::ColorOfMeanCurvature(double a, unsigned long minRadius,
                                                                      unsigned long maxRadius)
{
    static double const table[5][3] = {
        {0, 0, 0.85}, {0, 0.9, 0.9}, {0, 0.75, 0}, {0.9, 0.9, 0}, {0.85, 0, 0}};
    double s = 0.5;
    // A value that is not a number, or too small to have a radius, gets the neutral colour.
    if (!std::isnan(a) && std::fabs(a) >= 1.4901161193847656e-8)
    {
        double const r = std::fabs(1.0 / a);
        double const lo = static_cast<double>(minRadius), hi = static_cast<double>(maxRadius);
        double e;
        // Radii below the range get full strength and radii above it none, which keeps e between 0
        // and 1.
        if (lo > r)
            e = 1.0;
        else if (r > hi)
            e = 0.0;
        else if (maxRadius <= minRadius)
            e = 1.0; // the radius equals both radii: no range between them
        else
            e = 1.0 - (r - lo) / static_cast<double>(maxRadius - minRadius);
        // Negative curvature uses the lower half of the scale and positive the upper, both moving
        // away from 0.5 as the radius shrinks.
        s = a < 0.0 ? (1.0 - e) * 0.5 : 0.5 + e * 0.5;
    }
    int k = static_cast<int>(4.0 * s);
    double f = 4.0 * s - k;
    // At s = 1 the index would be 4 and the blend would read a sixth table entry, so the last
    // segment is used at its far end.
    if (k >= 4)
    {
        k = 3;
        f = 1.0;
    }
    unsigned int channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = static_cast<unsigned int>(255.0 * (table[k][i] * (1.0 - f) + table[k + 1][i] * f));
    // Packs the first channel into the lowest byte.
    return channel[0] + 256u * channel[1] + 65536u * channel[2];
}

template <class Container>
MStlBaseOperatorCurvatureEstEx<Container>::MStlBaseOperatorCurvatureEstEx(Container const& container)
    : m_container(std::make_unique<MCurvatureContainer<Container>>(container))
{
}

template <class Container> MStlBaseOperatorCurvatureEstEx<Container>::~MStlBaseOperatorCurvatureEstEx()
{
    // The helper goes first because it was given a pointer to the adjacency data.
    m_queryHelper.reset();
    m_adjacency.reset();
}

template <class Container>
void MStlBaseOperatorCurvatureEstEx<Container>::SetContainer(Container const& container)
{
    // Both objects were built from the old container, so they are dropped before it is replaced
    // and rebuilt on the next need.
    m_queryHelper.reset();
    m_adjacency.reset();
    m_container = std::make_unique<MCurvatureContainer<Container>>(container);
}

template <class Container> void MStlBaseOperatorCurvatureEstEx<Container>::_EnsureAdjacencyExists()
{
    if (m_adjacency == nullptr)
        m_adjacency =
            std::make_unique<MAdjacentTrianglesCalculatorCached>(*m_container, m_params.m_cosMaxNormalAngle);
}

// Does nothing when the helper exists, so the parameters are read only at the moment of building.
// The adjacency data comes first because the helper receives its address without owning it.
template <class Container>
void MStlBaseOperatorCurvatureEstEx<Container>::_EnsureHelperExists(std::unique_ptr<Helper>& helper)
{
    if (helper != nullptr)
        return;
    _EnsureAdjacencyExists();
    MQuadricFittingHelperBase::MParams params;
    params.m_radius = static_cast<double>(m_params.m_radius);
    params.m_curvatureType = m_params.m_curvatureType;
    params.m_method = m_params.m_method;
    params.m_cosMaxNormalAngle = m_params.m_cosMaxNormalAngle;
    params.m_neighbourhoodMode = MQuadricFittingHelperBase::eGrowRadius;
    // Eight is above the six points that MQuadricSurface::Fit demands.
    params.m_minPointCount = 8;
    params.m_sampleSpacing = 0.0;
    params.m_refineNormal = true;
    helper = std::make_unique<Helper>(*m_container, params, m_adjacency.get());
}

namespace
{
// Gives weight 1 to the chosen corner and 0 to the others, so corner 1 becomes (0, 1, 0).
MMPoint3d<double> CornerSelector(unsigned char corner)
{
    return {corner == 0 ? 1.0 : 0.0, corner == 1 ? 1.0 : 0.0, corner == 2 ? 1.0 : 0.0};
}
} // namespace

// Callers fill the helper's cached triangle list for the point before calling. A method outside
// the three cases yields 0.
template <class Container>
double MStlBaseOperatorCurvatureEstEx<Container>::_Estimate(Helper& helper, MStlTriangle* t,
                                                            unsigned char corner)
{
    switch (m_params.m_method)
    {
    case eLSRParaboloid:
        return helper.GetCurvatureOfTrianglePointLSRParaboloid(t, corner);
    case eGriemsFormula:
        return helper.GetCurvatureOfTrianglePointGriemsFormula(t, corner);
    case eQuadricsFitting:
        return helper
            ._GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
                t, CornerSelector(corner), MQuadricFittingHelperBase::eNormalFromQuadric, 0.0)
            .curvature;
    default:
        return 0.0;
    }
}

// Colours by the plain average of the three corner values: 0.01, 0.02 and 0.03 give the colour for
// 0.02.
template <class Container>
void MStlBaseOperatorCurvatureEstEx<Container>::_ProcessTriangle(MStlTriangle* t, MCurvInf const& values)
{
    if (!m_params.m_colorTriangles)
        return;
    double sum = 0.0;
    for (float v : values.m_values)
        sum += v;
    MStlColor color;
    color.SetRGB(ColorOfMeanCurvature(sum / 3.0, m_params.m_colorMinRadius, m_params.m_colorMaxRadius));
    t->SetColor(color);
}

// Returns false without a container or mesh. Otherwise it overwrites whatever the mask held for
// the container's triangles.
template <class Container>
bool MStlBaseOperatorCurvatureEstEx<Container>::Operate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_container == nullptr || m_container->GetStl() == nullptr)
        return false;
    MCurvatureContainer<Container> const& container = *m_container;
    std::unique_ptr<MDataMask<MStlTriangle, MCurvInf>> ownMask;
    // Without a mask from the caller, a temporary one takes its place in the parameters for this
    // run.
    if (m_params.m_pCurvatureMask == nullptr)
    {
        ownMask =
            std::make_unique<MDataMask<MStlTriangle, MCurvInf>>(container.GetStl()->GetMasks(), MCurvInf{});
        m_params.m_pCurvatureMask = ownMask.get();
    }
    auto& mask = *m_params.m_pCurvatureMask;
    // The list supplies the count for the progress reporter and is walked again for resetting and
    // colouring.
    std::vector<MStlTriangle*> triangles;
    container.ForEach([&](MStlTriangle& t) { triangles.push_back(&t); });
    MCurvInf unknown;
    for (float& v : unknown.m_values)
        v = unknown_curv;
    for (MStlTriangle* t : triangles)
        mask.SetInfo(*t, unknown);

    std::unique_ptr<Helper> helper;
    _EnsureHelperExists(helper);
    {
        TrevSDK::Common::IncrementalProgressReporter reporter(progress, kScope, triangles.size(), false);
        // Refers to the helper's own list, which GetOrderedTriangleListAndMasking fills, so it is
        // valid only while the helper lives.
        auto& fan = helper->GetCache().m_orderedTriangles;
        for (MStlTriangle* t : triangles)
        {
            ++reporter;
            for (unsigned char i = 0; i < 3; ++i)
            {
                // A corner that already received its value from another triangle around the same
                // point is skipped.
                if (mask.GetInfo(*t).m_values[i] != unknown_curv)
                    continue;
                mask.GetInfo(*t).m_values[i] = calculating_curv;
                MStlPoint* point = t->GetPoint(i);
                fan.clear();
                helper->GetOrderedTriangleListAndMasking(point, t);
                // The same point can be a different corner in each triangle, so its index is
                // looked up for each one.
                for (MStlTriangle* f : fan)
                    if (int const k = f->GetPointIndex(point); k >= 0)
                        mask.GetInfo(*f).m_values[k] = calculating_curv;
                float const value = static_cast<float>(_Estimate(*helper, t, i));
                mask.GetInfo(*t).m_values[i] = value;
                // Six listed triangles around a point thus need one estimate instead of six. A
                // triangle at the point that is not in the list stays unknown and gets its own
                // estimate when its turn comes.
                for (MStlTriangle* f : fan)
                    if (int const k = f->GetPointIndex(point); f != t && k >= 0)
                        mask.GetInfo(*f).m_values[k] = value;
                fan.clear();
            }
        }
    }
    // Colouring waits until all corners are done, because a triangle's corners may be filled while
    // other triangles are visited.
    if (m_params.m_colorTriangles)
        for (MStlTriangle* t : triangles)
            _ProcessTriangle(t, mask.GetInfo(*t));
    helper.reset();

    // Without a border to receive the contours there is nothing to extract.
    if (m_params.m_generateBorder && m_params.m_pBorder != nullptr)
    {
        EdgeSet edges;
        CollectSmoothEdges(container, m_params, edges);
        // GenerateOutput needs an object of a concrete class but never calls the operator, so an
        // empty one is enough.
        struct Output : EdgeProcessorBase
        {
            using EdgeProcessorBase::EdgeProcessorBase;
            void operator()(MStlPoint*, MStlPoint*) override {}
        } output(edges);
        output.GenerateOutput(m_params.m_pBorder);
    }
    // Takes the temporary mask out of the parameters, which would otherwise point to freed memory
    // after the return.
    if (ownMask != nullptr)
        m_params.m_pCurvatureMask = nullptr;
    return true;
}

// Estimates one corner without reading or writing the curvature mask. The list is emptied before
// and after, so no triangles carry over between points.
template <class Container>
double MStlBaseOperatorCurvatureEstEx<Container>::GetCurvatureOfTrianglePoint(MStlTriangle* t,
                                                                              unsigned char corner)
{
    if (m_container == nullptr)
        return 0.0;
    _EnsureHelperExists(m_queryHelper);
    auto& fan = m_queryHelper->GetCache().m_orderedTriangles;
    fan.clear();
    m_queryHelper->GetOrderedTriangleListAndMasking(t->GetPoint(corner), t);
    double const value = _Estimate(*m_queryHelper, t, corner);
    fan.clear();
    return value;
}

// Unlike the curvature estimate, this takes the normal from the neighbourhood and passes the
// caller's radius. Without a container the result is a zero vector.
template <class Container>
MMPoint3d<double> MStlBaseOperatorCurvatureEstEx<Container>::GetTrianglePointNormalByQuadricsFitting(
    MStlTriangle* t, unsigned char corner, float radius)
{
    if (m_container == nullptr)
        return {0.0, 0.0, 0.0};
    _EnsureHelperExists(m_queryHelper);
    return m_queryHelper
        ->_GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
            t, CornerSelector(corner), MQuadricFittingHelperBase::eNormalFromNeighbourhood,
            static_cast<double>(radius))
        .normal;
}

// The template bodies are visible only here, so a new container type needs a line in this list and
// a matching CollectSmoothEdges instantiation.
template class MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>;
template class MStlBaseOperatorCurvatureEstEx<MStlSurfaceContainer>;
template class MStlBaseOperatorCurvatureEstEx<MStlTriangleListContainer>;
template class MStlBaseOperatorCurvatureEstEx<MStlMarkedTrianglesContainer>;
template class MStlBaseOperatorCurvatureEstEx<MStlFeatureContainer>;
