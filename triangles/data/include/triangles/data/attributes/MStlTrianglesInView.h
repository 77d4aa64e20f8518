#pragma once

#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MValidity.h"

class MStlBase;
class MStlTriangle;

// Tracks which triangles of the main feature overlap a view rectangle after a transformation to view:
// a triangle is in view (view state 1) when the bounding rectangle of its transformed corners meets the
// rectangle. Disabled after construction; enabling needs the transformation and rectangle set first.
class MStlTrianglesInView : public MStlCallback
{
public:
    // Bound to the mesh, bit registered on validity field 0, identity transformation, empty rectangle.
    explicit MStlTrianglesInView(MStlBase* mesh);
    ~MStlTrianglesInView() override;

    // Switching on follows events 1 to 4 and recalculates when out of date; off stops following them.
    void Enable(bool on);
    bool IsEnabled() const { return _enabled; }
    // 16 values in the order MMTransformMatrix::MakeFromDouble16 takes; marks the result out of date
    // when they differ byte for byte.
    void SetTransformationToView(double const* values);
    // Arguments x min, x max, y min, y max (internal units of the transformed coordinates).
    void SetViewBoundingBox(long xMin, long xMax, long yMin, long yMax);
    bool IsTriangleInView(MStlTriangle const& t) const { return t.GetViewState() == 1; }
    // Number of triangles in view.
    unsigned long GetCount() const { return _count; }

    void OnTriangleAdded(MStlTriangle* t);
    void OnTriangleRemove(MStlTriangle* t);
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    // Recomputes the points' side bits and every triangle's view state.
    void _Update();

private:
    MStlBase* _mesh;
    MValidityBit _bit;
    double _toView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    long _view[4] = {0, 0, 0, 0}; // x min, y min, x max, y max
    unsigned long _count = 0;
    bool _enabled = false;
};
