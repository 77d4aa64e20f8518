#pragma once

#include "am/assemblies/AssemblyComponentTypeInfo.h"
#include "am/assemblies/Labels.h"
#include "am/assemblies/Shape.h"
#include "am/assemblies/ShapePreprocessed.h"
#include "am/assemblies/SurfaceTextures.h"
#include "am/assemblies/VolumeStructures.h"
#include "am/common/objects/Object.h"
#include "triangles/data/mesh/MValidity.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

class MMTransform;
class MStlBase;

namespace TrevAM
{

class Assembly;
class AssemblySubComponents;

/// The validity fields of a component: any change, and changes of its structures, textures and labels.
struct AssemblyComponentValidity
{
    MValidityField global{"AssemblyComponentValidityGlobal"};
    MValidityField structures{"AssemblyComponentValidityStructures"};
    MValidityField textures{"AssemblyComponentValidityTextures"};
    MValidityField labels{"AssemblyComponentValidityLabels"};
};

/// One node of a part's assembly tree: a shape with its placement, what is put onto or into it, its type,
/// build mode, parameter-set names and sub-components. The Get...Update accessors hand a member out for
/// change and mark the validity fields; plain getters mark nothing. One thread at a time.
class AssemblyComponent : public Object
{
public:
    /// The shape owns a new empty mesh. `assembly` and `parent` may be null (a free-standing component).
    AssemblyComponent(Assembly* assembly, AssemblyComponent* parent, AssemblyComponentType type);
    /// The shape refers to `mesh` without owning it; the type is MainComponent.
    AssemblyComponent(Assembly* assembly, AssemblyComponent* parent, MStlBase* mesh);
    ~AssemblyComponent() override;
    AssemblyComponent(AssemblyComponent const&) = delete;
    /// Copies name, properties, parameter sets, visibility, shape, type and support flag, build mode,
    /// sub-tree, labels, surface textures and volume structures. The GUID, parent, assembly, render
    /// shapes and pre-processed shape stay.
    AssemblyComponent& operator=(AssemblyComponent const& source);

    std::string const& GetGuid() const { return m_guid; }
    void SetGuid(std::string const& guid) { m_guid = guid; }
    void _CreateUniqueGuid();
    std::string const& GetProcessParameterSet() const { return m_processParameterSet; }
    void SetProcessParameterSet(std::string const& name) { m_processParameterSet = name; }
    std::string const& GetPostProcessParameterSet() const { return m_postProcessParameterSet; }
    void SetPostProcessParameterSet(std::string const& name) { m_postProcessParameterSet = name; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }

    AssemblyComponentValidity& GetValidity() const { return m_validity; }

    Shape const& GetShape() const { return m_shape; }
    AssemblyComponentTypeInfo const& GetTypeInfo() const { return m_typeInfo; }
    AssemblyComponentBuildMode const& GetBuildMode() const { return m_buildMode; }
    SurfaceTextures const& GetSurfaceTextures() const { return m_surfaceTextures; }
    Labels const& GetLabels() const { return m_labels; }
    VolumeStructures const& GetVolumeStructures() const { return m_volumeStructures; }
    ShapeInstances const& GetShapeInstances() const { return m_shapeInstances; }
    AssemblySubComponents const& GetSubComponents() const { return *m_subComponents; }
    AssemblyComponent const* GetParent() const { return m_parent; }
    Assembly const* GetAssembly() const { return m_assembly; }
    /// The assembly's main component (this component when it has no assembly).
    AssemblyComponent const* GetRootComponent() const;

    // For change; see the table of marks in the comment of each.
    Shape& GetShapeUpdate();                                               ///< marks global
    AssemblyComponentTypeInfo& GetTypeInfoUpdate();                        ///< marks global
    AssemblyComponentBuildMode& GetBuildModeUpdate();                      ///< marks global
    VolumeStructures& GetVolumeStructuresUpdate();                         ///< marks global and structures
    SurfaceTextures& GetSurfaceTexturesUpdate();                           ///< marks global and textures
    Labels& GetLabelsUpdate();                                             ///< marks global and labels
    ShapeInstances& GetShapeInstancesUpdate() { return m_shapeInstances; } ///< marks nothing
    AssemblySubComponents& GetSubComponentsUpdate() { return *m_subComponents; } ///< marks nothing
    Assembly* GetAssemblyUpdate() { return m_assembly; }                         ///< marks nothing
    /// Marks the main component's global field and the assembly.
    AssemblyComponent* GetRootComponentUpdate();

    /// Brings the render shapes up to date and returns them.
    RenderShapes const& GetRenderShapes() const;
    /// The render shapes, validated first only with `validate`.
    RenderShapes& GetRenderShapesUpdate(bool validate);

    // Pre-processing through the installed operator factory.
    /// Requests a pre-processed shape with textures and/or structures applied over the whole range.
    /// Throws std::runtime_error "Could not create a pre-processor." without an operator; operator
    /// exceptions pass through. A failed request leaves no new pre-processed shape behind.
    void PreProcess(bool texturesApplied, bool structuresApplied);
    /// Brings the pre-processed shape up to date for the properties and returns its shape (throws as
    /// PreProcess).
    Shape const& GetShapePreprocessed(ShapePreprocessedProperties const& properties) const;
    void _UpdateShapePreprocessed(ShapePreprocessedProperties const& properties) const;
    /// True when a pre-processed shape is held; then its properties are copied to `properties` (may be
    /// null).
    bool IsPreprocessed(ShapePreprocessedProperties* properties) const;
    /// The pre-processed shape when there is one, else the own shape (a pending replacement is adopted
    /// first); `properties` (may be null) gets its properties or defaults.
    Shape const& GetShapeMostProcessed(ShapePreprocessedProperties* properties) const;
    /// Drops the pre-processed shape.
    void UndoPreprocess();
    /// Adopts the pre-processed shape as the own shape, now or (deferred) at the next use.
    void ReplaceShapeByShapePreprocessed(bool deferred);
    bool GetReplacePending() const { return m_replacePending; }
    ShapePreprocessed* _GetShapePreprocessed() const { return m_shapePreprocessed.get(); }
    void _InitShapePreprocessed(bool createMesh, bool createSliceStack) const;
    void _DestroyShapePreprocessed() const;
    void _CacheLabelTextures();

    // Boxes and the property text.
    /// Widens the box (internal units) by the most processed meshes of this component and its sub-tree,
    /// under `transform` (may be null). A component without a mesh adds nothing.
    void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                           MMTransform const* transform) const;
    /// Appends this component's part of the assembly's property text.
    void AddPropertiesTo(std::ostringstream& out) const;

private:
    void _Init();

    std::string m_guid;
    std::string m_processParameterSet;
    std::string m_postProcessParameterSet;
    mutable AssemblyComponentValidity m_validity;
    bool m_visible = true;
    Shape m_shape;
    AssemblyComponentTypeInfo m_typeInfo;
    AssemblyComponentBuildMode m_buildMode;
    SurfaceTextures m_surfaceTextures;
    Labels m_labels;
    VolumeStructures m_volumeStructures;
    ShapeInstances m_shapeInstances;
    std::unique_ptr<RenderShapes> m_renderShapes;
    std::unique_ptr<AssemblySubComponents> m_subComponents;
    mutable std::unique_ptr<ShapePreprocessed> m_shapePreprocessed;
    mutable bool m_replacePending = false;
    AssemblyComponent* m_parent;
    Assembly* m_assembly;
};

/// The direct children of one component, in insertion order, held by shared pointers.
class AssemblySubComponents
{
public:
    AssemblySubComponents(Assembly* assembly, AssemblyComponent* owner) : m_assembly(assembly), m_owner(owner)
    {
    }
    ~AssemblySubComponents() { Clear(); }
    AssemblySubComponents(AssemblySubComponents const&) = delete;
    /// Replaces the list by copies of the other's components (added as SubComponentGeneric, then assigned).
    AssemblySubComponents& operator=(AssemblySubComponents const& other);

    /// Marks the assembly, appends a new component named "Component<count>" and invalidates the part
    /// mesh's extremes.
    AssemblyComponent* AddComponent(AssemblyComponentType type);
    /// Removes that very component (nothing when it is not in the list) and invalidates the extremes.
    void RemoveComponent(AssemblyComponent* component);
    /// Marks the component's global field; throws std::out_of_range past the end.
    AssemblyComponent* GetComponentUpdate(unsigned long index);
    /// Releases all components, last first; marks nothing.
    void Clear();

    unsigned long GetNumComponents() const { return static_cast<unsigned long>(m_components.size()); }
    /// Throws std::out_of_range past the end.
    AssemblyComponent const* GetComponent(unsigned long index) const { return m_components.at(index).get(); }
    std::vector<boost::shared_ptr<AssemblyComponent>> const& GetComponents() const { return m_components; }
    AssemblyComponent* GetOwner() const { return m_owner; }
    Assembly* GetAssembly() const { return m_assembly; }

private:
    std::vector<boost::shared_ptr<AssemblyComponent>> m_components;
    Assembly* m_assembly;
    AssemblyComponent* m_owner;
};

/// True when the pointer holds that component.
bool operator==(boost::shared_ptr<AssemblyComponent> const& held, AssemblyComponent* component);

/// Marks the assembly's "AssemblyValidityGlobal" field (nothing for null).
void InvalidateAssembly(Assembly* assembly);
/// Marks the component's global field (nothing for null).
void InvalidateAssemblyComponent(AssemblyComponent* component);
/// Invalidates the cached extremes of the main component's mesh, when there is one.
void InvalidateExtremes(Assembly* assembly);

} // namespace TrevAM
