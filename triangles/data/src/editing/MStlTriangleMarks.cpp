/*
 * Carries out a triangle's mark and visibility requests, mostly by passing them to the marking
 * strategy of the mesh that owns it. A triangle without a mesh falls back on its own mark byte,
 * while the neighbour operations then do nothing. IsMarked, Mark and Unmark follow the mesh's
 * current mark mode, with mode 0 going to the strategy's plain calls; ToggleMark uses the plain
 * calls whatever the mode is.
 */
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

bool MStlTriangle::IsMarked() const
{
    MStlBase* mesh = GetStl();
    // Without a mesh there is no current mode, so only bit 0 counts: a byte of 4 reads as unmarked
    // here.
    if (mesh == nullptr)
        return (m_marks & 1u) != 0;
    unsigned char const mode = mesh->GetMarkMode();
    IStlMarkTriangles const& strategy = mesh->GetMarkTriangles();
    return mode == 0 ? strategy.IsTriangleMarked(*this) : strategy.IsTriangleMarkedInMode(*this, mode);
}

void MStlTriangle::Mark()
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
    {
        // Replaces the whole byte, so bits set earlier by MarkInMode are lost.
        m_marks = 1;
        return;
    }
    unsigned char const mode = mesh->GetMarkMode();
    IStlMarkTriangles& strategy = mesh->GetMarkTriangles();
    if (mode == 0)
        strategy.MarkTriangle(*this);
    else
        strategy.MarkTriangleInMode(*this, mode);
}

void MStlTriangle::Unmark()
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
    {
        m_marks = 0;
        return;
    }
    unsigned char const mode = mesh->GetMarkMode();
    IStlMarkTriangles& strategy = mesh->GetMarkTriangles();
    if (mode == 0)
        strategy.UnmarkTriangle(*this);
    else
        strategy.SetTriangleBits(*this, strategy.GetTriangleBits(*this) & ~(1u << mode));
}

MStlMarkedTrianglesInfo& MStlBase::GetMarkedTrianglesInfo() const
{
    return _markTriangles->GetMarkedTrianglesInfo();
}

namespace
{
// The strategy of the triangle's mesh, or null.
IStlMarkTriangles* StrategyOf(MStlTriangle const& t)
{
    MStlBase* mesh = t.GetStl();
    return mesh != nullptr ? &mesh->GetMarkTriangles() : nullptr;
}

// Drops the triangle's marks whether it is being shown or hidden, then sets the flag and
// invalidates the mesh's Visibility field so that what depends on it is refreshed.
void SetVisible(MStlTriangle& t, bool visible)
{
    if (IStlMarkTriangles* s = StrategyOf(t))
        s->UnmarkTriangle(t);
    else
        t.SetMarkByte(0);
    t.SetVisibleFlag(visible);
    if (MStlBase* mesh = t.GetStl())
        mesh->InvalidateField(MStlValidity::Visibility);
}
} // namespace

void MStlTriangle::MarkInMode(unsigned char mode)
{
    // With a mesh the mode is passed on unchanged. Without one it is reduced to 0..7 to fit the
    // byte, so mode 9 sets bit 1; bits already set are kept.
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->MarkTriangleInMode(*this, mode);
    else
        m_marks = static_cast<unsigned char>(m_marks | (1u << (mode & 7u)));
}

unsigned char MStlTriangle::GetMarkMode() const
{
    // The lowest set bit wins, so 1100 gives 2. The result 0 stands both for bit 0 and for no mark
    // at all, so it can't tell whether the triangle is marked.
    for (unsigned char m = 0; m < 8; ++m)
        if ((m_marks & (1u << m)) != 0)
            return m;
    return 0;
}

void MStlTriangle::ToggleMark()
{
    IStlMarkTriangles* s = StrategyOf(*this);
    // Any set bit counts as marked here, so a byte of 4 toggles to 0 and not to 1.
    if (s == nullptr)
        m_marks = m_marks != 0 ? 0 : 1;
    else if (s->IsTriangleMarked(*this))
        s->UnmarkTriangle(*this);
    else
        s->MarkTriangle(*this);
}

void MStlTriangle::MakeVisible()
{
    // The check matters because SetVisible also unmarks: a triangle that is already visible keeps
    // its marks.
    if (!IsVisible())
        SetVisible(*this, true);
}

void MStlTriangle::MakeInvisible()
{
    if (IsVisible())
        SetVisible(*this, false);
}

void MStlTriangle::ToggleVisibility()
{
    // Always a real change of state, so the marks are always dropped.
    SetVisible(*this, !IsVisible());
}

void MStlTriangle::MarkAllNeighbours(bool onlyVisible)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->MarkAllNeighboursOf(*this, onlyVisible);
}

void MStlTriangle::UnmarkAllNeighbours(bool onlyVisible)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->UnmarkAllNeighboursOf(*this, onlyVisible);
}

void MStlTriangle::UnmarkAllMarkedNeighbours()
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->UnmarkAllMarkedNeighboursOf(*this);
}

void MStlTriangle::MarkAllSurfaceNeighbours(char onlyVisible, float minCosine, bool acrossSurfaces)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->MarkAllSurfaceNeighboursOf(*this, onlyVisible, minCosine, acrossSurfaces);
}

void MStlTriangle::UnmarkAllSurfaceNeighbours(char onlyVisible, float minCosine, bool acrossSurfaces)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->UnmarkAllSurfaceNeighboursOf(*this, onlyVisible, minCosine, acrossSurfaces);
}

void MStlTriangle::MarkAllCurvatureNeighbours(char onlyVisible, double bound, bool above, bool acrossSurfaces)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->MarkAllCurvatureNeighboursOf(*this, onlyVisible, bound, above, acrossSurfaces);
}

void MStlTriangle::UnmarkAllCurvatureNeighbours(char onlyVisible, double bound, bool above, bool acrossSurfaces)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->UnmarkAllCurvatureNeighboursOf(*this, onlyVisible, bound, above, acrossSurfaces);
}

void MStlTriangle::MarkAllNeighboursWithSameColor(char onlyVisible)
{
    if (IStlMarkTriangles* s = StrategyOf(*this))
        s->MarkAllNeighboursWithSameColorOf(*this, onlyVisible);
}
