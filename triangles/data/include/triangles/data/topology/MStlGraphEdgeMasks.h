#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <string>

class MStlBase;
class MStlGraphFeature;

// A named per-edge mask of floats (default 0) with unit dimensions. It registers with the mesh's data-mask
// owner, which places it with the graph-edge container of the current storage and sizes it; the mesh's
// mask factory keeps it by identifier once registered there (Create, _Construct).
class MStlScalarMaskGraphEdges
    : public MNamedStlMaskBase<MStlGraphEdge, float, MStlScalarMaskGraphEdges, NamedMaskScalar>
{
public:
    // A mask of `mesh` (not owned) with the identifier and label; the caller registers it with the factory.
    MStlScalarMaskGraphEdges(MStlBase* mesh, std::string const& id, std::string const& label);
};

// A named per-edge mask of unsigned 64-bit values (default 0), placed like the scalar one.
class MStlIndexMaskGraphEdges
    : public MNamedStlMaskBase<MStlGraphEdge, unsigned long, MStlIndexMaskGraphEdges, NamedMaskIndex>
{
public:
    MStlIndexMaskGraphEdges(MStlBase* mesh, std::string const& id, std::string const& label);
};

// A graph-edge mask container bound to a graph feature instead of a mesh. Index allocation and mask
// sizing are the base's; Optimise does nothing.
class MStlGraphMasks : public MDataMaskContainer<MStlGraphEdge>
{
public:
    explicit MStlGraphMasks(MStlGraphFeature* feature) : _feature(feature) {}

    // With grow: raises the index count to n (sizing every mask) when it is below; without: sizes every
    // mask to the index count and ignores n.
    void _ForceSize(unsigned long n, bool grow)
    {
        if (!grow)
            _ReallocateMasks();
        else if (m_index_count < n)
            _RaiseIndexCountTo(n);
    }
    MStlGraphFeature* GetGraphFeature() const { return _feature; }

private:
    MStlGraphFeature* _feature;
};
