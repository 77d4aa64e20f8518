/*
 * Keeps count of the triangles whose extent meets a view rectangle and flags them through their
 * view state. A full update transforms the points, stores in each status byte which sides of the
 * rectangle the point satisfies, and combines those bytes per triangle. Added and removed
 * triangles are then judged from the stored bytes without a new transformation. The count
 * therefore relies on nothing else writing the points' status bytes, as
 * MStlBase::InitStatusOfPoints does.
 */
#include "triangles/data/attributes/MStlTrianglesInView.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstring>

namespace
{
constexpr MStlCallBackEventID FollowedEvents[] = {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED,
                                                  STL_EVENT_POINT_REPLACED_IN_TRIANGLE,
                                                  STL_EVENT_TRIANGLE_INVERTED};

// Joins the corners' bits, so 15 means that for each side some corner lies within it. A corner
// left of the view has 13 and one to the right 14; together they give 15, and a triangle spanning
// the view counts although no corner is inside. Three corners on the left stay at 13.
unsigned char CornerBits(MStlTriangle const& t)
{
    unsigned char bits = 0;
    for (int k = 0; k < 3; ++k)
        if (MStlPoint const* p = t.GetPoint(k))
            bits = static_cast<unsigned char>(bits | p->GetStatusByte());
    return bits;
}
} // namespace

MStlTrianglesInView::MStlTrianglesInView(MStlBase* mesh)
    : MStlCallback(mesh), _mesh(mesh),
      _bit(mesh->GetValidity()._IndexToPtr(MStlValidity::Geometry), "MStlTrianglesInView")
{
}

MStlTrianglesInView::~MStlTrianglesInView()
{
    _bit.Unregister();
}

void MStlTrianglesInView::Enable(bool on)
{
    if (on == _enabled)
        return;
    _enabled = on;
    for (MStlCallBackEventID id : FollowedEvents)
        on ? _EnableEvent(id) : _DisableEvent(id);
    // Catches up with changes made while the events were off; a result that is still valid is
    // kept.
    if (on && !_bit.IsValid())
        _Update();
}

void MStlTrianglesInView::SetTransformationToView(double const* values)
{
    if (std::memcmp(values, _toView, sizeof _toView) == 0)
        return;
    std::memcpy(_toView, values, sizeof _toView);
    _bit.Invalidate();
}

void MStlTrianglesInView::SetViewBoundingBox(long xMin, long xMax, long yMin, long yMax)
{
    // The stored order is xMin, yMin, xMax, yMax, unlike that of the parameters.
    if (xMin == _view[0] && yMin == _view[1] && xMax == _view[2] && yMax == _view[3])
        return;
    _view[0] = xMin;
    _view[1] = yMin;
    _view[2] = xMax;
    _view[3] = yMax;
    _bit.Invalidate();
}

void MStlTrianglesInView::_Update()
{
    MMTransformMatrix m;
    m.MakeFromDouble16(_toView);
    float const xMin = static_cast<float>(_view[0]), yMin = static_cast<float>(_view[1]);
    float const xMax = static_cast<float>(_view[2]), yMax = static_cast<float>(_view[3]);
    MStlPointList& points = _mesh->GetPointList();
    for (auto it = points.Begin(); it != points.End(); ++it)
    {
        MMPoint3d<float> const q =
            m(MMPoint3d<float>(static_cast<float>(it->GetX()), static_cast<float>(it->GetY()),
                               static_cast<float>(it->GetZ())),
              false);
        unsigned char s = 0;
        // The limits are inclusive, so a point exactly on the border satisfies that side.
        s |= q.x <= xMax ? 1 : 0;
        s |= q.x >= xMin ? 2 : 0;
        s |= q.y <= yMax ? 4 : 0;
        s |= q.y >= yMin ? 8 : 0;
        it->SetStatusByte(s);
    }
    _count = 0;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        t.SetViewState(0);
        if (CornerBits(t) == 15)
        {
            t.SetViewState(1);
            ++_count;
        }
    });
    _bit.SetValidated();
}

void MStlTrianglesInView::OnTriangleAdded(MStlTriangle* t)
{
    t->SetViewState(0);
    if (CornerBits(*t) == 15)
    {
        t->SetViewState(1);
        ++_count;
    }
    _bit.SetValidated();
}

void MStlTrianglesInView::OnTriangleRemove(MStlTriangle* t)
{
    // Uses the corners' stored bits, so it has to run while the triangle still has its points. The
    // second test keeps the count from dropping below zero.
    if (CornerBits(*t) == 15 && _count > 0)
        --_count;
    _bit.SetValidated();
}

void MStlTrianglesInView::_OnStlBaseEvent(MStlCallBackEventID id,
                                          MStlCallBackEventParameters const& parameters)
{
    if (id == STL_EVENT_TRIANGLE_ADDED && parameters.m_triangle != nullptr)
        OnTriangleAdded(parameters.m_triangle);
    else if (id == STL_EVENT_TRIANGLE_REMOVED && parameters.m_triangle != nullptr)
        OnTriangleRemove(parameters.m_triangle);
}
