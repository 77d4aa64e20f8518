#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

// The base of objects that belong to a mesh and follow its transformations. Derived classes make an
// equivalent object for another mesh and follow translations, rotations and mirrors; the base does
// nothing with them.
class MStlMemberOperator
{
public:
    // Bound to the mesh (not owned; may be null).
    explicit MStlMemberOperator(MStlBase* mesh) : m_mesh(mesh) {}
    // Bound to the same mesh as the other.
    MStlMemberOperator(MStlMemberOperator& other) : m_mesh(other.m_mesh) {}
    MStlMemberOperator& operator=(MStlMemberOperator const&) = delete;
    virtual ~MStlMemberOperator() = default;

    // No effect in the base.
    virtual void Clear() {}
    // A new operator of the same kind for the mesh; the base's is bound to no mesh. Caller owns it.
    virtual MStlMemberOperator* VirtualConstructor(MStlBase* mesh);
    // A new copy; the base's is bound to this operator's mesh. Caller owns it.
    virtual MStlMemberOperator* CloneConstructor(MStlBase* mesh);
    // Follows a translation by (dx, dy, dz) internal units; no effect in the base.
    virtual void TranslateSupport(long dx, long dy, long dz);
    // Follows a rotation by three angles (degrees) about a centre; no effect in the base.
    virtual void RotateSupport(float a, float b, float c, MMPoint3dIntegerTypes<long>& centre);
    // Follows a mirror across the plane perpendicular to axis (0, 1, 2) at the coordinate; no effect.
    virtual void MirrorSupport(unsigned char axis, long value);

    MStlBase* GetStl() const { return m_mesh; }

protected:
    MStlBase* m_mesh;
};
