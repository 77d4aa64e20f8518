#pragma once

#include "triangles/data/editing/MStlGrowBorder.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

class MProjector;

// A region grower that keeps its border a simple polygon in a projection plane: new border points are
// projected with the grower's own projector, and before a step the new corners are tested (test level 1)
// and, at level 2, the new border edges are tested for crossing existing ones. With the test queue on it
// grows only from border points whose outgoing edge is new and tests crossings against the region's open
// edges, kept in two ordered sets split by a sweep position. Integer crossing tests are exact.
class MStlGrowBorderWithIntersectionTest : public MStlGrowBorder
{
public:
    // An open edge of the region: its x range, the y at each end and whether its first point has the
    // smaller x (mesh coordinates, internal units).
    struct MEdge
    {
        long xMin, xMax, yAtMin, yAtMax;
        bool forward;
        bool operator<(MEdge const& o) const
        {
            return std::tie(xMin, xMax, yAtMin, yAtMax, forward) <
                   std::tie(o.xMin, o.xMax, o.yAtMin, o.yAtMax, o.forward);
        }
    };

    MStlGrowBorderWithIntersectionTest();
    ~MStlGrowBorderWithIntersectionTest() override;

    // Empties the edge sets and the queue.
    void Clear();
    MProjector& GetProjector() { return *_projector; }
    // 0 no test, 1 corner tests, 2 corner and crossing tests.
    unsigned char testLevel = 0;
    // Queue-driven growing and open-edge sets.
    bool useTestQueue = false;

    void Grow() override;
    void ProcessNewBorderPoint(MStlBorderPoint* point) override;
    void OnNewExpandTest(MStlBorderPoint* point, MStlBorderContour* contour) override;
    void OnRemoveExpandTest(MStlBorderPoint* point, MStlBorderContour* contour) override;
    bool CurrentPointIsExpandable() override;
    void AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element) override;

    // Whether segment a-b crosses the border (edges on a or b not counted; a touching at an end of both
    // does not count).
    bool INTERSECTS_WITH(MStlPoint* a, MStlPoint* b);
    // The same question against the open-edge sets.
    bool IntersectsNewGrowing(MStlPoint* a, MStlPoint* b);
    // Moves open edges between the active and the parked set for the sweep position x.
    void SetLine(long x);

    std::size_t GetNumActiveEdges() const { return _active.size(); }
    std::size_t GetNumParkedEdges() const { return _parked.size(); }
    std::size_t GetQueueLength() const { return _queue.size(); }

private:
    using Entry = std::pair<MStlBorderPoint*, MStlBorderContour*>;

    // The base test's classified step passes the corner (and crossing) tests.
    bool _StepIsAllowed();
    void _ToggleEdge(MStlPoint const* a, MStlPoint const* b);

    std::unique_ptr<MProjector> _projector;
    std::multiset<MEdge> _active;
    std::multiset<MEdge> _parked;
    std::list<Entry> _queue;
    std::map<Entry, std::list<Entry>::iterator> _index;
    std::list<Entry>::iterator _cursor;
};
