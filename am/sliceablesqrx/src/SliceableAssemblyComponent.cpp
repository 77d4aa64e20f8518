/*
 * Slices one component as the sum of its shape instances, and a list of sub-components one after
 * the other into a common parent slice. Each instance has its own sliceable, made on demand under
 * the component's transform followed by the instance's position. The type of the context decides
 * how instances are combined: a plain context gets them collected in its target, while the context
 * made by SliceIntoParent also carries the parent slice and is passed on as it is. SliceIntoParent
 * is the step by which sub-components reach their parent.
 */
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"

#include "SliceableBox.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/sliceablesqrx/SliceContextAssemblyComponent.h"
#include "am/sliceablesqrx/SliceableAssemblyComponentInstance.h"
#include "math/mathcore/MMTransformStack.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

namespace TrevAM
{

SliceableAssemblyComponent::SliceableAssemblyComponent(AssemblyComponent const* component,
                                                       MMTransform const* transform,
                                                       ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_component(component), m_transform(transform)
{
}

SliceableAssemblyComponent::~SliceableAssemblyComponent() = default;

std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>> const&
SliceableAssemblyComponent::GetInstances() const
{
    // Lets callers ask for the instances before any slicing or extremes call has made them.
    _PrepareSubSlicers();
    return m_instances;
}

void SliceableAssemblyComponent::_PrepareSubSlicers() const
{
    auto const& shapeInstances = m_component->GetShapeInstances().GetShapeInstances();
    // Only the number is compared. While it stays the same the existing sliceables are kept, with
    // the positions and source properties they were made with, and just their options are
    // refreshed. A component without shape instances matches at once and slices to nothing.
    if (m_instances.size() == shapeInstances.size())
    {
        for (auto const& instance : m_instances)
            instance->options = options;
        return;
    }
    m_instances.clear();
    for (auto const& shapeInstance : shapeInstances)
    {
        // PreMultiply applies after what the stack holds: the component's transform first, then the
        // shape instance's position.
        MMTransformStack stack;
        if (m_transform != nullptr)
            stack.PreMultiply(*m_transform);
        stack.PreMultiply(shapeInstance->GetPosition());
        // The stack lives only for this round of the loop, so the instance must not hold on to the
        // pointer.
        auto instance = std::make_shared<SliceableAssemblyComponentInstance>(m_component, &stack, options);
        instance->m_sourceProperties = m_sourceProperties;
        m_instances.push_back(instance);
    }
}

void SliceableAssemblyComponent::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                                std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _PrepareSubSlicers();
    SliceableBox box;
    for (auto const& instance : m_instances)
        box.Widen(*instance);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableAssemblyComponent::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _PrepareSubSlicers();
    // All instances begin with the caller's own context, not with copies, so what one changes
    // there is seen by the next.
    for (auto const& instance : m_instances)
        instance->CreateSliceStackBegin(context);
}

bool SliceableAssemblyComponent::_OnSliceContext(ContextSlice& context) const
{
    _PrepareSubSlicers();
    // Recognises the context by its type, the one SliceIntoParent builds. Its parent slice would
    // be missing from a plain local context, so such a context has to reach each instance
    // unchanged.
    bool const merging = dynamic_cast<SliceContextAssemblyComponent*>(&context) != nullptr;
    for (std::size_t i = 0; i < m_instances.size(); ++i)
    {
        // Every instance starts from an empty slice; through a plain context the later instances are
        // sliced apart and added, so that no instance's geometry replaces another's.
        if (i == 0 || merging || context.target == nullptr)
        {
            m_instances[i]->SliceContext(context);
            continue;
        }
        M2DSlice apart(context.target->GetZArea());
        // The separate slice takes over the target's default type, so that later instances are cut
        // under the same type as the first.
        M2DSliceUtilities::CopyDefaultTypeInfo(apart, *context.target);
        ContextSlice local;
        local.zArea = context.zArea;
        local.target = &apart;
        m_instances[i]->SliceContext(local);
        // Errors are carried over by hand, because this instance did not see the caller's context.
        context.AppendErrors(local);
        context.target->Add(apart, true);
    }
    return true;
}

SliceableSubComponents::SliceableSubComponents(AssemblySubComponents const* components, MMTransform const* transform,
                                               ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_components(components), m_transform(transform),
      m_typeInfo(e2DSliceVectorTypeBorder)
{
}

SliceableSubComponents::~SliceableSubComponents() = default;

void SliceableSubComponents::_DestroyComponentSlicers()
{
    m_sliceables.clear();
}

void SliceableSubComponents::_PrepareComponentSlicers() const
{
    if (m_components == nullptr)
        return;
    auto const& components = m_components->GetComponents();
    if (m_sliceables.size() == components.size() || components.empty())
        return;
    // Starts from an empty list when the counts differ, so that sliceable i again belongs to
    // component i.
    m_sliceables.clear();
    for (auto const& component : components)
    {
        auto sliceable = std::make_unique<SliceableAssemblyComponent>(component.get(), m_transform, options);
        sliceable->m_sourceProperties = m_sourceProperties;
        m_sliceables.push_back(std::move(sliceable));
    }
}

void SliceableSubComponents::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                            std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _PrepareComponentSlicers();
    SliceableBox box;
    for (auto const& sliceable : m_sliceables)
        box.Widen(*sliceable);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableSubComponents::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    for (auto const& sliceable : m_sliceables)
        sliceable->CreateSliceStackBegin(context);
}

bool SliceableSubComponents::_OnSliceContext(ContextSlice& context) const
{
    _PrepareComponentSlicers();
    if (context.target == nullptr)
        return false;
    M2DSlice& s = *context.target;
    // Set up before the loop because SliceIntoParent copies the default type of s into each
    // working slice. It lasts until the function returns.
    M2DSliceTempDefaultTypeBackup backup(s, m_typeInfo, true);
    // The components run in list order on the same parent, so each one meets what the earlier ones
    // left in s.
    for (auto const& sliceable : m_sliceables)
        SliceIntoParent(*sliceable, context.zArea, s);
    return true;
}

void SliceIntoParent(ISliceable const& component, M2DSliceZArea const& zArea, M2DSlice& parent)
{
    // The component cuts into this scratch slice, which is gone on return; what is to last must be
    // written through `parentSlice`.
    M2DSlice working(parent.GetZArea());
    M2DSliceUtilities::CopyDefaultTypeInfo(working, parent);
    SliceContextAssemblyComponent sub;
    sub.zArea = zArea;
    sub.target = &working;
    // Not owned: the parent is changed in place and has to outlive only this call.
    sub.parentSlice = &parent;
    component.SliceContext(sub);
}

} // namespace TrevAM
