#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlTriangleList.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

class MStlBase;
class MStlCADSurfaceVirtualLink;

// A named part of the mesh's skin: the triangles of one list, with the border around them. Surfaces
// partition the mesh's triangles and live in the feature tree (features create and delete them).
class MStlSurface : public MStlFeatureItem,
                    public MRegisteredObject<MRegisteredID<MStlSurface>, MStlSurface>,
                    public MDataMaskIndex
{
public:
    // Takes a mask index from the mesh's surface container; a topological surface's border takes part in
    // link edges.
    explicit MStlSurface(MStlBase* mesh, bool topological = true);
    // Releases the index, deletes the CAD link, removes every triangle and leaves the surface registry.
    ~MStlSurface() override;
    MStlSurface(MStlSurface const&) = delete;
    MStlSurface& operator=(MStlSurface const&) = delete;

    // The own name, else "Surface".
    char const* GetName() const override;

    MStlTriangleList& GetTriangleList() { return _triangles; }
    MStlTriangleList const& GetTriangleList() const { return _triangles; }
    DLIST_ELEMENT<MStlTriangle>* GetBeginTriangle() const { return _triangles.GetHead(); }
    DLIST_ELEMENT<MStlTriangle> const* GetBeginTriangleConst() const { return _triangles.GetHead(); }
    DLIST_ELEMENT<MStlTriangle>* GetEndTriangle() const { return nullptr; }
    DLIST_ELEMENT<MStlTriangle> const* GetEndTriangleConst() const { return nullptr; }
    unsigned long GetNumTriangles() const { return _triangles.GetCount(); }
    // The "Surface Changes" field: every join or leave of a triangle marks it.
    MValidityField& GetValidityField() { return _validity; }
    MStlSurfaceBorder& GetBorder() { return _border; }
    MStlSurfaceBorder const& GetBorder() const { return _border; }

    unsigned long GetSurfaceID() const { return _surfaceId; }
    void SetSurfaceID(unsigned long id) { _surfaceId = id; }

    // Moves a triangle element of any surface of this mesh into this one before `before` (at the end
    // when null).
    void MoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, DLIST_ELEMENT<MStlTriangle>* before = nullptr);
    void MoveTriangle(MStlTriangle* triangle) { MoveTriangle(DListNodeOf(triangle), nullptr); }
    // Removes one triangle of the mesh by the mesh's removal mode: mode 0 gives it back to the pool, mode
    // 1 moves it into the mesh's list of removed triangles (back to the pool when the mesh has none),
    // mode 2 keeps it. One of another surface goes through the mesh.
    void RemoveTriangle(MStlTriangle* triangle);
    // Removes every triangle (as RemoveTriangle, except that mode 2 gives them back to the pool), then
    // clears the border. The destructor and CreateBasedOnAngle remove triangles the same way.
    void ClearSurface();
    void ClearBorder() { _border.ClearBorder(); }
    // Recalculates the border when it is out of date or when forced.
    void UpdateSurface(bool force);

    // Copies of the other surface's triangles (corner order kept / first two corners exchanged), with
    // their state; degenerate ones are skipped.
    void AddSurface(MStlSurface const* source);
    void AddSurfaceInverted(MStlSurface const* source);
    // A source of this mesh moves its triangles here (inverted on request) and is deleted; one of another
    // mesh is copied (and removed from its feature with removeSource).
    void AddSurface(MStlSurface* source, bool removeSource, bool invert);
    void InvertTriangles();
    void Mark();
    void UnMark();
    // Whether every triangle of the list reports this surface.
    bool CheckTrianglePositions() const;
    // Area in user units squared / in internal units squared.
    double SurfaceArea() const;
    double SurfaceAreaIE2() const;
    // Empties this surface and regrows it from the source's first triangle over manifold edges whose
    // normals differ by at most `angle` degrees.
    void CreateBasedOnAngle(MStlSurface* source, double angle);

    // The CAD link (owned), null when none.
    MStlCADSurfaceVirtualLink* GetCADLink() const { return _cadLink; }
    virtual void SetCADLink(MStlCADSurfaceVirtualLink* link, bool const& takeOver);
    void BreakCADSurfaceLink();

private:
    void _RemoveElement(DLIST_ELEMENT<MStlTriangle>* element);

    MStlBase* _mesh;
    MValidityField _validity;
    MStlTriangleList _triangles;
    MStlSurfaceBorder _border;
    unsigned long _surfaceId = 0;
    MStlCADSurfaceVirtualLink* _cadLink = nullptr;
};
