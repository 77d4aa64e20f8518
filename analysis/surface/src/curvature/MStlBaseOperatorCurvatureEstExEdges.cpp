// The border extraction of the curvature operator: smooth edges along a direction, chained into contours.
#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"

#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/iterators/MStlFanContainers.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

using Base = MStlBaseOperatorCurvatureEstExBase;

namespace
{
// Puts the two points in a fixed order, so p-q and q-p give the same edge. Every lookup and
// removal in the set relies on this. std::less orders unrelated pointers consistently, which the
// plain operator does not guarantee.
Base::Edge MakeEdge(MStlPoint* p, MStlPoint* q)
{
    return std::less<MStlPoint*>()(q, p) ? Base::Edge(q, p) : Base::Edge(p, q);
}

// Keeps an edge that runs within the edge angle of the direction between exactly two triangles whose
// normals differ by less than the crease angle.
class EdgeProcessor : public Base::EdgeProcessorBase
{
public:
    EdgeProcessor(Base::EdgeSet& edges, Base::MParams const& params)
        : EdgeProcessorBase(edges), m_params(params)
    {
    }

    void operator()(MStlPoint* p, MStlPoint* q) override
    {
        MMPoint3d<double> d = static_cast<MMPoint3d<double>>(*p) - static_cast<MMPoint3d<double>>(*q);
        double const length = MMScaledLength(d.x, d.y, d.z);
        // A zero-length edge keeps a zero vector; its product with the direction is 0, so any
        // positive limit rejects it.
        if (length > 0.0)
            d = d * (1.0 / length);
        // The absolute value accepts both senses of the edge. The product is a cosine only if the
        // edge direction has unit length.
        if (std::fabs(d.Dot(m_params.m_edgeDirection)) < m_params.m_cosMaxEdgeAngle)
            return;
        // Held until the return, because the lists read below belong to the finder and the next
        // search replaces them.
        std::lock_guard<std::recursive_mutex> lock(m_finder.GetLock());
        m_finder.SetEdge(p, q, true);
        m_finder.Operate();
        // An edge with no triangle on one side, or with several, has no single pair of normals to
        // compare.
        if (m_finder.GetList(0).size() != 1 || m_finder.GetList(1).size() != 1)
            return;
        float const* a = m_finder.GetList(0)[0].m_triangle->element.GetNormal();
        float const* b = m_finder.GetList(1)[0].m_triangle->element.GetNormal();
        double const cosine = static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
                              static_cast<double>(a[2]) * b[2];
        if (cosine < m_params.m_cosMaxNormalAngle)
            return;
        m_edges->insert(MakeEdge(p, q));
    }

private:
    Base::MParams m_params;
    MNeighbourFinder m_finder;
};

// Calls the processor once for every edge of the container's triangles: an edge with a unique neighbour
// triangle once, other edges from each side.
template <class Container, class Processor>
void ForEachEdge(MCurvatureContainer<Container> const& container, Processor& processor)
{
    // Bit i stands for the edge from corner i to corner i+1, so three bits per triangle are used.
    MDataMaskBits<MStlTriangle> handled(container.GetStl()->GetMasks(), 4, 0);
    container.ForEach([&](MStlTriangle& t) {
        for (unsigned char i = 0; i < 3; ++i)
        {
            if ((handled.Get(t) >> i) & 1u)
                continue;
            handled.Set(t, static_cast<unsigned char>(handled.Get(t) | (1u << i)));
            if (MStlTriangle* n = t.FindAdjacentTriangle(i, false))
            {
                // The edge j of the neighbour whose end corner j+1 is t's corner i.
                int const k = n->GetPointIndex(t.GetPoint(i));
                if (k >= 0)
                {
                    // If t's corner i is the neighbour's corner 0, then j = (0 + 2) % 3 = 2, the
                    // edge from its corner 2 to corner 0. This relies on both triangles winding
                    // the same way.
                    int const j = (k + 2) % 3;
                    handled.Set(*n, static_cast<unsigned char>(handled.Get(*n) | (1u << j)));
                }
            }
            // An edge reported from both sides does no harm to the collected set, which holds it
            // once.
            processor(t.GetPoint(i), t.GetPoint((i + 1) % 3));
        }
    });
}
} // namespace

// Adds to the edges already in the set and does not clear it first.
template <class Container>
void CollectSmoothEdges(MCurvatureContainer<Container> const& container, Base::MParams const& params,
                        Base::EdgeSet& edges)
{
    EdgeProcessor processor(edges, params);
    ForEachEdge(container, processor);
}

// The operator's source file sees only the declaration, so each container type it is built for
// must be instantiated here.
template void CollectSmoothEdges(MCurvatureContainer<MStlBaseContainer> const&, Base::MParams const&,
                                 Base::EdgeSet&);
template void CollectSmoothEdges(MCurvatureContainer<MStlSurfaceContainer> const&, Base::MParams const&,
                                 Base::EdgeSet&);
template void CollectSmoothEdges(MCurvatureContainer<MStlTriangleListContainer> const&, Base::MParams const&,
                                 Base::EdgeSet&);
template void CollectSmoothEdges(MCurvatureContainer<MStlMarkedTrianglesContainer> const&,
                                 Base::MParams const&, Base::EdgeSet&);
template void CollectSmoothEdges(MCurvatureContainer<MStlFeatureContainer> const&, Base::MParams const&,
                                 Base::EdgeSet&);

// Uses up the edge set: each round takes one edge and extends the chain from its front, then from
// its end, until no edge fits or the chain closes. For edges 1-2, 2-3 and 1-3 starting with 1-2,
// point 3 goes in front of 1, then edge 3-2 meets the end and closes the contour 3, 1, 2.
void Base::EdgeProcessorBase::GenerateOutput(MStlSurfaceBorder* border)
{
    EdgeSet& edges = *m_edges;
    while (!edges.empty())
    {
        auto const [a, b] = *edges.begin();
        // The points were copied out above, so they stay valid; removing the edge keeps the walk
        // from using it again.
        edges.erase(edges.begin());
        MStlSurfaceBorderContour* contour = border->AddContour(nullptr);
        contour->InsertPointAtEnd(a);
        contour->InsertPointAtEnd(b);
        contour->SetIsClosed(false);
        std::unordered_set<MStlPoint const*> onContour{a, b};
        MStlPoint* first = a;
        MStlPoint* last = b;
        bool closed = false;
        for (bool front : {true, false})
        {
            MStlPoint* e = front ? first : last;
            while (!closed)
            {
                MStlContainerFanPointUnOrdered around;
                around.Set(e, nullptr);
                MStlPoint* next = nullptr;
                for (MStlPoint const* candidate : around)
                {
                    MStlPoint* n = const_cast<MStlPoint*>(candidate);
                    // Inner points of the chain are refused so the contour does not run through
                    // itself. The two ends stay allowed, since reaching the opposite one closes
                    // it.
                    if (onContour.count(n) != 0 && n != first && n != last)
                        continue;
                    if (edges.count(MakeEdge(e, n)) != 0)
                    {
                        // At a branch the first matching edge wins, and the others remain in the
                        // set for later contours.
                        next = n;
                        break;
                    }
                }
                if (next == nullptr)
                    break;
                edges.erase(MakeEdge(e, next));
                // The closing point is already on the contour, so only the flag is set and the
                // point is not inserted twice.
                if (next == (front ? last : first))
                {
                    contour->SetIsClosed(true);
                    closed = true;
                    break;
                }
                if (front)
                {
                    contour->InsertPointAtFront(next);
                    first = next;
                }
                else
                {
                    contour->InsertPointAtEnd(next);
                    last = next;
                }
                onContour.insert(next);
                e = next;
            }
            if (closed)
                break;
        }
    }
}
