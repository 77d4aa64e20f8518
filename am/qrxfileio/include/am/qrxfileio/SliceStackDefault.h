#pragma once

#include "am/3mf/ModelFile.h"

class M2DSliceStack;

namespace Format_3MF
{

/// The slice-stack resource of the 3MF slice extension over an in-memory slice stack: the contours of
/// the slices in the range as vertices and polygons (or as points in the model part's binary data part
/// with the binary option), or, when it has sub-stacks, references to the slice stacks of related slice
/// model parts. Reading fills the stack; polygons whose last segment returns to their start read as
/// closed contours, others as open ones.
class SliceStackDefault : public ISliceStack
{
public:
    /// A resource of `model` over `stack` (may be null); with `owned` the resource deletes it.
    explicit SliceStackDefault(ModelFile* model, M2DSliceStack* stack = nullptr, bool owned = false);
    ~SliceStackDefault() override;
    SliceStackDefault(SliceStackDefault const&) = delete;
    SliceStackDefault& operator=(SliceStackDefault const&) = delete;

    /// Replaces the stack; an owned stack that is another one is deleted first.
    void SetStack(M2DSliceStack* stack, bool owned);
    /// The stack; with `release` the caller takes it over.
    M2DSliceStack* GetStack(bool release);
    bool GetOwnStack() const { return _owned; }
    Package* GetPackage() const { return GetModelFile() != nullptr ? GetModelFile()->GetPackage() : nullptr; }

    ISAXPersistHelper* _CreateSaxHandlerRead(PackageReadContext* ctx) override;
    ISAXPersistHelper* _CreateSaxHandlerWrite(PackageWriteContext* ctx) const override;
    /// Declares the slice namespace ("s") here and in the root model part, which requires it.
    void _OnStartWriting(PackageWriteContext* ctx) override;
    void _OnStopWriting(PackageWriteContext*) override {}
    void _OnStartReading(PackageReadContext*) override {}
    /// Joins the slices of the referenced stacks, in sub-stack order. Throws Exception when a reference
    /// names no slice stack of this kind or one that refers on to others.
    void _OnStopReading(PackageReadContext* ctx) override;

private:
    M2DSliceStack* _stack;
    bool _owned;
};

} // namespace Format_3MF
