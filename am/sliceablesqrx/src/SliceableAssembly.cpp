/*
 * Slices a whole assembly through one sliceable for its main component, made on first use. The
 * begin of a stack numbers the components in their properties and, when slices are wanted per
 * component, writes the same kind of number to the target stacks. Slicing goes straight into a
 * single target; with several targets the assembly is cut into one temporary slice, which is then
 * split by component index. The end of the stack, or the destructor, puts the components' former
 * numbers back.
 */
#include "am/sliceablesqrx/SliceableAssembly.h"

#include "SliceableBox.h"
#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceSplit.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

namespace TrevAM
{

namespace
{
// Numbering the components is bookkeeping of the slicing run, not a change of the assembly.
PersistentProperties* WritableProperties(AssemblyComponent const* component)
{
    return const_cast<AssemblyComponent*>(component)->GetQRXProperties();
}

std::vector<AssemblyComponent const*> AllComponents(Assembly const& assembly)
{
    std::vector<AssemblyComponent const*> components;
    AssemblyUtilities::GetAllComponents(assembly, components);
    return components;
}
} // namespace

SliceableAssembly::SliceableAssembly(Assembly const* assembly, MMTransform const* transform,
                                     ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_assembly(assembly), m_transform(transform), m_typeInfo(e2DSliceVectorTypeBorder)
{
}

SliceableAssembly::~SliceableAssembly()
{
    // Covers a run that was begun but not ended; after a regular end the saved list is empty and
    // nothing happens. The list holds plain pointers, so the components must still exist here.
    _RestoreComponentIndices();
}

void SliceableAssembly::_DestroyComponentSlicers()
{
    m_main.reset();
}

void SliceableAssembly::_PrepareComponentSlicer() const
{
    if (m_main == nullptr)
    {
        m_main = std::make_unique<SliceableAssemblyComponent>(&m_assembly->GetMainComponent(), m_transform, options);
        // Handed over only when the sliceable is made, so the source properties must be set before
        // first use. The options, by contrast, are refreshed on each call.
        m_main->m_sourceProperties = m_sourceProperties;
    }
    else
        m_main->options = options;
}

unsigned long SliceableAssembly::_GetNumPreferredTargets() const
{
    // Zero stands for not yet counted. The first count is kept, so a later change of perComponent
    // does not alter the answer.
    if (m_numPreferredTargets == 0)
        m_numPreferredTargets = options.composedParts.perComponent
                                    ? static_cast<unsigned long>(AllComponents(*m_assembly).size())
                                    : 1;
    return m_numPreferredTargets;
}

void SliceableAssembly::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                       std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _PrepareComponentSlicer();
    m_main->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableAssembly::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _PrepareComponentSlicer();
    std::vector<AssemblyComponent const*> const components = AllComponents(*m_assembly);

    // One component without an index is enough to have all of them numbered anew; a complete
    // numbering is left as it is.
    bool allNumbered = true;
    for (AssemblyComponent const* component : components)
    {
        PersistentProperties const* properties = component->GetQRXProperties();
        if (properties == nullptr || properties->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex) == nullptr)
            allNumbered = false;
    }
    if (!allNumbered)
    {
        // Undoes an earlier numbering by this object first. Otherwise a second begin without an
        // end would save the run's own numbers as if they were the original ones.
        _RestoreComponentIndices();
        for (std::size_t i = 0; i < components.size(); ++i)
        {
            PersistentProperties* properties = WritableProperties(components[i]);
            if (properties == nullptr)
                continue;
            long const* held = properties->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex);
            // The former state is noted before it is overwritten: a component that held 7 gets 7
            // back, and one that held nothing loses the property again.
            m_savedIndices.push_back({components[i], held != nullptr ? std::optional<long>(*held) : std::nullopt});
            properties->SetProperty<long>(PropertyNames::SliceStack::ComponentIndex, static_cast<long>(i));
        }
    }

    if (options.composedParts.perComponent)
        for (std::size_t i = 0; i < context.targets.size(); ++i)
        {
            PersistentProperties* properties = context.targets[i] != nullptr ? context.targets[i]->GetProperties() : nullptr;
            if (properties == nullptr)
                continue;
            // Target i stands for component i in the order of AllComponents, the order also used
            // for numbering. Targets beyond the last component get an index but no component guid.
            properties->SetProperty<long>(PropertyNames::SliceStack::ComponentIndex, static_cast<long>(i));
            if (i < components.size())
                properties->SetProperty<std::string>(PropertyNames::SliceStack::GuidAssemblyComponent,
                                                     components[i]->GetGuid());
        }

    // Begun last, so that the component sliceables find the numbers in place.
    m_main->CreateSliceStackBegin(context);
}

void SliceableAssembly::_RestoreComponentIndices() const
{
    // Works from the saved list, not from the assembly's present components, so only what the
    // begin changed is touched.
    for (SavedIndex const& saved : m_savedIndices)
    {
        PersistentProperties* properties = WritableProperties(saved.component);
        if (properties == nullptr)
            continue;
        if (saved.value.has_value())
            properties->SetProperty<long>(PropertyNames::SliceStack::ComponentIndex, *saved.value);
        else
            properties->RemoveProperty(PropertyNames::SliceStack::ComponentIndex, false);
    }
    m_savedIndices.clear();
}

void SliceableAssembly::_OnCreateSliceStackEnd(ContextSliceStack& context) const
{
    (void)context;
    _RestoreComponentIndices();
}

bool SliceableAssembly::_OnSliceContext(ContextSlice& context) const
{
    _PrepareComponentSlicer();
    if (context.targets.size() == 1 && context.target != nullptr)
    {
        M2DSliceTempDefaultTypeBackup backup(*context.target, m_typeInfo, true);
        m_main->SliceContext(context);
        return true;
    }

    // With several targets the components are first cut together, since they can affect one
    // another; dividing them up comes afterwards.
    M2DSlice fresh(context.zArea);
    ContextSlice local;
    local.zArea = context.zArea;
    local.target = &fresh;
    bool result = false;
    {
        // The block ends the temporary default type before the slice is split.
        M2DSliceTempDefaultTypeBackup backup(fresh, m_typeInfo, true);
        result = m_main->SliceContext(local);
    }
    // The temporary context collects its own errors, which would be lost with it.
    context.AppendErrors(local);
    std::vector<M2DSlice> pieces;
    M2DSliceUtilities::VectorTypeFilterRangeByComponentIndex const range(fresh);
    M2DSliceUtilities::Split(fresh, pieces, range, true);
    // Piece i goes to target i, and the shorter list sets the end: with two pieces and three
    // targets the third target gets nothing. Null targets are passed over.
    for (std::size_t i = 0; i < pieces.size() && i < context.targets.size(); ++i)
        if (context.targets[i] != nullptr)
            context.targets[i]->Add(pieces[i], true);
    return result;
}

} // namespace TrevAM
