#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlPoint.h"

class MStlBase;

// The element-container policy of operators that work on a whole mesh: it binds the mesh and can mark
// the points that belong to it (all of them) in a one-bit point mask.
class MStlBaseContainer
{
public:
    explicit MStlBaseContainer(MStlBase* mesh) : _mesh(mesh) {}
    ~MStlBaseContainer() { ClearPointsContainer(); }
    MStlBaseContainer(MStlBaseContainer const&) = delete;
    MStlBaseContainer& operator=(MStlBaseContainer const&) = delete;

    // Builds the mask (1 for every point of the mesh) unless one exists; records the point count. On
    // failure no mask is kept and the exception leaves.
    void CreatePointsContainer();
    // Deletes the mask.
    void ClearPointsContainer();
    // The whole mesh keeps every point: nothing to replace.
    template <class It> void ReplacePointsPointers(It&, MStlPoint*) {}

    MStlBase* GetStl() const { return _mesh; }
    MDataMaskBits<MStlPoint>* GetPointsMask() const { return _points; }
    unsigned long GetNumRecordedPoints() const { return _numPoints; }

private:
    MStlBase* _mesh;
    MDataMaskBits<MStlPoint>* _points = nullptr;
    unsigned long _numPoints = 0;
};
