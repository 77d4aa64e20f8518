#pragma once

#include "slices/slicedata/M2DSliceStack.h"

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>

// Reduced stored forms: slices without their geometry; reading without the stack's properties.
struct MSax2DSliceOptions
{
    bool skipSliceData = false;
    bool skipProperties = false;
};

// One "Slice" element: "Height", "AreaZ", "Border" and, when not empty, "Vectors", "Points", "Areas".
// Reading into a stack holds the stack's lock from "Height" to the end of the slice.
class MSaxM2DSlice : public ISAXPersistHelper
{
public:
    MSaxM2DSlice(M2DSlice* slice, char const* blobName);
    MSaxM2DSlice(M2DSliceStackReference stack, char const* blobName);
    ~MSaxM2DSlice() override;

    MSax2DSliceOptions m_options;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // False when an element or a blob could not be written.
    bool Write(MSAXWriter& writer) const override;
    void StartReadingSlice(long height);
    void ReadingFinished();
    // An unreadable "Height" (the slice is skipped).
    bool HadFormatError() const { return m_formatError; }

private:
    M2DSliceStackReference m_stack;
    M2DSlice* m_slice = nullptr;
    std::unique_ptr<M2DSliceStackLockGuard> m_guard;
    std::string m_blob;
    bool m_formatError = false;
};

// The content of the element standing for a stack: "id", "Label", "NumSlices", one "Slice" per slice,
// "Properties". Read slices are added by height to what the stack holds.
class MSaxM2DSliceStack : public ISAXPersistHelper
{
public:
    explicit MSaxM2DSliceStack(M2DSliceStack* stack);
    explicit MSaxM2DSliceStack(M2DSliceStackReference stack);

    MSax2DSliceOptions m_options;

    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    void InitAfterLoading() override;
    // False when an element or a blob could not be written.
    bool Write(MSAXWriter& writer) const override;
    ISAXReference* GetObjectReference() override;
    // Slices skipped for an unreadable "Height".
    unsigned GetNumFormatErrors() const { return m_formatErrors; }
    // The blob name of a stack's coordinate data.
    static std::string BlobName(M2DSliceStack const* stack);

private:
    M2DSliceStackReference m_stack;
    MSaxM2DSlice* m_reading = nullptr;
    unsigned m_formatErrors = 0;
};
