#pragma once

#include "am/common/objects/ObjectPersistence.h"
#include "fileio/sax/ISAXPersist.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class M2DSliceStack;
class MStlBase;

namespace TrevAM
{

/// The geometry of an assembly component: a mesh, a slice stack or both, each owned or borrowed, with the
/// properties that say how it is sliced. Not locked; one thread at a time.
///
/// Ownership: every operation that replaces the mesh or the stack deletes the object it replaces only
/// when the shape owns it; borrowed objects are dropped. A mesh or stack handed over as a shared pointer
/// is kept alive by that pointer until another shared one replaces it or the shape goes.
class Shape
{
public:
    /// How the geometry is sliced (lengths in internal units).
    struct Properties
    {
        bool IsSupposedSolid = true;      ///< false: the slicer is told the mesh is not a solid ("IsSolid")
        bool Unify = false;               ///< unite the contours of each slice after slicing ("Unify")
        std::int64_t Thickness = 0;       ///< thickness of a surface that is not solid ("Thickness")
        std::int64_t OverlapOffset2D = 0; ///< contours offset by minus this after slicing ("OverlapOffset2D")
    };

    /// With createMesh a new empty owned mesh (IsSupposedSolid taken from it), with createSliceStack a new
    /// empty owned stack.
    Shape(bool createMesh, bool createSliceStack);
    /// The given mesh (may be null) with the given ownership; no stack.
    Shape(MStlBase* mesh, bool ownsMesh);
    /// A shape without mesh or stack that is then assigned from `other` (see operator=).
    Shape(Shape const& other);
    /// Deletes the owned mesh, then the owned stack, then releases the shared ones.
    ~Shape();

    /// Copies the properties and the parent flag; a mesh that `other` owns is copied into an own mesh of
    /// this shape (made by InitStl when needed). Borrowed meshes, stacks and shared pointers are not
    /// copied.
    Shape& operator=(Shape const& other);

    /// Gives the shape an own empty mesh unless it already owns one (a borrowed mesh is dropped).
    void InitStl();
    /// Always a new empty owned stack (the previous one deleted when owned).
    void InitSliceStack();
    /// Replaces the mesh (the old one deleted when owned). Given the mesh the shape already holds, keeps it
    /// and only updates the ownership. A non-null mesh clears the parent flag and gives IsSupposedSolid.
    void SetStl(MStlBase* mesh, bool owns);
    /// Uses the shared mesh as a borrowed mesh and keeps the pointer alive.
    void SetStl(boost::shared_ptr<MStlBase> mesh);
    /// The same for the slice stack (the properties do not change).
    void SetSliceStack(M2DSliceStack* stack, bool owns);
    void SetSliceStack(boost::shared_ptr<M2DSliceStack> stack);

    /// The mesh in use (null: none) and the stack in use (null: none).
    MStlBase* GetStl() const { return m_mesh; }
    M2DSliceStack* GetSliceStack() const { return m_sliceStack; }
    bool GetOwnsStl() const { return m_ownsMesh; }
    bool GetOwnsSliceStack() const { return m_ownsSliceStack; }
    /// The shared pointer that keeps the stack alive when it was handed over shared (null otherwise).
    boost::shared_ptr<M2DSliceStack> const& GetSharedSliceStack() const { return m_sharedSliceStack; }

    Properties const& GetProperties() const { return m_properties; }
    Properties& GetPropertiesUpdate() { return m_properties; }
    /// Copies the four properties only.
    void CopyPropertiesOf(Shape const& other) { m_properties = other.m_properties; }
    /// IsSupposedSolid from the mesh's supposed-solid flag (nothing without a mesh).
    void ExtractPropertiesFromStl();

    /// The mesh is to be taken from a parent shape (set by the undo reader).
    void SetHasParentShape(bool on) { m_hasParentShape = on; }
    bool GetHasParentShape() const { return m_hasParentShape; }
    bool GetIsSupposedSolid() const { return m_properties.IsSupposedSolid; }

    /// A mesh or a stack is present.
    bool HasData() const { return m_mesh != nullptr || m_sliceStack != nullptr; }
    /// The mesh has a surface or a graph, or the stack has a slice.
    bool HasNonEmptyData() const;
    /// False when the mesh has bad edges; else the stack's closedness; else true.
    bool GetIsClosed() const;
    /// The mesh's extremes in internal units. False, the values unchanged, when the shape has no mesh.
    bool GetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                     std::int64_t& zMin, std::int64_t& zMax) const;

private:
    void _ReplaceMesh(MStlBase* mesh);
    void _ReplaceSliceStack(M2DSliceStack* stack);

    boost::shared_ptr<M2DSliceStack> m_sharedSliceStack;
    boost::shared_ptr<MStlBase> m_sharedMesh;
    MStlBase* m_mesh = nullptr;
    M2DSliceStack* m_sliceStack = nullptr;
    bool m_ownsMesh = true;
    bool m_ownsSliceStack = true;
    Properties m_properties;
    bool m_hasParentShape = false;
};

/// A shape placed in space by a transformation.
class ShapeInstance
{
public:
    /// The shape (not owned) at the identity position.
    explicit ShapeInstance(Shape* shape);
    /// The same, keeping the shared shape alive.
    explicit ShapeInstance(std::shared_ptr<Shape> shape);
    virtual ~ShapeInstance() = default;

    Shape* GetShape() const { return m_shape; }
    MMTransformMatrix const& GetPosition() const { return m_position; }
    /// Copies the matrix; does not call _OnPositionChanged.
    void SetPosition(MMTransformMatrix const& position) { m_position = position; }
    /// position = translation(dx, dy, dz) x position (internal units); then _OnPositionChanged.
    void Translate(std::int64_t dx, std::int64_t dy, std::int64_t dz);
    /// position = m x position, or m's inverse x position with `inverse` (m unchanged); then
    /// _OnPositionChanged. Null changes nothing but still notifies.
    void TransForm(MMTransformMatrix const* m, bool inverse);
    /// The upper-left 3x3 parts of both positions are equal bit for bit.
    bool HasSameOrientationAs(ShapeInstance const& other) const;

protected:
    /// Called after Translate and TransForm.
    virtual void _OnPositionChanged() {}

private:
    std::shared_ptr<Shape> m_owner;
    Shape* m_shape;
    MMTransformMatrix m_position;
};

/// The placed copies of one shape, persisted as "Instance" elements holding "Position". Its undo record is
/// empty.
class ShapeInstances : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    /// The list of `shape` (may be null), holding one instance at the identity position.
    explicit ShapeInstances(Shape* shape);
    ~ShapeInstances() override;
    ShapeInstances(ShapeInstances const&) = delete;
    ShapeInstances& operator=(ShapeInstances const&) = delete;

    Shape* GetShape() const { return m_shape; }
    /// A new instance of the list's shape, of `shape` or of the shared `shape`; owned by the list.
    ShapeInstance* AddShapeInstance();
    ShapeInstance* AddShapeInstance(Shape* shape);
    ShapeInstance* AddShapeInstance(std::shared_ptr<Shape> shape);
    /// Removes that very instance (nothing when it is not in the list).
    void RemoveShapeInstance(ShapeInstance& instance);
    /// Removes all instances, last first.
    void Clear() { _Clear(); }
    void _Clear();
    std::vector<boost::shared_ptr<ShapeInstance>> const& GetShapeInstances() const { return m_instances; }
    std::size_t GetNumShapeInstances() const { return m_instances.size(); }

    /// "Instance": a new instance at the identity position whose "Position" is read.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// One "Instance" per instance (nothing for an empty list).
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _ReadFileIO() override { return true; }
    bool _WriteFileIO() const override { return true; }

private:
    Shape* m_shape;
    std::vector<boost::shared_ptr<ShapeInstance>> m_instances;
};

/// The persister of one instance's "Position".
class ShapeInstanceSax : public ISAXPersistHelper
{
public:
    explicit ShapeInstanceSax(ShapeInstance* instance) : m_instance(instance) {}
    /// "Position" reads the matrix (no _OnPositionChanged); an empty value is not handled.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    void ResolveReferences(MSAXReader&) override {}

private:
    ShapeInstance* m_instance;
};

} // namespace TrevAM
