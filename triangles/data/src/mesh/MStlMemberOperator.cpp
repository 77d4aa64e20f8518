/*
 * Gives empty translate, rotate and mirror hooks, plus two factory methods that ignore the mesh
 * passed in and return a new heap object.
 */
#include "triangles/data/mesh/MStlMemberOperator.h"

MStlMemberOperator* MStlMemberOperator::VirtualConstructor(MStlBase*)
{
    return new MStlMemberOperator(nullptr);
}

MStlMemberOperator* MStlMemberOperator::CloneConstructor(MStlBase*)
{
    return new MStlMemberOperator(*this);
}

void MStlMemberOperator::TranslateSupport(long, long, long) {}

void MStlMemberOperator::RotateSupport(float, float, float, MMPoint3dIntegerTypes<long>&) {}

void MStlMemberOperator::MirrorSupport(unsigned char, long) {}
