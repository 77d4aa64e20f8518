#pragma once
// The slicers of the thick graph edges that the cuts of one mesh currently meet, one slot per graph edge.

#include "slices/slicer/SlicerStlGraphEdge.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <memory>

// A mask over the mesh's graph edges (by mask index: the edge's own in standard storage, the compact
// index otherwise) holding the slicer of each edge being cut, or none; it owns the slicers. The mesh
// must outlive it.
class EdgeSlicerMask
{
public:
    explicit EdgeSlicerMask(MStlBase const& mesh)
        : _slicers(const_cast<MStlBase&>(mesh).GetMasks(), nullptr) // registers with the mesh's masks only
    {
    }
    ~EdgeSlicerMask()
    {
        for (unsigned long i = 0; i < _slicers.GetSize(); ++i)
            delete _slicers.GetInfo(i);
    }
    EdgeSlicerMask(EdgeSlicerMask const&) = delete;
    EdgeSlicerMask& operator=(EdgeSlicerMask const&) = delete;

    // The slicer of the edge, null when it has none (or lies beyond the mask).
    SlicerStlGraphEdge* Find(unsigned long index) const
    {
        return index < _slicers.GetSize() ? _slicers.GetInfo(index) : nullptr;
    }
    // Stores the edge's slicer, freeing one held before. An edge beyond the mask keeps none: the slicer
    // is given back, for this cut only.
    std::unique_ptr<SlicerStlGraphEdge> Store(unsigned long index, std::unique_ptr<SlicerStlGraphEdge> slicer)
    {
        if (index >= _slicers.GetSize())
            return slicer;
        delete _slicers.GetInfo(index);
        _slicers.SetInfo(index, slicer.release());
        return nullptr;
    }
    // Frees the edge's slicer: the cuts have passed the edge.
    void Free(unsigned long index) { Store(index, nullptr); }

private:
    MDataMask<MStlGraphEdge, SlicerStlGraphEdge*> _slicers;
};
