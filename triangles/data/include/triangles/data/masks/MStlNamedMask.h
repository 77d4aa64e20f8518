#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MUnitDimensions.h"

#include <string>

class MStlBase;
class MStlSurface;

// The named part of a mask that the mesh's mask factory keeps under a unique mask ID.
class IAmANamedStlMask
{
public:
    IAmANamedStlMask(MStlBase* mesh, std::string id, std::string label)
        : _mesh(mesh), _id(std::move(id)), _label(std::move(label))
    {
    }
    virtual ~IAmANamedStlMask() = default;

    // Copies label and values (and unit dimensions where the class has them) into a target of the same
    // class; false, changing nothing, for none or another class.
    virtual bool CopyTo(IAmANamedStlMask* target) const = 0;
    // Whether the mask is written with the mesh's masks.
    virtual bool MustBeSaved() const { return true; }
    // A new, unregistered mask of the same class on the same mesh with that ID, this label and these values.
    virtual IAmANamedStlMask* _CloneNamedMask(std::string const& id) const = 0;

    MStlBase* GetStl() const { return _mesh; }
    std::string const& GetMaskID() const { return _id; }
    std::string const& GetLabel() const { return _label; }
    void SetLabel(std::string const& label) { _label = label; }

    // The mesh factory's _CheckID and _RegisterMask.
    static bool _CheckID(std::string& id, MStlBase* mesh);
    static void _RegisterMask(IAmANamedStlMask* mask, MStlBase* mesh);

private:
    MStlBase* _mesh;
    std::string _id;
    std::string _label;
};

// The unit dimensions of scalar and vector masks.
class IScalarMask
{
public:
    virtual ~IScalarMask() = default;
    void SetUnitDimensions(MUnitDimensions const& d) { _dimensions = d; }
    MUnitDimensions& GetUnitDimensions() { return _dimensions; }
    MUnitDimensions const& GetUnitDimensions() const { return _dimensions; }

private:
    MUnitDimensions _dimensions;
};

// Marker interfaces: the factory sorts IColorMask masks into its colour list, the others into its data list.
class IIndexMask
{
public:
    virtual ~IIndexMask() = default;
};
class IColorMask
{
public:
    virtual ~IColorMask() = default;
};

// Three corner colours of a triangle.
struct MStlColorTrianglePoints
{
    MStlColor m_colors[3];
    bool operator==(MStlColorTrianglePoints const& o) const
    {
        return m_colors[0] == o.m_colors[0] && m_colors[1] == o.m_colors[1] && m_colors[2] == o.m_colors[2];
    }
};

// Flags of the final classes: which interfaces they carry and whether CopyTo copies unit dimensions.
enum MNamedMaskKind
{
    NamedMaskPlain = 0,
    NamedMaskScalar = 1,       // IScalarMask, dimensions copied
    NamedMaskVectorNoCopy = 2, // IScalarMask-like dimensions, not copied
    NamedMaskIndex = 3,        // IIndexMask
    NamedMaskColor = 4         // IColorMask
};

template <MNamedMaskKind K> struct MNamedMaskInterface
{
};
template <> struct MNamedMaskInterface<NamedMaskScalar> : IScalarMask
{
};
template <> struct MNamedMaskInterface<NamedMaskVectorNoCopy> : IScalarMask
{
};
template <> struct MNamedMaskInterface<NamedMaskIndex> : IIndexMask
{
};
template <> struct MNamedMaskInterface<NamedMaskColor> : IColorMask
{
};

// A named value mask of element kind E and value T; D is the final class. The value mask registers with
// the mesh's mask registry and follows the element indices like an anonymous mask.
template <class E, class T, class D, MNamedMaskKind K>
class MNamedStlMaskBase : public MDataMask<E, T>, public IAmANamedStlMask, public MNamedMaskInterface<K>
{
public:
    MNamedStlMaskBase(MStlBase* mesh, std::string const& id, std::string const& label, T const& defaultValue);

    // A new mask registered under a unique ID made from `name` (labelled `name`); null when none is free.
    static D* Create(MStlBase* mesh, std::string const& name)
    {
        std::string id = name;
        if (!IAmANamedStlMask::_CheckID(id, mesh))
            return nullptr;
        return _Construct(mesh, id, name);
    }
    // A mask with exactly that ID and label, registered (it stays outside the factory when the ID is taken).
    static D* _Construct(MStlBase* mesh, std::string const& id, std::string const& label)
    {
        D* mask = new D(mesh, id, label);
        IAmANamedStlMask::_RegisterMask(mask, mesh);
        D::_OnCreated(mask);
        return mask;
    }
    bool CopyTo(IAmANamedStlMask* target) const override
    {
        auto* t = dynamic_cast<D*>(target);
        if (t == nullptr)
            return false;
        t->SetLabel(GetLabel());
        if constexpr (K == NamedMaskScalar)
            t->SetUnitDimensions(this->GetUnitDimensions());
        // The target keeps one slot for each index of its own mesh, also when the source belongs to a
        // mesh with fewer or more; slots the source lacks take the source's default.
        unsigned long const size = t->GetSize();
        t->MDataMask<E, T>::CopyFrom(*this);
        t->_SetSize(size);
        return true;
    }
    IAmANamedStlMask* _CloneNamedMask(std::string const& id) const override
    {
        D* clone = new D(GetStl(), id, GetLabel());
        CopyTo(clone);
        return clone;
    }
    // Hook for classes that react to their creation (the main triangle colour mask).
    static void _OnCreated(D*) {}
};

class MStlScalarMaskTriangles
    : public MNamedStlMaskBase<MStlTriangle, float, MStlScalarMaskTriangles, NamedMaskScalar>
{
public:
    MStlScalarMaskTriangles(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlScalarMaskPoints : public MNamedStlMaskBase<MStlPoint, float, MStlScalarMaskPoints, NamedMaskScalar>
{
public:
    MStlScalarMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlVectorMaskTriangles
    : public MNamedStlMaskBase<MStlTriangle, MMPoint3d<float>, MStlVectorMaskTriangles, NamedMaskVectorNoCopy>
{
public:
    MStlVectorMaskTriangles(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlVectorMaskPoints
    : public MNamedStlMaskBase<MStlPoint, MMPoint3d<float>, MStlVectorMaskPoints, NamedMaskScalar>
{
public:
    MStlVectorMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlIndexMaskPoints
    : public MNamedStlMaskBase<MStlPoint, unsigned long, MStlIndexMaskPoints, NamedMaskIndex>
{
public:
    MStlIndexMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label);
};
// Default: all bits set (no index).
class MStlIndexMaskTriangles
    : public MNamedStlMaskBase<MStlTriangle, unsigned long, MStlIndexMaskTriangles, NamedMaskIndex>
{
public:
    MStlIndexMaskTriangles(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlColorMaskPoints
    : public MNamedStlMaskBase<MStlPoint, MStlColor, MStlColorMaskPoints, NamedMaskColor>
{
public:
    MStlColorMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlColorMaskTrianglePoints : public MNamedStlMaskBase<MStlTriangle, MStlColorTrianglePoints,
                                                             MStlColorMaskTrianglePoints, NamedMaskColor>
{
public:
    MStlColorMaskTrianglePoints(MStlBase* mesh, std::string const& id, std::string const& label);
};
class MStlColorMaskSurfaces
    : public MNamedStlMaskBase<MStlSurface, MStlColor, MStlColorMaskSurfaces, NamedMaskColor>
{
public:
    MStlColorMaskSurfaces(MStlBase* mesh, std::string const& id, std::string const& label);
};
