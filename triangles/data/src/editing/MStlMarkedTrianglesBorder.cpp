#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>
#include <vector>

// The border of a mesh's marked triangles, kept with the information on the marks.

namespace
{
// A directed edge of a marked triangle on the border, and whether a contour took it yet.
struct BorderEdge
{
    MStlPoint* from;
    MStlPoint* to;
    bool used;
};
} // namespace

void MStlMarkedTrianglesInfo::_DeleteBorder(MStlSurfaceBorder* border)
{
    delete border;
}

void MStlMarkedTrianglesInfo::_CalculateBorder()
{
    if (!_borderBitRegistered)
    {
        _borderBit.Register(&_strategy->GetValidityField(), "Border Of Marked Triangles");
        _borderBit.Register(_mesh->GetValidity()._IndexToPtr(MStlValidity::Topology),
                            "Border Of Marked Triangles");
        _borderBitRegistered = true;
    }
    if (_border == nullptr)
        _border.reset(new MStlSurfaceBorder(_mesh));
    _border->ClearBorder();
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        std::vector<BorderEdge> edges;
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlTriangle& t = node->element;
            if (!_strategy->IsTriangleMarked(t))
                return;
            for (unsigned char k = 0; k < 3; ++k)
            {
                MStlTriangle const* across = t.FindAdjacentTriangle(k, false);
                if (across == nullptr || !_strategy->IsTriangleMarked(*across))
                    edges.push_back({t.GetPoint(k), t.GetPoint((k + 1) % 3), false});
            }
        });
        // Edges by start point, for chaining; contours start in mesh order.
        std::vector<std::size_t> byStart(edges.size());
        for (std::size_t i = 0; i < byStart.size(); ++i)
            byStart[i] = i;
        auto less = [&](std::size_t a, std::size_t b) {
            return std::less<MStlPoint*>()(edges[a].from, edges[b].from) ||
                   (edges[a].from == edges[b].from && a < b);
        };
        std::sort(byStart.begin(), byStart.end(), less);
        auto nextFrom = [&](MStlPoint* p) -> BorderEdge* {
            auto it = std::lower_bound(byStart.begin(), byStart.end(), p, [&](std::size_t i, MStlPoint* q) {
                return std::less<MStlPoint*>()(edges[i].from, q);
            });
            for (; it != byStart.end() && edges[*it].from == p; ++it)
                if (!edges[*it].used)
                    return &edges[*it];
            return nullptr;
        };
        for (BorderEdge& first : edges)
        {
            if (first.used)
                continue;
            MStlSurfaceBorderContour* contour = _border->AddContour(nullptr);
            BorderEdge* edge = &first;
            // Each step takes one unused edge, so a contour ends after at most all edges.
            while (true)
            {
                edge->used = true;
                contour->InsertPointAtEnd(edge->from);
                if (edge->to == first.from)
                    break;
                BorderEdge* next = nextFrom(edge->to);
                if (next == nullptr)
                {
                    contour->InsertPointAtEnd(edge->to);
                    contour->SetIsClosed(false);
                    break;
                }
                edge = next;
            }
        }
    }
    _borderBit.SetValidated();
}

MStlSurfaceBorder* MStlBase::GetBorderOfMarkedTriangles()
{
    MStlMarkedTrianglesInfo& info = GetMarkedTrianglesInfo();
    if (info.GetBorder() == nullptr || !info.IsBorderValid())
        info._CalculateBorder();
    return info.GetBorder();
}

void MStlBase::ClearBorderOfMarkedTrianglesIfInvalid()
{
    MStlMarkedTrianglesInfo& info = GetMarkedTrianglesInfo();
    if (info.GetBorder() != nullptr && !info.IsBorderValid())
        info.GetBorder()->ClearBorder();
}
