/*
 * Reads and writes a slice stack as nested tags. On reading, the stack handler pushes a slice
 * handler for each "Slice" tag, and the end tag comes back to the stack handler, which finishes
 * that slice. Within a slice, "Height" has to come first, because it finds or adds the layer and
 * locks the stack until the slice is finished. Writing takes the same path through the layers,
 * with "Height" ahead of the data.
 */
#include "slices/slicedata/M2DSliceStackSax.h"

#include "SaxSupport.h"

#include "slices/slicedata/M2DSliceSax.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <sstream>

using namespace SliceSax;

// ---- one slice ----

MSaxM2DSlice::MSaxM2DSlice(M2DSlice* slice, char const* blobName)
    : m_slice(slice), m_blob(blobName != nullptr ? blobName : "")
{
}

// With a stack reference the slice is not known yet; StartReadingSlice looks it up once the height
// has been read.
MSaxM2DSlice::MSaxM2DSlice(M2DSliceStackReference stack, char const* blobName)
    : m_stack(stack), m_blob(blobName != nullptr ? blobName : "")
{
}

MSaxM2DSlice::~MSaxM2DSlice() = default;

void MSaxM2DSlice::StartReadingSlice(long height)
{
    if (!m_stack.IsEmpty())
    {
        // The guard is taken before the stack pointer is fetched and is kept until
        // ReadingFinished, so the slice stays usable between tags.
        m_guard = std::make_unique<M2DSliceStackLockGuard>(m_stack);
        M2DSliceStack* stack = m_stack.GetSliceStack();
        // The stack may be gone by now. The slice is then null, and HandleTag turns down the tags
        // that follow.
        m_slice = stack != nullptr ? stack->AddSlicePosition(height) : nullptr;
    }
    if (m_slice != nullptr)
        m_slice->SetIsComplete(false);
}

void MSaxM2DSlice::ReadingFinished()
{
    // With skipSliceData the layer has been added without its content, so it stays marked as
    // incomplete.
    if (m_slice != nullptr && !m_options.skipSliceData)
        m_slice->SetIsComplete(true);
    // The pointer is dropped before the guard, since it may be used only under the lock. A slice
    // given directly to the constructor is kept.
    if (!m_stack.IsEmpty())
        m_slice = nullptr;
    m_guard.reset();
}

// Returns true for a tag that is handled here, false for one that is not.
bool MSaxM2DSlice::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Height")
    {
        long height = 0;
        if (!ReadNumber(reader, height))
        {
            m_formatError = true; // the slice is skipped: nothing below is handled
            LogWriteFailure("a slice with an unreadable \"Height\" was skipped");
            return false;
        }
        StartReadingSlice(height);
        return true;
    }
    // With a stack, the guard shows that "Height" has been read; a slice given directly needs no
    // guard.
    bool const reading = m_slice != nullptr && (m_stack.IsEmpty() || m_guard != nullptr);
    if (!reading)
        return false;
    if (tag == "AreaZ")
    {
        reader.PushTagHandlerHelper(new MSax2DSliceZArea(&m_slice->GetZArea()));
        return true;
    }
    // Placed after "AreaZ", so the z range is read even when the slice data is skipped.
    if (m_options.skipSliceData)
        return false;
    if (tag == "Border" || tag == "Areas")
    {
        m_slice->InvalidateXYArea();
        M2DSliceComponentContours& c = tag == "Border" ? m_slice->GetBorderComponent() : m_slice->GetAreasComponent();
        // Loads a layer cached on disk back first, so that the layer read replaces it cleanly.
        if (tag == "Border")
        {
            m_slice->_OnAccessBorder();
            m_slice->_OnChangedBorder();
        }
        else
        {
            m_slice->_OnAccessAreas();
            m_slice->_OnChangedAreas();
        }
        c.PrepareForPushingData();
        reader.PushTagHandlerHelper(new MSaxM2DSliceContourLayer(&c, nullptr));
        return true;
    }
    if (tag == "Vectors")
    {
        m_slice->InvalidateXYArea();
        // Same order as for the contours: load what is on disk, mark it as changed, then prepare
        // the component for the new data.
        m_slice->_OnAccessVectors();
        m_slice->_OnChangedVectors();
        m_slice->GetVectorsComponent().PrepareForPushingData();
        reader.PushTagHandlerHelper(new MSaxM2DSliceVectorLayer(&m_slice->GetVectorsComponent(), nullptr));
        return true;
    }
    if (tag == "Points")
    {
        m_slice->InvalidateXYArea();
        m_slice->_OnAccessPoints();
        m_slice->_OnChangedPoints();
        m_slice->GetPointsComponent().PrepareForPushingData();
        reader.PushTagHandlerHelper(new MSaxM2DSlicePointLayer(&m_slice->GetPointsComponent(), nullptr));
        return true;
    }
    return false;
}

bool MSaxM2DSlice::Write(MSAXWriter& writer) const
{
    M2DSlice& slice = *m_slice;
    char const* blob = NameOrNull(m_blob);
    bool ok = WriteNumber(writer, "Height", slice.GetZArea().z);
    {
        // The blocks bound the life of each tag writer, so the elements follow one another and do
        // not nest.
        MSAXTagWriter element(writer, "AreaZ");
        ok = MSax2DSliceZArea(&slice.GetZArea()).Write(writer) && ok;
    }
    {
        // The border element is written even for a slice without contours; the other three appear
        // only if they have content. With skipSliceData the elements are written without data.
        MSAXTagWriter element(writer, "Border");
        if (!m_options.skipSliceData)
            ok = ok && MSaxM2DSliceContourLayer(&slice.GetBorderComponent(), blob).Write(writer);
    }
    auto const& constSlice = static_cast<M2DSlice const&>(slice);
    if (constSlice.GetVectorsComponent().GetNumVectorBlocks() > 0)
    {
        MSAXTagWriter element(writer, "Vectors");
        if (!m_options.skipSliceData)
            ok = ok && MSaxM2DSliceVectorLayer(&slice.GetVectorsComponent(), blob).Write(writer);
    }
    if (constSlice.GetPointsComponent().GetNumPointBlocks() > 0)
    {
        MSAXTagWriter element(writer, "Points");
        if (!m_options.skipSliceData)
            ok = ok && MSaxM2DSlicePointLayer(&slice.GetPointsComponent(), blob).Write(writer);
    }
    if (constSlice.GetAreasComponent().GetNumContours() > 0)
    {
        MSAXTagWriter element(writer, "Areas");
        if (!m_options.skipSliceData)
            ok = ok && MSaxM2DSliceContourLayer(&slice.GetAreasComponent(), blob).Write(writer);
    }
    return ok;
}

// ---- the stack ----

MSaxM2DSliceStack::MSaxM2DSliceStack(M2DSliceStack* stack)
{
    if (stack != nullptr)
        m_stack = stack->GetSharedReference();
}

MSaxM2DSliceStack::MSaxM2DSliceStack(M2DSliceStackReference stack) : m_stack(stack) {}

// The address sets apart stacks that exist at the same time; the name differs from run to run.
std::string MSaxM2DSliceStack::BlobName(M2DSliceStack const* stack)
{
    std::ostringstream text;
    text << "SliceStack_ox" << static_cast<void const*>(stack);
    return text.str();
}

ISAXReference* MSaxM2DSliceStack::GetObjectReference()
{
    return m_stack.IsEmpty() ? nullptr : m_stack.GetSliceStack();
}

void MSaxM2DSliceStack::SetDefaults()
{
    if (m_stack.IsEmpty())
        return;
    M2DSliceStackLockGuard guard(m_stack);
    if (M2DSliceStack* stack = m_stack.GetSliceStack())
        stack->_InvalidateXYArea();
}

void MSaxM2DSliceStack::InitAfterLoading()
{
    if (m_stack.IsEmpty())
        return;
    M2DSliceStackLockGuard guard(m_stack);
    // Has to wait until the layers are loaded, because a missing range is worked out from the
    // neighbouring layers.
    if (M2DSliceStack* stack = m_stack.GetSliceStack())
        M2DSliceStackUtilities::InitializeUndefinedZRanges(*stack);
}

bool MSaxM2DSliceStack::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Label")
        return true;
    if (tag == "NumSlices")
    {
        std::uint64_t ignored = 0;
        // The value is read and dropped; the number of layers follows from the "Slice" tags
        // themselves.
        ReadNumber(reader, ignored);
        return true;
    }
    if (tag == "Slice")
    {
        if (m_stack.IsEmpty())
            return false;
        auto* helper = new MSaxM2DSlice(m_stack, nullptr);
        helper->m_options = m_options;
        // Kept so that HandleEndTag can finish the slice; the helper must still exist at that
        // point.
        m_reading = helper;
        reader.PushTagHandlerHelper(helper);
        return true;
    }
    if (tag == "Properties")
    {
        M2DSliceStack* stack = m_stack.IsEmpty() ? nullptr : m_stack.GetSliceStack();
        if (m_options.skipProperties || stack == nullptr)
            return false;
        reader.PushTagHandlerHelper(
            new PersistentPropertiesSax(static_cast<ITarget2DSlices*>(stack)->GetProperties(), false));
        return true;
    }
    return false;
}

void MSaxM2DSliceStack::HandleEndTag(std::string const& tag)
{
    if (tag != "Slice" || m_reading == nullptr)
        return;
    // A slice with an unreadable height is counted and reading goes on with the next one.
    if (m_reading->HadFormatError())
        ++m_formatErrors;
    m_reading->ReadingFinished();
    m_reading = nullptr;
}

bool MSaxM2DSliceStack::Write(MSAXWriter& writer) const
{
    // A stack that no longer exists makes the write fail before any output.
    M2DSliceStack* stack = m_stack.IsEmpty() ? nullptr : m_stack.GetSliceStack();
    if (stack == nullptr)
        return false;
    bool ok = writer.RegisterReference(stack);
    ok = writer.WriteValue("Label", std::string("Name")) && ok;
    ok = writer.WriteValue("NumSlices", std::to_string(stack->GetNumSlices())) && ok;
    std::string const blob = BlobName(stack);
    for (unsigned long i = 0; i < stack->GetNumSlices() && ok; ++i)
    {
        MSAXTagWriter element(writer, "Slice");
        // Fetching the slice makes a blank layer, so after writing, each layer reached by the loop
        // has a slice object.
        MSaxM2DSlice helper(stack->GetSlice(i), blob.c_str());
        helper.m_options = m_options;
        ok = helper.Write(writer);
    }
    MSAXTagWriter element(writer, "Properties");
    // The properties are written even if a slice failed, while the result still reports that
    // failure.
    return PersistentPropertiesSax(static_cast<ITarget2DSlices*>(stack)->GetProperties(), false).Write(writer) && ok;
}
