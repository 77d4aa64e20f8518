/*
 * Holds a mesh and a slice stack, each of which may be owned, borrowed or kept alive by a shared
 * pointer. m_mesh and m_sliceStack are the pointers in use in all three cases; the owns flags
 * decide whether this object deletes them. The setters therefore replace the pointer first and
 * change the flag afterwards, and the solid flag is taken over from each new mesh.
 */
#include "am/assemblies/Shape.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

namespace TrevAM
{

Shape::Shape(bool createMesh, bool createSliceStack)
{
    if (createMesh)
    {
        m_mesh = new MStlBase();
        ExtractPropertiesFromStl();
    }
    if (createSliceStack)
        m_sliceStack = new M2DSliceStack();
}

Shape::Shape(MStlBase* mesh, bool ownsMesh) : m_mesh(mesh), m_ownsMesh(ownsMesh)
{
    ExtractPropertiesFromStl();
}

// Starts with neither mesh nor slice stack, so the assignment has nothing to release.
Shape::Shape(Shape const& other) : Shape(false, false)
{
    *this = other;
}

Shape::~Shape()
{
    // Only owned objects are deleted here; shared ones are released through their shared pointers
    // below, so no object may be both.
    if (m_ownsMesh)
        delete m_mesh;
    if (m_ownsSliceStack)
        delete m_sliceStack;
    m_sharedMesh.reset();
    m_sharedSliceStack.reset();
}

// The mesh contents are copied only if the other shape owns its mesh. A borrowed or shared mesh is
// not taken over, and neither is a slice stack.
Shape& Shape::operator=(Shape const& other)
{
    if (this == &other)
        return *this;
    m_properties = other.m_properties;
    m_hasParentShape = other.m_hasParentShape;
    if (other.m_mesh != nullptr && other.m_ownsMesh)
    {
        InitStl();
        m_mesh->Copy(*other.m_mesh, nullptr);
    }
    return *this;
}

// Must be called while m_ownsMesh still describes the old mesh, since that flag decides on the
// deletion.
void Shape::_ReplaceMesh(MStlBase* mesh)
{
    // The mesh being replaced goes only when it is ours and is not the one coming in.
    if (m_ownsMesh && m_mesh != nullptr && m_mesh != mesh)
        delete m_mesh;
    m_mesh = mesh;
}

// Follows the same order as _ReplaceMesh: the callers set m_ownsSliceStack only after this
// returns.
void Shape::_ReplaceSliceStack(M2DSliceStack* stack)
{
    if (m_ownsSliceStack && m_sliceStack != nullptr && m_sliceStack != stack)
        delete m_sliceStack;
    m_sliceStack = stack;
}

// Makes sure the shape has a mesh of its own. One it already owns is kept with its contents; a
// borrowed one is left alone and a new empty mesh takes its place.
void Shape::InitStl()
{
    if (m_ownsMesh && m_mesh != nullptr)
        return;
    m_mesh = new MStlBase();
    m_ownsMesh = true;
    m_hasParentShape = false;
    ExtractPropertiesFromStl();
}

// Unlike InitStl, this starts with a new empty stack each time and deletes an owned one.
void Shape::InitSliceStack()
{
    _ReplaceSliceStack(new M2DSliceStack());
    m_ownsSliceStack = true;
}

void Shape::SetStl(MStlBase* mesh, bool owns)
{
    if (mesh != nullptr && mesh == m_mesh)
    {
        // The mesh the shape holds: only the ownership changes (a mesh kept alive by the shared pointer
        // is never owned, or it would be deleted twice).
        m_ownsMesh = owns && mesh != m_sharedMesh.get();
        return;
    }
    // Passing null also comes through here and leaves the shape without a mesh.
    _ReplaceMesh(mesh);
    m_ownsMesh = owns;
    if (mesh != nullptr)
    {
        m_hasParentShape = false;
        ExtractPropertiesFromStl();
    }
}

void Shape::SetStl(boost::shared_ptr<MStlBase> mesh)
{
    _ReplaceMesh(mesh.get());
    m_ownsMesh = false;
    // The previous shared mesh is let go only now, when m_mesh already points to the new one.
    m_sharedMesh = std::move(mesh);
    if (m_mesh != nullptr)
    {
        m_hasParentShape = false;
        ExtractPropertiesFromStl();
    }
}

void Shape::SetSliceStack(M2DSliceStack* stack, bool owns)
{
    if (stack != nullptr && stack == m_sliceStack)
    {
        // A stack held by the shared pointer is never marked as owned, as both would delete it.
        m_ownsSliceStack = owns && stack != m_sharedSliceStack.get();
        return;
    }
    _ReplaceSliceStack(stack);
    m_ownsSliceStack = owns;
}

void Shape::SetSliceStack(boost::shared_ptr<M2DSliceStack> stack)
{
    _ReplaceSliceStack(stack.get());
    m_ownsSliceStack = false;
    m_sharedSliceStack = std::move(stack);
}

// Without a mesh the last known value stays.
void Shape::ExtractPropertiesFromStl()
{
    if (m_mesh != nullptr)
        m_properties.IsSupposedSolid = m_mesh->GetProperties().GetIsSupposedSolid();
}

// One surface, one graph or one slice is enough; a mesh object that exists but is empty doesn't
// count.
bool Shape::HasNonEmptyData() const
{
    if (m_mesh != nullptr)
    {
        if (m_mesh->GetMainFeature() != nullptr && m_mesh->GetMainFeature()->GetNumSurfaces(true) > 0)
            return true;
        if (m_mesh->GetGraphsFeature() != nullptr && m_mesh->GetGraphsFeature()->GetNumGraphs(true) > 0)
            return true;
    }
    return m_sliceStack != nullptr && m_sliceStack->GetNumSlices() > 0;
}

// A mesh with bad edges settles the answer as false. Otherwise the slice stack decides if there is
// one, and a shape with neither counts as closed.
bool Shape::GetIsClosed() const
{
    if (m_mesh != nullptr)
    {
        MStlSurfaceBorder const* border = m_mesh->GetBorderBadEdges(true);
        if (border != nullptr && border->GetNumPoints() > 0)
            return false;
    }
    if (m_sliceStack != nullptr)
        return m_sliceStack->GetIsClosed();
    return true;
}

// Looks at the mesh only. Without one it returns false and leaves the six outputs unset, so
// callers must test the result.
bool Shape::GetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const
{
    if (m_mesh == nullptr)
        return false;
    // The extremes come as minimum and maximum pairs for x, y and z in turn.
    MStlBaseProperties::Extremes const& e = m_mesh->GetProperties().GetExtremes();
    xMin = static_cast<std::int64_t>(static_cast<double>(e[0]));
    xMax = static_cast<std::int64_t>(static_cast<double>(e[1]));
    yMin = static_cast<std::int64_t>(static_cast<double>(e[2]));
    yMax = static_cast<std::int64_t>(static_cast<double>(e[3]));
    zMin = static_cast<std::int64_t>(static_cast<double>(e[4]));
    zMax = static_cast<std::int64_t>(static_cast<double>(e[5]));
    return true;
}

} // namespace TrevAM
