#pragma once

#include "triangles/data/MDataMask.h"
#include "triangles/data/MStlTriangleList.h"
#include "triangles/data/MValidity.h"

class MStlBase;

// A surface of the mesh's main feature: its triangle list, its mask index and the validity field its
// cached values register with. The surface code completes it with borders and CAD links.
class MStlSurface : public MDataMaskIndex
{
public:
    // Takes a mask index from the mesh's surface container.
    explicit MStlSurface(MStlBase* mesh);
    // Removes its triangles and gives the index back.
    ~MStlSurface();
    MStlSurface(MStlSurface const&) = delete;
    MStlSurface& operator=(MStlSurface const&) = delete;

    MStlTriangleList& GetTriangleList() { return _triangles; }
    MStlTriangleList const& GetTriangleList() const { return _triangles; }
    DLIST_ELEMENT<MStlTriangle>* GetBeginTriangle() const { return _triangles.GetHead(); }
    DLIST_ELEMENT<MStlTriangle>* GetEndTriangle() const { return nullptr; }
    unsigned long GetNumTriangles() const { return _triangles.GetCount(); }
    MValidityField& GetValidityField() { return _validity; }
    MStlBase* GetStl() const { return _mesh; }

private:
    MStlBase* _mesh;
    MValidityField _validity;
    MStlTriangleList _triangles;
};
