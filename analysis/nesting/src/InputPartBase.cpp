/*
 * Collects meshes and slice stacks by address, so they must outlive this object, and keeps each
 * one's transform at the same index of a parallel list.
 */
#include "analysis/nesting/InputPartBase.h"

namespace UserOperatorUtils
{

InputPartBase::InputPartBase(int distance) : _distance(distance)
{
}

void InputPartBase::AddStl(MStlBase const& mesh, MMTransformMatrix const& transform)
{
    _meshes.push_back(&mesh);
    _meshTransforms.push_back(transform);
}

void InputPartBase::AddSliceStack(ISliceContainer const& stack, MMTransformMatrix const& transform)
{
    _sliceStacks.push_back(&stack);
    _sliceStackTransforms.push_back(transform);
}

} // namespace UserOperatorUtils
