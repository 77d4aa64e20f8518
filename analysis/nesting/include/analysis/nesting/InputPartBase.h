#pragma once

#include "math/mathcore/MMTransformMatrix.h"

#include <vector>

class MStlBase;
class ISliceContainer;

namespace UserOperatorUtils
{

/// One part handed to a nesting operator: its spacing distance and its geometry as meshes and slice
/// stacks, each with its own transform. Mesh i goes with mesh transform i, slice stack i with slice-stack
/// transform i. Meshes and stacks are not owned: the caller keeps them alive while the part is used;
/// the transforms are copies. Copying a part copies the lists.
class InputPartBase
{
public:
    /// `distance`: the part's spacing distance in internal units; no geometry yet.
    explicit InputPartBase(int distance);

    /// Appends the mesh and a copy of its transform.
    void AddStl(MStlBase const& mesh, MMTransformMatrix const& transform);
    /// Appends the slice stack and a copy of its transform.
    void AddSliceStack(ISliceContainer const& stack, MMTransformMatrix const& transform);
    /// True when at least one slice stack was added.
    bool DoesContainSlices() const { return !_sliceStacks.empty(); }

    int GetDistance() const { return _distance; }
    std::vector<MStlBase const*> const& GetStls() const { return _meshes; }
    std::vector<MMTransformMatrix> const& GetStlTransforms() const { return _meshTransforms; }
    std::vector<ISliceContainer const*> const& GetSliceStacks() const { return _sliceStacks; }
    std::vector<MMTransformMatrix> const& GetSliceStackTransforms() const { return _sliceStackTransforms; }

private:
    int _distance;
    std::vector<MStlBase const*> _meshes;
    std::vector<MMTransformMatrix> _meshTransforms;
    std::vector<ISliceContainer const*> _sliceStacks;
    std::vector<MMTransformMatrix> _sliceStackTransforms;
};

} // namespace UserOperatorUtils
