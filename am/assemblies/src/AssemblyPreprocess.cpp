#include "am/assemblies/AssemblyPreprocess.h"

#include "am/assemblies/Assembly.h"
#include "triangles/data/mesh/MStlBase.h"

#include <mutex>
#include <stdexcept>

namespace TrevAM
{

namespace
{

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

// The installed factory; read and replaced under FactoryLock().
std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> g_factory;

void SetFactoryOperationAssemblyComponentPreprocess(
    std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess>& factory)
{
    std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> previous;
    std::lock_guard<std::mutex> guard(FactoryLock());
    previous.swap(g_factory);
    g_factory = factory;
}

std::shared_ptr<IOperationAssemblyComponentPreprocess> CreateOperator()
{
    std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = g_factory;
    }
    if (!factory)
        return nullptr;
    return factory->CreateOperator();
}

void AssemblyComponent::PreProcess(bool texturesApplied, bool structuresApplied)
{
    ShapePreprocessedProperties properties;
    properties.LabelsApplied = false;
    properties.TexturesApplied = texturesApplied;
    properties.StructuresApplied = structuresApplied;
    properties.range.from = -2147483648LL;
    properties.range.to = 2147483647;
    _UpdateShapePreprocessed(properties);
}

Shape const& AssemblyComponent::GetShapePreprocessed(ShapePreprocessedProperties const& properties) const
{
    _UpdateShapePreprocessed(properties);
    return *m_shapePreprocessed;
}

void AssemblyComponent::_UpdateShapePreprocessed(ShapePreprocessedProperties const& properties) const
{
    if (m_shapePreprocessed && m_shapePreprocessed->GetProperties() == properties)
        return;
    InvalidateAssembly(m_assembly);
    std::shared_ptr<IOperationAssemblyComponentPreprocess> const op = CreateOperator();
    if (!op)
        throw std::runtime_error("Could not create a pre-processor.");
    // The result is built aside and installed only when the operator returned: a failure keeps an
    // earlier result, or none, instead of an empty shape that would hide the part.
    auto result = std::make_unique<ShapePreprocessed>(true, false);
    op->m_component = this;
    op->m_targetShape = result.get();
    op->m_properties = &properties;
    op->m_extra = nullptr;
    bool const changed = op->Operate();
    result->GetPropertiesUpdate() = properties;
    if (!changed)
        result->SetStl(m_shape.GetStl(), false);
    m_shapePreprocessed = std::move(result);
    m_renderShapes->Invalidate();
}

bool AssemblyComponent::IsPreprocessed(ShapePreprocessedProperties* properties) const
{
    if (!m_shapePreprocessed)
        return false;
    if (properties != nullptr)
        *properties = m_shapePreprocessed->GetProperties();
    return true;
}

Shape const& AssemblyComponent::GetShapeMostProcessed(ShapePreprocessedProperties* properties) const
{
    if (m_replacePending)
        const_cast<AssemblyComponent*>(this)->ReplaceShapeByShapePreprocessed(false);
    if (m_shapePreprocessed)
    {
        if (properties != nullptr)
            *properties = m_shapePreprocessed->GetProperties();
        return *m_shapePreprocessed;
    }
    if (properties != nullptr)
        *properties = ShapePreprocessedProperties();
    return m_shape;
}

void AssemblyComponent::UndoPreprocess()
{
    if (!m_shapePreprocessed)
        return;
    InvalidateAssembly(m_assembly);
    _DestroyShapePreprocessed();
}

void AssemblyComponent::ReplaceShapeByShapePreprocessed(bool deferred)
{
    if (!m_shapePreprocessed)
        return;
    if (deferred)
    {
        m_replacePending = true;
        return;
    }
    ShapePreprocessedProperties const properties = m_shapePreprocessed->GetProperties();
    if (properties.StructuresApplied)
    {
        _CacheLabelTextures();
        m_validity.global.Invalidate();
        m_validity.structures.Invalidate();
        m_volumeStructures.Clear();
    }
    if (properties.TexturesApplied)
    {
        _CacheLabelTextures();
        m_validity.global.Invalidate();
        m_validity.textures.Invalidate();
        m_surfaceTextures.Clear();
    }
    if (m_shapePreprocessed->GetOwnsStl())
    {
        MStlBase* mesh = m_shapePreprocessed->GetStl();
        // The pre-processed shape lets go of the mesh without deleting it.
        m_shapePreprocessed->SetStl(mesh, false);
        if (mesh != nullptr)
            m_shape.SetStl(mesh, true);
    }
    _DestroyShapePreprocessed();
}

void AssemblyComponent::_InitShapePreprocessed(bool createMesh, bool createSliceStack) const
{
    if (!m_shapePreprocessed)
    {
        m_shapePreprocessed = std::make_unique<ShapePreprocessed>(createMesh, createSliceStack);
        m_renderShapes->Invalidate();
    }
}

void AssemblyComponent::_DestroyShapePreprocessed() const
{
    m_shapePreprocessed.reset();
    m_renderShapes->Invalidate();
}

void AssemblyComponent::_CacheLabelTextures()
{
    for (auto const& label : m_labels.GetLabels())
    {
        m_validity.global.Invalidate();
        m_validity.labels.Invalidate();
        label->CacheTexture();
    }
}

void Assembly::PreProcess(bool texturesApplied, bool structuresApplied)
{
    AssemblyComponent& main = *m_mainComponent;
    if (MStlBase* mesh = main.GetShapeUpdate().GetStl())
        mesh->GetProperties().InvalidateExtremes();
    main.PreProcess(texturesApplied, structuresApplied);
    for (unsigned long i = 0; i < GetNumComponents(); ++i)
        GetComponentUpdate(i)->PreProcess(texturesApplied, structuresApplied);
}

void Assembly::UndoPreprocess()
{
    AssemblyComponent& main = *m_mainComponent;
    if (MStlBase* mesh = main.GetShapeUpdate().GetStl())
        mesh->GetProperties().InvalidateExtremes();
    main.UndoPreprocess();
    for (unsigned long i = 0; i < GetNumComponents(); ++i)
        GetComponentUpdate(i)->UndoPreprocess();
}

void Assembly::ReplaceShapeByShapePreprocessed()
{
    m_mainComponent->ReplaceShapeByShapePreprocessed(false);
    for (unsigned long i = 0; i < GetNumComponents(); ++i)
        GetComponentUpdate(i)->ReplaceShapeByShapePreprocessed(false);
}

bool Assembly::IsPreprocessed(ShapePreprocessedProperties* properties) const
{
    bool all = m_mainComponent->IsPreprocessed(properties);
    for (auto const& component : GetComponents().GetComponents())
        all = component->IsPreprocessed(properties) && all;
    return all;
}

} // namespace TrevAM
