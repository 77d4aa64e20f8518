#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "triangles/data/storage/MStlHybrid.h"

#include <vector>

// The border of a mesh's marked triangles, kept with the information on the marks.

namespace
{
// The triangles along edge a -> b, by the direction in which they hold it, in the order of a's
// neighbour array.
void TrianglesAlongEdge(MStlPoint const* a, MStlPoint const* b, std::vector<MStlTriangle*>& same,
                        std::vector<MStlTriangle*>& opposite)
{
    same.clear();
    opposite.clear();
    if (!a->HasNeighbourArray())
        return;
    for (std::uint32_t i = 0; i < a->GetNumTriangles(); ++i)
    {
        MStlTriangle* t = TriangleOf(a->GetNeighbour(i));
        int const ia = t->GetPointIndex(a);
        int const ib = t->GetPointIndex(b);
        if (ia < 0 || ib < 0)
            continue;
        if ((ia + 1) % 3 == ib)
            same.push_back(t);
        else
            opposite.push_back(t);
    }
}
} // namespace

void MStlMarkedTrianglesInfo::_DeleteBorder(MStlSurfaceBorder* border)
{
    delete border;
}

void MStlMarkedTrianglesInfo::SetBorderOfMarkedTriangles(bool keep)
{
    _keepBorder = keep;
    if (!keep)
        _border.reset();
}

bool MStlMarkedTrianglesInfo::_IsEdgeOfBorderMarked(MStlTriangle& t, unsigned char edge,
                                                    MStlTriangle*& neighbour) const
{
    neighbour = nullptr;
    if (!_strategy->IsTriangleMarked(t))
        return false;
    std::vector<MStlTriangle*> same, opposite;
    TrianglesAlongEdge(t.GetPoint(edge), t.GetPoint((edge + 1) % 3), same, opposite);
    unsigned int const bits = _strategy->GetTriangleBits(t);
    bool const visible = t.IsVisible();
    if (same.size() == 1 && opposite.size() == 1)
    {
        neighbour = opposite[0];
        if (_strategy->GetTriangleBits(*neighbour) == bits && neighbour->IsVisible() == visible)
            return false;
    }
    if (same.size() <= 1 && opposite.size() < 2)
        return true;
    // Non-manifold edge: the n-th like-marked triangle of t's direction pairs with the n-th like-marked
    // triangle of the other direction.
    auto alike = [&](MStlTriangle const* u) {
        return _strategy->GetTriangleBits(*u) == bits && u->IsVisible() == visible;
    };
    std::size_t position = 0;
    for (MStlTriangle* u : same)
    {
        if (!alike(u))
            continue;
        ++position;
        if (u == &t)
            break;
    }
    for (MStlTriangle* u : opposite)
        if (alike(u) && --position == 0)
        {
            neighbour = u;
            return false;
        }
    return true;
}

void MStlMarkedTrianglesInfo::_CalculateBorder()
{
    if (!_borderBitRegistered)
    {
        _borderBit.Register(&_strategy->GetValidityField(), "Border of Marked Triangles");
        _borderBit.Register(_mesh->GetValidity()._IndexToPtr(MStlValidity::Topology),
                            "Border of Marked Triangles");
        _borderBitRegistered = true;
    }
    if (!_keepBorder)
        return;
    if (_border == nullptr)
        _border.reset(new MStlSurfaceBorder(_mesh));
    _border->ClearBorder();
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        _mesh->InitStatusOfTriangles(0);
        auto traced = [](MStlTriangle const& t, unsigned char e) { return (t.GetStatus() & (1u << e)) != 0; };
        auto setTraced = [](MStlTriangle& t, unsigned char e) {
            t.SetStatus(static_cast<unsigned char>(t.GetStatus() | (1u << e)));
        };
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlTriangle& start = node->element;
            for (unsigned char e = 0; e < 3; ++e)
            {
                MStlTriangle* neighbour = nullptr;
                if (traced(start, e) || !_IsEdgeOfBorderMarked(start, e, neighbour))
                    continue;
                MStlSurfaceBorderContour* contour = _border->AddContour(nullptr);
                contour->SetIsClosed(false);
                setTraced(start, e);
                MStlPoint* const first = start.GetPoint((e + 1) % 3);
                contour->InsertPointAtEnd(first);
                MStlTriangle* current = &start;
                unsigned char edge = static_cast<unsigned char>((e + 1) % 3);
                // Turns around one point without reaching a border edge: more than the point's triangles
                // means the walk goes round in circles (a region that is not consistently oriented).
                std::uint32_t turns = 0;
                while (true)
                {
                    MStlPoint* const p = current->GetPoint(edge);
                    MStlPoint* const c = current->GetPoint((edge + 1) % 3);
                    if (_IsEdgeOfBorderMarked(*current, edge, neighbour))
                    {
                        turns = 0;
                        if (c == first)
                        {
                            setTraced(*current, edge);
                            contour->SetIsClosed(true);
                            break;
                        }
                        if (traced(*current, edge))
                            break;
                        setTraced(*current, edge);
                        contour->InsertPointAtEnd(c);
                        edge = static_cast<unsigned char>((edge + 1) % 3);
                        continue;
                    }
                    int const k = neighbour != nullptr ? neighbour->GetPointIndex(p) : -1;
                    if (k < 0 || ++turns > p->GetNumTriangles() + 1u)
                        break;
                    current = neighbour;
                    edge = static_cast<unsigned char>(k);
                }
            }
        });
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
