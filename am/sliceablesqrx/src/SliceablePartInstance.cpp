/*
 * Slices one placed part by delegating to a SliceableUniquePart and marking the result with the
 * instance's model index. _CreateSliceable builds that inner slicer on demand and runs at the
 * start of each forwarding method. Beginning a slice stack writes the model index and part
 * identifier to the stacks and prepares m_typeInfo, which later slices are tagged with. Worker
 * copies take over this state together with a copy of the inner slicer.
 */
#include "am/sliceablesqrx/SliceablePartInstance.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/sliceablesqrx/SliceableUniquePart.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

namespace TrevAM
{

namespace
{
// Gives 0 when the instance, its properties or the index is missing, so 0 can also mean that no
// index was assigned.
long ModelIndexOf(PartInstance const* instance)
{
    PersistentProperties const* properties = instance != nullptr ? instance->GetQRXProperties() : nullptr;
    long const* index =
        properties != nullptr ? properties->GetProperty<long>(PropertyNames::Slicing::ModelIndex) : nullptr;
    return index != nullptr ? *index : 0;
}
} // namespace

SliceablePartInstance::SliceablePartInstance(PartInstance const* instance,
                                             ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_instance(instance), m_modelIndex(ModelIndexOf(instance))
{
}

SliceablePartInstance::~SliceablePartInstance() = default;

void SliceablePartInstance::SetModelIndex(long index)
{
    m_modelIndex = index;
    // Updates the tag at once, so slices made after this call carry the new index even if no new
    // stack is begun.
    m_typeInfo.SetIndex(e2DSliceVectorTypeIndexModel, index);
}

// Creates the inner slicer once but passes on the options at every call, so a change to this
// object's options reaches it before the next request.
void SliceablePartInstance::_CreateSliceable() const
{
    if (m_inner == nullptr)
    {
        UniquePart const* part = m_instance != nullptr ? m_instance->GetUniquePart().get() : nullptr;
        m_inner = std::make_shared<SliceableUniquePart>(
            part, m_instance != nullptr ? &m_instance->GetPosition() : nullptr, options);
        PersistentProperties const* properties =
            m_instance != nullptr ? m_instance->GetQRXProperties() : nullptr;
        PersistentProperties const* labels =
            properties != nullptr
                ? properties->GetProperty<PersistentProperties>(PropertyNames::LabelDictionary)
                : nullptr;
        // The label dictionary of this instance is handed over before the inner slicer is first
        // used, since label texts are resolved once and then kept. It stays null if the instance
        // has none.
        m_inner->m_sourceProperties = const_cast<PersistentProperties*>(labels);
    }
    m_inner->options = options;
}

unsigned long SliceablePartInstance::_GetNumPreferredTargets() const
{
    _CreateSliceable();
    return m_inner->GetNumPreferredTargets();
}

void SliceablePartInstance::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                           std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _CreateSliceable();
    m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceablePartInstance::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _CreateSliceable();
    IDCard const* card = m_instance != nullptr ? m_instance->GetIDCard() : nullptr;
    // Without an ID card the identifier is empty, and the property is still written to each stack.
    std::string const guid = card != nullptr ? card->GetGlobalID().GetString(true) : std::string();
    for (M2DSliceStack* stack : context.targets)
    {
        PersistentProperties* properties = stack != nullptr ? stack->GetProperties() : nullptr;
        // Null stacks and stacks without properties are passed over; the remaining targets are
        // still filled.
        if (properties == nullptr)
            continue;
        properties->SetProperty<long>(PropertyNames::SliceStack::ModelIndex, m_modelIndex);
        properties->SetProperty<std::string>(PropertyNames::SliceStack::GuidPartInstance, guid);
    }
    // The constructor stores the model index but does not put it into m_typeInfo. That happens
    // here or in SetModelIndex, so one of them has to run before slicing for the index to show in
    // the slices.
    m_typeInfo.SetType(e2DSliceVectorTypeBorder);
    m_typeInfo.SetIndex(e2DSliceVectorTypeIndexModel, m_modelIndex);
    m_inner->CreateSliceStackBegin(context);
}

void SliceablePartInstance::_OnCreateSliceStackEnd(ContextSliceStack& context) const
{
    _CreateSliceable();
    m_inner->CreateSliceStackEnd(context);
}

bool SliceablePartInstance::_OnSliceContext(ContextSlice& context) const
{
    _CreateSliceable();
    // Without a target there is nothing to tag, and the inner slicer alone decides the result.
    if (context.target == nullptr)
        return m_inner->SliceContext(context);
    M2DSlice& slice = *context.target;
    // Sets the default type while the inner slicer works; the merge afterwards applies m_typeInfo
    // to the finished contents as well. The merge runs whatever the inner slicer returned.
    M2DSliceTempDefaultTypeBackup backup(slice, m_typeInfo, true);
    bool const result = m_inner->SliceContext(context);
    // Areas too: an assembly's core areas belong to the part as much as its border does.
    M2DSliceUtilities::MergeTypeInfo(slice, m_typeInfo, true, true);
    return result;
}

// Returns null when the inner slicer cannot supply a copy. The instance pointer is shared by both
// objects, so it has to outlive the copies too.
std::shared_ptr<ISliceable const> SliceablePartInstance::_OnCreateWorkerCopy() const
{
    _CreateSliceable();
    std::shared_ptr<SliceableUniquePart> inner = m_inner->CreateWorkerCopyOfPart();
    if (inner == nullptr)
        return nullptr;
    auto copy = std::make_shared<SliceablePartInstance>(m_instance, options);
    // The index may have been changed through SetModelIndex, so the value the constructor read
    // from the instance is overwritten. Copying m_typeInfo lets the copy tag slices without
    // beginning a stack itself.
    copy->m_modelIndex = m_modelIndex;
    copy->m_typeInfo = m_typeInfo;
    // Filled in advance so that _CreateSliceable in the copy finds an inner slicer and does not
    // build a new one.
    copy->m_inner = std::move(inner);
    return copy;
}

} // namespace TrevAM
