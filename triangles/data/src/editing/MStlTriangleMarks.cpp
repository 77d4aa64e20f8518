#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

bool MStlTriangle::IsMarked() const
{
    MStlBase* mesh = GetStl();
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
