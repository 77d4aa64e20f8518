#pragma once

#include <string>

class MStlBase;
class MStlScalarMaskPoints;
class MStlScalarMaskTriangles;
class MStlVectorMaskPoints;

// The base of operators that compute a named data mask of a mesh. It holds the mesh and the mask name,
// finds or creates named masks of the three kinds, and keeps the masks the derived operator produced.
// The masks belong to the mesh, not to the operator.
class MStlBaseMaskOperatorComputeBase
{
public:
    // Mask name "SomeMask", no mesh, no new masks.
    MStlBaseMaskOperatorComputeBase();
    virtual ~MStlBaseMaskOperatorComputeBase();

    // Computes the operator's mask; the derived class's work. True when the mask was computed.
    virtual bool Operate() = 0;

    void SetStl(MStlBase* mesh) { m_mesh = mesh; }
    void SetMaskName(std::string const& name) { m_maskName = name; }
    std::string const& GetMaskName() const { return m_maskName; }

    // What the derived operator produced (null until it does).
    MStlVectorMaskPoints* GetNewVectorMaskPoints() const { return m_newVectorMaskPoints; }
    MStlScalarMaskPoints* GetNewScalarMaskPoints() const { return m_newScalarMaskPoints; }
    MStlScalarMaskTriangles* GetNewScalarMaskTriangles() const { return m_newScalarMaskTriangles; }

    // Find or create on any mesh: the mask registered under the name when it is of the wanted kind;
    // otherwise, with create, a new one registered under the name when the name is free. Null when there
    // is no such mask (without create), when the name is taken by a mask of another kind, or without a
    // mesh.
    static MStlVectorMaskPoints* GetNamedVectorMaskPoints(MStlBase* mesh, std::string const& name,
                                                          bool const& create);
    static MStlScalarMaskPoints* GetNamedScalarMaskPoints(MStlBase* mesh, std::string const& name,
                                                          bool const& create);
    static MStlScalarMaskTriangles* GetNamedScalarMaskTriangles(MStlBase* mesh, std::string const& name,
                                                                bool const& create);

protected:
    MStlBase* _GetStl() const { return m_mesh; }
    // The same on the operator's mesh, with its mask name or with another name.
    MStlVectorMaskPoints* _GetNamedVectorMaskPoints(bool const& create) const;
    MStlScalarMaskPoints* _GetNamedScalarMaskPoints(bool const& create) const;
    MStlScalarMaskTriangles* _GetNamedScalarMaskTriangles(bool const& create) const;
    MStlVectorMaskPoints* _GetNamedVectorMaskPoints(std::string const& name, bool const& create) const;
    MStlScalarMaskPoints* _GetNamedScalarMaskPoints(std::string const& name, bool const& create) const;
    MStlScalarMaskTriangles* _GetNamedScalarMaskTriangles(std::string const& name, bool const& create) const;

    MStlVectorMaskPoints* m_newVectorMaskPoints = nullptr;       // per-point vectors the operator produced
    MStlScalarMaskPoints* m_newScalarMaskPoints = nullptr;       // per-point floats the operator produced
    MStlScalarMaskTriangles* m_newScalarMaskTriangles = nullptr; // per-triangle floats the operator produced

private:
    MStlBase* m_mesh = nullptr;         // the mesh the operator works on
    std::string m_maskName{"SomeMask"}; // name under which the operator's mask is found or created
};
