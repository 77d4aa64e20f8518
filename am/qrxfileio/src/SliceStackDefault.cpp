/*
 * Holds the slice stack of a 3MF model part and takes part in saving and loading it. The XML
 * itself is read and written by separate handler objects made here. Before writing, the slice
 * namespace is declared; after reading, the slices of referenced stacks are merged into the own
 * stack, since the references are collected during reading.
 */
#include "am/qrxfileio/SliceStackDefault.h"

#include "SliceStackHandlers.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>

namespace Format_3MF
{

SliceStackDefault::SliceStackDefault(ModelFile* model, M2DSliceStack* stack, bool owned)
    : ISliceStack(model), _stack(stack), _owned(owned)
{
}

SliceStackDefault::~SliceStackDefault()
{
    if (_owned)
        delete _stack;
}

// Passing the stack already held skips the delete and only updates ownership.
void SliceStackDefault::SetStack(M2DSliceStack* stack, bool owned)
{
    if (_owned && stack != _stack)
        delete _stack;
    _stack = stack;
    _owned = owned;
}

M2DSliceStack* SliceStackDefault::GetStack(bool release)
{
    if (release)
        _owned = false;
    return _stack;
}

ISAXPersistHelper* SliceStackDefault::_CreateSaxHandlerRead(PackageReadContext* ctx)
{
    return new SliceStackDefaultRead(this, ctx);
}

ISAXPersistHelper* SliceStackDefault::_CreateSaxHandlerWrite(PackageWriteContext* ctx) const
{
    return new SliceStackDefaultWrite(this, ctx);
}

// The root model needs the namespace too, because the prefix for its required extensions is looked
// up there. The find keeps that prefix from being listed twice when several stacks are written.
void SliceStackDefault::_OnStartWriting(PackageWriteContext*)
{
    ModelFile* const model = GetModelFile();
    model->AddNamespace(Names::NamespaceSlice, "s");
    Package* const package = GetPackage();
    ModelFile* const root = package != nullptr ? package->GetRootModel() : nullptr;
    if (root != nullptr)
    {
        root->AddNamespace(Names::NamespaceSlice, "s");
        std::vector<std::string> const& required = root->GetRequiredExtensions();
        std::string const prefix = root->GetPrefix(Names::NamespaceSlice);
        if (std::find(required.begin(), required.end(), prefix) == required.end())
            root->AddRequiredExtension(prefix);
    }
}

void SliceStackDefault::_OnStopReading(PackageReadContext*)
{
    for (SubStack const& sub : subStacks)
    {
        ModelFile* part = GetModelFile()->GetRelatedModelFile(sub.partName);
        if (part == nullptr && GetPackage() != nullptr)
            part = GetPackage()->FindModelFile(sub.partName);
        auto* const referenced = part != nullptr ? dynamic_cast<SliceStackDefault*>(part->GetReference(sub.id)) : nullptr;
        if (referenced == nullptr)
            throw Exception("3mf slice stack " + std::to_string(GetID()) + " refers to slice stack " +
                            std::to_string(sub.id) + " of \"" + sub.partName + "\", which is none");
        // One level of references is allowed. A referenced stack without references of its own
        // gains nothing in its own _OnStopReading, so the merge does not depend on which stack is
        // finished first.
        if (!referenced->subStacks.empty())
            throw Exception("3mf slice stack " + std::to_string(GetID()) + " refers to slice stack " +
                            std::to_string(sub.id) + " of \"" + sub.partName + "\", which refers on to others");
        if (_stack != nullptr && referenced->_stack != nullptr)
            _stack->AddSliceStack(*referenced->_stack, true);
    }
}

} // namespace Format_3MF
