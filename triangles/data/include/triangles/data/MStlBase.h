#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "triangles/data/MDataMask.h"
#include "triangles/data/MStlBaseMasks.h"
#include "triangles/data/MStlCallback.h"
#include "triangles/data/MStlColorMasks.h"
#include "triangles/data/MStlElementPools.h"
#include "triangles/data/MStlHybrid.h"
#include "triangles/data/MStlMaterial.h"
#include "triangles/data/MStlPointList.h"
#include "triangles/data/MStlSurface.h"
#include "triangles/data/MValidity.h"

#include <vector>

// The triangle mesh, as far as its points, triangles, pools, masks, events and validity fields need it:
// it owns them and offers the few mesh-wide operations they call (neighbour switch, point replacement,
// triangle removal, memory optimisation). The mesh's full interface is built on this.
class MStlBase : public MDataMaskIndex
{
public:
    // An empty mesh in standard storage that keeps neighbour information; takes its index among the
    // process-wide whole-mesh masks.
    MStlBase();
    // Raises event 0 first, then takes every part apart and leaves the registry of meshes.
    virtual ~MStlBase();
    MStlBase(MStlBase const&) = delete;
    MStlBase& operator=(MStlBase const&) = delete;

    MStlValidity& GetValidity() { return _validity; }
    // Marks validity field i (0 to 11) out of date.
    void InvalidateField(int i) { _validity.Invalidate(i); }
    MStlCallbacks& _GetCallbacks() { return *_callbacks; }
    // Raises an event when anybody listens (one emptiness test otherwise).
    bool _HasCallbacks(MStlCallBackEventID id) const { return _callbacks->_HasCallbacks(id); }
    void _RaiseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
    {
        _callbacks->_Raise(id, p);
    }

    MStlBaseMasks& GetMasks() { return *_masks; }
    MStlMemoryPool& GetMemoryPool() { return *_pool; }
    MStlPointList& GetPointList() { return *_points; }
    MStlPointList const& GetPointList() const { return *_points; }
    MStlColorMasks& GetColorMasks() { return *_colorMasks; }
    MStlHybrid& GetHybrid() { return _hybrid; }
    MStlHybrid const& GetHybrid() const { return _hybrid; }
    MStlMaterial& GetMaterial() { return _material; }

    // The surfaces of the main feature in order.
    MStlSurface* AddNewSurface();
    unsigned long GetNumSurfaces() const { return static_cast<unsigned long>(_surfaces.size()); }
    MStlSurface* GetSurface(unsigned long i) const { return _surfaces[i]; }
    unsigned long GetNumTriangles() const;

    // A triangle of three points in surface i (made when the mesh has no surface yet); null for corners
    // that are not pairwise different.
    MStlTriangle* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2, unsigned long surface = 0);
    // Removes the triangle from its surface (its node goes back to the pool).
    virtual void RemoveTriangle(MStlTriangle* triangle);

    bool GetKeepNeighbourInfo() const { return _keepNeighbourInfo; }
    // Switching on sets every point's touched bit and rebuilds the arrays in mesh order; off frees them.
    void SetKeepNeighbourInfo(bool keep);

    // Every triangle of `replaced` takes `kept` instead (needs neighbour information); raises event 20.
    void ReplacePointByPoint(MStlPoint* replaced, MStlPoint* kept);

    // Compacts the pools and then the mask indices.
    void OptimiseMemory();

    // The current mark mode (0 to 7).
    unsigned char GetMarkMode() const { return _markMode; }
    void SetMarkMode(unsigned char mode) { _markMode = mode & 7u; }

    // The cached extremes (and the extended extremes) that adding points widens.
    M3DBoundingBox<long>& GetExtremes() { return _extremes; }
    M3DBoundingBox<long>& GetExtendedExtremes() { return _extendedExtremes; }
    void _WidenExtremes(long x, long y, long z);

    // Calls f(node) for every triangle node in mesh order (surfaces in order, each list head to tail).
    template <class F> void ForEachTriangle(F&& f) const
    {
        for (MStlSurface* surface : _surfaces)
            for (auto* node = surface->GetBeginTriangle(); node != nullptr;)
            {
                auto* next = node->next;
                f(node);
                node = next;
            }
    }

private:
    MStlValidity _validity;
    MStlCallbacks* _callbacks = nullptr;
    MStlHybrid _hybrid;
    MStlBaseMasks* _masks = nullptr;
    MStlMemoryPool* _pool = nullptr;
    MStlPointList* _points = nullptr;
    MStlColorMasks* _colorMasks = nullptr;
    std::vector<MStlSurface*> _surfaces;
    MStlMaterial _material;
    M3DBoundingBox<long> _extremes;
    M3DBoundingBox<long> _extendedExtremes;
    bool _keepNeighbourInfo = true;
    unsigned char _markMode = 0;
};
