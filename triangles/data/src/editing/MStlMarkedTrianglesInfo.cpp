/*
 * Keeps a count and a list of a mesh's marked triangles and rebuilds them only on demand. The
 * validity bit is tied to the strategy's own field and to the mesh topology, and CountMarked
 * rescans when it finds the bit invalid. GetMarkedTriangle reads the list as it stands, so
 * CountMarked has to run first after a change.
 */
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"

MStlMarkedTrianglesInfo::MStlMarkedTrianglesInfo(MStlBase* mesh, IStlMarkTriangles* strategy)
    : _mesh(mesh), _strategy(strategy)
{
    _infoBit.Register(&strategy->GetValidityField(), "Marked Triangles Info");
    _infoBit.Register(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "Marked Triangles Info");
}

MStlMarkedTrianglesInfo::~MStlMarkedTrianglesInfo()
{
    _infoBit.Unregister();
}

unsigned long MStlMarkedTrianglesInfo::CountMarked()
{
    if (!_infoBit.IsValid())
        _CountMarked();
    return _count;
}

void MStlMarkedTrianglesInfo::_CountMarked()
{
    _count = 0;
    _marked.resize(0);
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (_strategy->IsTriangleMarked(node->element))
                _marked.Append(node);
        });
        // The list was emptied above and grows one block at a time: it holds only the blocks it needs.
        _count = _marked.size();
    }
    else if (_mesh->GetHybrid().GetState() == MStlHybrid::Compact)
    {
        // In the compact state only the count is filled and the list stays empty. Any nonzero
        // entry counts once, so 0, 1, 6 gives 2; without mark info the count is 0.
        if (auto const* marks = _mesh->GetHybrid().GetCompact().GetMarkInfo())
            for (unsigned long i = 0; i < marks->size(); ++i)
                _count += (*marks)[i] != 0 ? 1 : 0;
    }
    _infoBit.SetValidated();
}

DLIST_ELEMENT<MStlTriangle>* MStlMarkedTrianglesInfo::GetMarkedTriangle(unsigned long i) const
{
    return i < _marked.size() ? _marked[i] : nullptr;
}
