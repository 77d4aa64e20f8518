/*
 * Finds or creates a mesh's named masks for operators that compute them. The public static
 * functions and the protected ones all end in one template, which differs only in the kind of mask
 * asked for; the protected ones add the operator's mesh and, where no name is given, its mask
 * name. The mesh must therefore be set before an operator asks for a mask, or it gets null.
 * Nothing here records a mask as the operator's result: the derived class has to store it in the
 * matching member itself.
 */
#include "triangles/operationsbase/MStlBaseMaskOperatorComputeBase.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/masks/MStlNamedMask.h"

namespace
{
// The mask of the name when it is of kind M; otherwise, with create, a new one when the name is free.
// A name taken by another kind gives null: the mesh's creation would register the new mask under an
// altered identifier, which nobody asking by this name would find again.
template <class M> M* FindOrCreate(MStlBase* mesh, std::string const& name, bool create)
{
    if (mesh == nullptr)
        return nullptr;
    IAmANamedStlMask* existing = mesh->GetMaskFactory().GetMask(name);
    // The cast gives null both when there is no mask and when the mask is of another kind, so
    // existing is kept to tell the two apart below.
    if (M* found = dynamic_cast<M*>(existing))
        return found;
    // If the name belongs to a per-point float mask and per-point vectors are asked for, existing
    // is set but found is null, and the result is null even with create.
    if (!create || existing != nullptr)
        return nullptr;
    return M::Create(mesh, name);
}
} // namespace

MStlBaseMaskOperatorComputeBase::MStlBaseMaskOperatorComputeBase() = default;
MStlBaseMaskOperatorComputeBase::~MStlBaseMaskOperatorComputeBase() = default;

MStlVectorMaskPoints* MStlBaseMaskOperatorComputeBase::GetNamedVectorMaskPoints(MStlBase* mesh,
                                                                                std::string const& name,
                                                                                bool const& create)
{
    return FindOrCreate<MStlVectorMaskPoints>(mesh, name, create);
}

MStlScalarMaskPoints* MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskPoints(MStlBase* mesh,
                                                                                std::string const& name,
                                                                                bool const& create)
{
    return FindOrCreate<MStlScalarMaskPoints>(mesh, name, create);
}

MStlScalarMaskTriangles* MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskTriangles(MStlBase* mesh,
                                                                                      std::string const& name,
                                                                                      bool const& create)
{
    return FindOrCreate<MStlScalarMaskTriangles>(mesh, name, create);
}

MStlVectorMaskPoints* MStlBaseMaskOperatorComputeBase::_GetNamedVectorMaskPoints(bool const& create) const
{
    // The mask name is read at each call, so a later SetMaskName changes which mask is found.
    return GetNamedVectorMaskPoints(m_mesh, m_maskName, create);
}
MStlScalarMaskPoints* MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskPoints(bool const& create) const
{
    return GetNamedScalarMaskPoints(m_mesh, m_maskName, create);
}
MStlScalarMaskTriangles* MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskTriangles(
    bool const& create) const
{
    return GetNamedScalarMaskTriangles(m_mesh, m_maskName, create);
}
MStlVectorMaskPoints* MStlBaseMaskOperatorComputeBase::_GetNamedVectorMaskPoints(std::string const& name,
                                                                                 bool const& create) const
{
    // Uses the given name for this call only; the operator's own mask name stays as it is.
    return GetNamedVectorMaskPoints(m_mesh, name, create);
}
MStlScalarMaskPoints* MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskPoints(std::string const& name,
                                                                                 bool const& create) const
{
    return GetNamedScalarMaskPoints(m_mesh, name, create);
}
MStlScalarMaskTriangles* MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskTriangles(
    std::string const& name, bool const& create) const
{
    return GetNamedScalarMaskTriangles(m_mesh, name, create);
}
