#include "am/assemblies/AssemblyComponent.h"

#include "am/assemblies/Assembly.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MGuid.h"
#include "triangles/data/persistence/MStlCloner.h"

#include <optional>

namespace TrevAM
{

AssemblyComponent::AssemblyComponent(Assembly* assembly, AssemblyComponent* parent,
                                     AssemblyComponentType type)
    : Object(true, false), m_shape(true, false), m_typeInfo(type, this), m_labels(this),
      m_shapeInstances(&m_shape), m_subComponents(std::make_unique<AssemblySubComponents>(assembly, this)),
      m_parent(parent), m_assembly(assembly)
{
    _Init();
}

AssemblyComponent::AssemblyComponent(Assembly* assembly, AssemblyComponent* parent, MStlBase* mesh)
    : Object(true, false), m_shape(mesh, false), m_typeInfo(MainComponent, this), m_labels(this),
      m_shapeInstances(&m_shape), m_subComponents(std::make_unique<AssemblySubComponents>(assembly, this)),
      m_parent(parent), m_assembly(assembly)
{
    _Init();
}

void AssemblyComponent::_Init()
{
    GetQRXProperties()->SetProperty<std::string>(PropertyNames::ObjectType,
                                                 ObjectTypes::ObjectTypeAssemblyComponent);
    _CreateUniqueGuid();
    m_renderShapes = std::make_unique<RenderShapes>(this);
}

AssemblyComponent::~AssemblyComponent()
{
    m_shapePreprocessed.reset();
    m_subComponents.reset();
    m_renderShapes.reset();
}

void AssemblyComponent::_CreateUniqueGuid()
{
    m_guid = MStlRevisionSystem::MGlobalGuid().GetString(true);
}

AssemblyComponent& AssemblyComponent::operator=(AssemblyComponent const& source)
{
    if (&source == this)
        return *this;
    // The copies below that map elements of the source mesh into this mesh (textures, labels) find the
    // cloner of the pair while it lives.
    std::optional<MStlSharedCloner> cloner;
    if (source.m_shape.GetStl() != nullptr && source.m_shape.GetOwnsStl())
    {
        m_validity.global.Invalidate();
        m_shape.InitStl();
        cloner.emplace(source.m_shape.GetStl(), m_shape.GetStl());
    }
    CopyFrom(source);
    m_postProcessParameterSet = source.m_postProcessParameterSet;
    m_processParameterSet = source.m_processParameterSet;
    m_visible = source.m_visible;
    m_shape = source.m_shape;
    m_typeInfo = source.m_typeInfo;
    m_buildMode = source.m_buildMode;
    *m_subComponents = *source.m_subComponents;
    m_labels = source.m_labels;
    m_surfaceTextures.CopyFrom(source.m_surfaceTextures, &source, this);
    m_volumeStructures.CopyFrom(source.m_volumeStructures);
    return *this;
}

AssemblyComponent const* AssemblyComponent::GetRootComponent() const
{
    return m_assembly != nullptr ? &m_assembly->GetMainComponent() : this;
}

Shape& AssemblyComponent::GetShapeUpdate()
{
    m_validity.global.Invalidate();
    return m_shape;
}

AssemblyComponentTypeInfo& AssemblyComponent::GetTypeInfoUpdate()
{
    m_validity.global.Invalidate();
    return m_typeInfo;
}

AssemblyComponentBuildMode& AssemblyComponent::GetBuildModeUpdate()
{
    m_validity.global.Invalidate();
    return m_buildMode;
}

VolumeStructures& AssemblyComponent::GetVolumeStructuresUpdate()
{
    m_validity.global.Invalidate();
    m_validity.structures.Invalidate();
    return m_volumeStructures;
}

SurfaceTextures& AssemblyComponent::GetSurfaceTexturesUpdate()
{
    m_validity.global.Invalidate();
    m_validity.textures.Invalidate();
    return m_surfaceTextures;
}

Labels& AssemblyComponent::GetLabelsUpdate()
{
    m_validity.global.Invalidate();
    m_validity.labels.Invalidate();
    return m_labels;
}

AssemblyComponent* AssemblyComponent::GetRootComponentUpdate()
{
    if (m_assembly == nullptr)
    {
        m_validity.global.Invalidate();
        return this;
    }
    AssemblyComponent& root = m_assembly->GetMainComponentUpdate();
    root.m_validity.global.Invalidate();
    return &root;
}

RenderShapes const& AssemblyComponent::GetRenderShapes() const
{
    m_renderShapes->_Validate();
    return *m_renderShapes;
}

RenderShapes& AssemblyComponent::GetRenderShapesUpdate(bool validate)
{
    if (validate)
        m_renderShapes->_Validate();
    return *m_renderShapes;
}

AssemblySubComponents& AssemblySubComponents::operator=(AssemblySubComponents const& other)
{
    if (&other == this)
        return *this;
    Clear();
    for (auto const& component : other.m_components)
        *AddComponent(SubComponentGeneric) = *component;
    return *this;
}

AssemblyComponent* AssemblySubComponents::AddComponent(AssemblyComponentType type)
{
    InvalidateAssembly(m_assembly);
    m_components.push_back(
        boost::shared_ptr<AssemblyComponent>(new AssemblyComponent(m_assembly, m_owner, type)));
    AssemblyComponent* added = m_components.back().get();
    added->SetName("Component" + std::to_string(m_components.size()));
    InvalidateExtremes(m_assembly);
    return added;
}

void AssemblySubComponents::RemoveComponent(AssemblyComponent* component)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it)
        if (*it == component)
        {
            boost::shared_ptr<AssemblyComponent> const held = *it;
            m_components.erase(it);
            InvalidateExtremes(m_assembly);
            return;
        }
}

AssemblyComponent* AssemblySubComponents::GetComponentUpdate(unsigned long index)
{
    AssemblyComponent* component = m_components.at(index).get();
    InvalidateAssemblyComponent(component);
    return component;
}

void AssemblySubComponents::Clear()
{
    while (!m_components.empty())
        m_components.pop_back();
}

bool operator==(boost::shared_ptr<AssemblyComponent> const& held, AssemblyComponent* component)
{
    return held.get() == component;
}

void InvalidateAssembly(Assembly* assembly)
{
    if (assembly != nullptr)
        assembly->GetValidity().Invalidate();
}

void InvalidateAssemblyComponent(AssemblyComponent* component)
{
    if (component != nullptr)
        component->GetValidity().global.Invalidate();
}

void InvalidateExtremes(Assembly* assembly)
{
    if (assembly == nullptr)
        return;
    if (MStlBase* mesh = assembly->GetMainComponent().GetShape().GetStl())
        mesh->GetProperties().InvalidateExtremes();
}

} // namespace TrevAM
