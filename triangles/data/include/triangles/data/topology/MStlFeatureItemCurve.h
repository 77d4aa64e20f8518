#pragma once

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

class MStlFeatureItemCurveSet;

// A polyline or polygon of mesh points held by a feature (or by a curve set): a border contour that is
// also a feature item. Every change of its points marks the mesh's curves field (4).
class MStlFeatureItemCurve : public MStlFeatureItem, public MStlSurfaceBorderContour
{
public:
    // An empty closed curve of the mesh.
    explicit MStlFeatureItemCurve(MStlBase* mesh);
    ~MStlFeatureItemCurve() override;
    // Points, closed flag, values and breakpoints, then the name.
    MStlFeatureItemCurve& operator=(MStlFeatureItemCurve const& source);
    MStlFeatureItemCurve& operator=(MStlSurfaceBorderContour const& source);

    using MStlFeatureItem::GetStl;
    // The own name, else "Curve".
    char const* GetName() const override;
    // The curve set that holds this curve, or null.
    MStlFeatureItemCurveSet* GetParentCurveSet() const;
    // A new empty curve next to this one (in its set, else in its feature); null when not accepted.
    MStlFeatureItemCurve* AddNewCurveToParent();
    // Sets the stored breakpoint flag of every point from the turns and attachments of the curve.
    void ComputeBreakpointInfo();

    void RemovePoint(MStlSurfaceBorderPoint* point, bool release) override;
    void InvertPointOrder() override;
    void Clear() override;
    void SetIsClosed(bool closed) override;
    MStlSurfaceBorderPoint* _CreatePoint(MStlPoint* point) override;
    void _InsertAfter(MStlSurfaceBorderPoint* point, MStlSurfaceBorderPoint* after) override;
    void _InsertAtEnd(MStlSurfaceBorderPoint* point) override;
    MStlSurfaceBorderPoint* _RemoveFirstPoint() override;

private:
    void _Mark() const;
};

// A group of curves: a border (no surface, not topological, never recalculated) that is a feature item
// and owns its curves.
class MStlFeatureItemCurveSet : public MStlFeatureItem, public MStlSurfaceBorder
{
public:
    explicit MStlFeatureItemCurveSet(MStlBase* mesh);
    ~MStlFeatureItemCurveSet() override;
    // The source's curves (copies, with their names), then the set's name.
    MStlFeatureItemCurveSet& operator=(MStlFeatureItemCurveSet const& source);

    using MStlFeatureItem::GetStl;
    // The own name, else "Curve Set".
    char const* GetName() const override;
    // Always a new curve of the set's mesh (a copy of the given contour when one is given).
    MStlSurfaceBorderContour* AddContour(MStlSurfaceBorderContour* contour) override;
    // A copy of the curve (a new empty one for null).
    MStlFeatureItemCurve* AddCurve(MStlFeatureItemCurve* curve);
    // Joins an open curve of the same mesh end to end with an open curve of this set (with reversed set
    // also last-to-last and first-to-first); a closed curve, or one that joins nothing, is added as a copy.
    // A joined curve that closes takes no further points: the rest of the curve, from the point that
    // closed it on, is joined again in the same way as a curve of its own.
    void ConcatenateCurve(MStlFeatureItemCurve* curve, bool reversed);
    void ConcatenateCurve(MStlFeatureItemCurveSet* set, bool reversed);
    void Recalculate() override {}
};

class MStlFeatureCurveList : public MStlFeatureItemList<MStlFeatureItemCurve>
{
public:
    using MStlFeatureItemList<MStlFeatureItemCurve>::MStlFeatureItemList;
    MStlFeatureItemCurve* GetCurve(unsigned long const& i) const { return GetItem(i); }
    // 1 name, 2 number of edges, 3 total length.
    void Sort(eSortType type, bool reverse);
};

class MStlFeatureCurveSetList : public MStlFeatureItemList<MStlFeatureItemCurveSet>
{
public:
    using MStlFeatureItemList<MStlFeatureItemCurveSet>::MStlFeatureItemList;
    MStlFeatureItemCurveSet* GetCurveSet(unsigned long const& i) const { return GetItem(i); }
    // 1 name, 2 number of edges.
    void Sort(eSortType type, bool reverse);
};
