#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cstddef>

class MStlBase;
class MStlTexture;

// Inside-test of a texture's border: a triangle is inside when the texture covers it.
struct TextureBorderPredicate
{
    MStlTexture* texture; // not owned
    MStlBase* mesh;       // the texture's mesh, which gives the neighbours
    bool IsInside(MStlTriangle const* triangle) const;
    MStlBase* GetStl() const { return mesh; }
};

// Fills `border` (cleared first) with the closed contours of mesh edges that separate the triangles of
// [begin, end) that the predicate calls inside from the others or from open edges. The iterator yields
// triangle list elements; the predicate gives IsInside(triangle) and GetStl(). Each contour runs with the
// inside on the side of the triangles' orientation. Uses the status bytes of the range (edge bits 1, 2,
// 4). A walk is bounded by the range's edges and stops at a neighbour lacking the pivot; such a contour
// stays open.
template <class Iterator, class Predicate>
void CreateBorderOfArea(Iterator begin, Iterator end, MStlSurfaceBorder* border, Predicate const& predicate)
{
    border->ClearBorder();
    std::size_t edges = 0;
    for (Iterator it = begin; it != end; ++it)
    {
        (*it)->element.SetStatus(0);
        edges += 3;
    }
    MStlNeighbourCache& neighbours = predicate.GetStl()->GetNeighbourCache();
    auto neighbour = [&](MStlTriangle& t, int k) {
        MStlTriangle* n = nullptr;
        neighbours._ValidateNeighbour(t, static_cast<unsigned char>(k), n);
        return n;
    };
    auto isBorder = [&](MStlTriangle& t, int k, MStlTriangle*& n) {
        n = neighbour(t, k);
        return predicate.IsInside(&t) && (n == nullptr || !predicate.IsInside(n));
    };
    for (Iterator it = begin; it != end; ++it)
    {
        MStlTriangle& start = (*it)->element;
        for (int i = 0; i < 3; ++i)
        {
            MStlTriangle* n = nullptr;
            if ((start.GetStatus() & (1u << i)) != 0 || !isBorder(start, i, n))
                continue;
            MStlSurfaceBorderContour* contour = border->AddContour(nullptr);
            contour->SetIsClosed(false);
            start.SetStatus(static_cast<unsigned char>(start.GetStatus() | (1u << i)));
            MStlPoint* p = start.GetPoint((i + 1) % 3);
            MStlPoint* first = p;
            contour->InsertPointAtEnd(p);
            MStlTriangle* c = &start;
            int e = (i + 1) % 3;
            MStlPoint* q = c->GetPoint((e + 1) % 3);
            for (std::size_t steps = 0; !contour->IsClosed() && steps <= edges; ++steps)
            {
                if (isBorder(*c, e, n))
                {
                    c->SetStatus(static_cast<unsigned char>(c->GetStatus() | (1u << e)));
                    if (q == first)
                    {
                        contour->SetIsClosed(true);
                        break;
                    }
                    contour->InsertPointAtEnd(q);
                    p = q;
                    e = (e + 1) % 3;
                    q = c->GetPoint((e + 1) % 3);
                }
                else
                {
                    int const corner = n->GetPointIndex(p);
                    if (corner < 0)
                        break;
                    c = n;
                    e = corner;
                    q = c->GetPoint((corner + 1) % 3);
                }
            }
            break;
        }
    }
}
