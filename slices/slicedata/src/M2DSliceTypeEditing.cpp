/*
 * Sets, merges, compares and queries the type information attached to slice elements, and the
 * default type information kept by each layer. Calls on a stack go to its slices, calls on a slice
 * to its layers, and calls on a layer to its contours or blocks. Where a component's data is not
 * valid, several slice functions work on its type records by index instead of fetching the layer.
 * M2DSliceTempDefaultTypeBackup builds on the default-type functions to change a slice's defaults
 * for the length of a scope and put them back afterwards.
 */
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include "slices/slicedata/M2DSliceStack.h"

#include "common/logging/Logging.h"

#include <exception>

namespace M2DSliceUtilities
{
namespace
{
// Passes each contour's type info to f by reference, so f edits it in place. An empty layer makes
// no call.
template <class F> void EachContour(M2DSliceContourLayer& layer, F f)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        f(c->GetTypeInfo());
}
// Serves vector and point layers alike, whose blocks are both linked through next.
template <class L, class F> void EachBlock(L& layer, F f)
{
    for (auto* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        f(b->GetTypeInfo());
}
// The source may be a reference to the type of an element in the very layer being set; that
// element is then left alone.
void Assign(M2DSliceVectorTypeInfo& to, M2DSliceVectorTypeInfo const& from)
{
    if (&to != &from)
        to = from;
}

// True only if there is at least one element and all of them compare equal. In the other cases out
// holds a default-constructed info, so a caller that ignores the result does not see a stale type.
template <class First> bool CommonType(First const* first, M2DSliceVectorTypeInfo& out)
{
    out = M2DSliceVectorTypeInfo();
    if (first == nullptr)
        return false;
    // Compares against the first element only, which is enough because the others must all equal
    // it. Equality follows operator==, so an index stored as -1 counts the same as a missing one.
    M2DSliceVectorTypeInfo const common = first->GetTypeInfo();
    for (auto const* e = first; e != nullptr; e = e->next)
        if (!(e->GetTypeInfo() == common))
            return false;
    out = common;
    return true;
}
} // namespace

void SetType(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& info)
{
    EachContour(layer, [&](M2DSliceVectorTypeInfo& t) { Assign(t, info); });
}
void SetType(M2DSliceVectorLayer& layer, M2DSliceVectorTypeInfo const& info)
{
    EachBlock(layer, [&](M2DSliceVectorTypeInfo& t) { Assign(t, info); });
}
void SetType(M2DSlicePointLayer& layer, M2DSliceVectorTypeInfo const& info)
{
    EachBlock(layer, [&](M2DSliceVectorTypeInfo& t) { Assign(t, info); });
}

// Overwrites the type of the elements and leaves the layers' default types to
// SetDefaultTypeInfo().
void SetType(M2DSlice& slice, M2DSliceVectorTypeInfo const& info)
{
    auto& border = slice.GetBorderComponent();
    // When the border's data is not valid, its types are written by index into the component, and
    // GetBorderUpdate() is not called. The other layers are set through their Update access in
    // either case.
    if (!border.IsDataValid())
    {
        // The cast selects the const form of GetNumContours(), so counting goes through read
        // access although border itself is modifiable.
        std::uint64_t const n = static_cast<M2DSliceComponentContours const&>(border).GetNumContours();
        for (std::uint64_t i = 0; i < n; ++i)
            border.SetTypeInfo(i, info);
    }
    else
        SetType(*slice.GetBorderUpdate(), info);
    SetType(*slice.GetVectorsUpdate(), info);
    SetType(*slice.GetPointsUpdate(), info);
    SetType(*slice.GetAreasUpdate(), info);
}

void SetType(M2DSliceStack& stack, M2DSliceVectorTypeInfo const& info)
{
    // Each index below GetSize() must give a slice, as the result is dereferenced untested.
    for (unsigned long i = 0; i < stack.GetSize(); ++i)
        SetType(*stack.GetSlice(i), info);
}

// Changes only what the layers hold as default; the elements are not walked and keep their types.
void SetDefaultTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& info)
{
    slice.GetBorderUpdate()->SetDefaultTypeInfo(info);
    slice.GetVectorsUpdate()->SetDefaultTypeInfo(info);
    slice.GetPointsUpdate()->SetDefaultTypeInfo(info);
    slice.GetAreasUpdate()->SetDefaultTypeInfo(info);
}

// Copies layer by layer, so the four defaults may differ from each other. The source is read
// through its const getters, and only the target goes through Update access.
void CopyDefaultTypeInfo(M2DSlice& target, M2DSlice const& source)
{
    target.GetBorderUpdate()->SetDefaultTypeInfo(source.GetBorder().GetDefaultTypeInfo());
    target.GetVectorsUpdate()->SetDefaultTypeInfo(source.GetVectors().GetDefaultTypeInfo());
    target.GetPointsUpdate()->SetDefaultTypeInfo(source.GetPoints().GetDefaultTypeInfo());
    target.GetAreasUpdate()->SetDefaultTypeInfo(source.GetAreas().GetDefaultTypeInfo());
}

// The two switches govern indices and flags only. Type and numbers are merged by MergeWith()
// whatever the switches say, so passing false twice is not a no-op.
void MergeTypeInfo(M2DSliceVectorTypeInfo& info, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    info.MergeWith(other, mergeIndices, mergeFlags);
}
void MergeTypeInfo(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    // Each element merges on its own, so elements that differed before may still differ
    // afterwards, for example in an index that other leaves at -1.
    EachContour(layer, [&](M2DSliceVectorTypeInfo& t) { t.MergeWith(other, mergeIndices, mergeFlags); });
}
void MergeTypeInfo(M2DSliceVectorLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    EachBlock(layer, [&](M2DSliceVectorTypeInfo& t) { t.MergeWith(other, mergeIndices, mergeFlags); });
}
void MergeTypeInfo(M2DSlicePointLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    EachBlock(layer, [&](M2DSliceVectorTypeInfo& t) { t.MergeWith(other, mergeIndices, mergeFlags); });
}

// Unlike SetType() on a slice, this has a record branch for the vectors as well as for the border.
// Points and areas are merged through their layers.
void MergeTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    auto& border = slice.GetBorderComponent();
    if (!border.IsDataValid())
    {
        std::uint64_t const n = static_cast<M2DSliceComponentContours const&>(border).GetNumContours();
        // Index i counts contours in the component; GetTypeInfo(i) has to give access to the
        // stored info itself, because the merge result is not written back separately.
        for (std::uint64_t i = 0; i < n; ++i)
            border.GetTypeInfo(i).MergeWith(other, mergeIndices, mergeFlags);
    }
    else
        MergeTypeInfo(*slice.GetBorderUpdate(), other, mergeIndices, mergeFlags);
    // Vectors held only in their record (a slice of a caching stack written out) change there, without
    // being read back.
    auto& vectors = slice.GetVectorsComponent();
    if (!vectors.IsDataValid())
    {
        std::uint64_t const n = vectors.GetNumVectorBlocks();
        for (std::uint64_t i = 0; i < n; ++i)
            vectors.GetTypeInfo(i).MergeWith(other, mergeIndices, mergeFlags);
    }
    else
        MergeTypeInfo(*slice.GetVectorsUpdate(), other, mergeIndices, mergeFlags);
    MergeTypeInfo(*slice.GetPointsUpdate(), other, mergeIndices, mergeFlags);
    MergeTypeInfo(*slice.GetAreasUpdate(), other, mergeIndices, mergeFlags);
}

void MergeTypeInfo(M2DSliceStack& stack, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    for (unsigned long i = 0; i < stack.GetSize(); ++i)
        MergeTypeInfo(*stack.GetSlice(i), other, mergeIndices, mergeFlags);
}

// Merges in place into the info reached through each layer's Update access; the element types do
// not change.
void MergeDefaultTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    slice.GetBorderUpdate()->GetDefaultTypeInfo().MergeWith(other, mergeIndices, mergeFlags);
    slice.GetVectorsUpdate()->GetDefaultTypeInfo().MergeWith(other, mergeIndices, mergeFlags);
    slice.GetPointsUpdate()->GetDefaultTypeInfo().MergeWith(other, mergeIndices, mergeFlags);
    slice.GetAreasUpdate()->GetDefaultTypeInfo().MergeWith(other, mergeIndices, mergeFlags);
}

void MergeDefaultTypeInfo(M2DSlice& target, M2DSlice const& source, bool mergeIndices, bool mergeFlags)
{
    // Border merges with border, vectors with vectors and points with points, so differing
    // defaults in the source are kept apart.
    target.GetBorderUpdate()->GetDefaultTypeInfo().MergeWith(source.GetBorder().GetDefaultTypeInfo(), mergeIndices,
                                                              mergeFlags);
    target.GetVectorsUpdate()->GetDefaultTypeInfo().MergeWith(source.GetVectors().GetDefaultTypeInfo(), mergeIndices,
                                                               mergeFlags);
    target.GetPointsUpdate()->GetDefaultTypeInfo().MergeWith(source.GetPoints().GetDefaultTypeInfo(), mergeIndices,
                                                              mergeFlags);
}

// Follows the same rules as CommonType(), but steps with GetNextContour() where that template uses
// a next member.
bool GetType(M2DSliceContourLayer const& layer, M2DSliceVectorTypeInfo& out)
{
    out = M2DSliceVectorTypeInfo();
    M2DSliceContour const* first = layer.GetFirstContour();
    if (first == nullptr)
        return false;
    M2DSliceVectorTypeInfo const common = first->GetTypeInfo();
    for (M2DSliceContour const* c = first; c != nullptr; c = c->GetNextContour())
        if (!(c->GetTypeInfo() == common))
            return false;
    out = common;
    return true;
}
bool GetType(M2DSliceVectorLayer const& layer, M2DSliceVectorTypeInfo& out) { return CommonType(layer.GetFirstBlock(), out); }
bool GetType(M2DSlicePointLayer const& layer, M2DSliceVectorTypeInfo& out) { return CommonType(layer.GetFirstBlock(), out); }

// Stops at the first hit, looking at border, then vectors, then points. One matching element is
// enough, and a slice with nothing in these three gives false.
bool HasQRX3DynamicTypeInfo(M2DSlice const& slice)
{
    auto const& border = slice.GetBorderComponent();
    // Valid data is searched through the layer; otherwise the component's records are asked by
    // index, so a mere query does not need the layer's data.
    if (border.IsDataValid())
    {
        for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->GetTypeInfo().HasQRX3DynamicInfo())
                return true;
    }
    else
        for (std::uint64_t i = 0; i < border.GetNumContours(); ++i)
            if (border.GetTypeInfo(i).HasQRX3DynamicInfo())
                return true;
    auto const& vectors = slice.GetVectorsComponent();
    if (vectors.IsDataValid())
    {
        for (auto const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            if (b->GetTypeInfo().HasQRX3DynamicInfo())
                return true;
    }
    else
        for (std::uint64_t i = 0; i < vectors.GetNumVectorBlocks(); ++i)
            if (vectors.GetTypeInfo(i).HasQRX3DynamicInfo())
                return true;
    auto const& points = slice.GetPointsComponent();
    if (points.IsDataValid())
    {
        for (auto const* b = slice.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
            if (b->GetTypeInfo().HasQRX3DynamicInfo())
                return true;
    }
    else
        for (std::uint64_t i = 0; i < points.GetNumPointBlocks(); ++i)
            if (points.GetTypeInfo(i).HasQRX3DynamicInfo())
                return true;
    return false;
}

bool HasQRX3DynamicTypeInfo(M2DSliceStack const& stack)
{
    // Ends at the first slice that matches, so later slices are not touched; an empty stack gives
    // false.
    for (unsigned long i = 0; i < stack.GetSize(); ++i)
        if (HasQRX3DynamicTypeInfo(*stack.GetSlice(i)))
            return true;
    return false;
}
} // namespace M2DSliceUtilities

// Takes the four defaults before anything is changed. The slice must outlive this object, because
// the destructor writes to it again.
M2DSliceTempDefaultTypeBackup::M2DSliceTempDefaultTypeBackup(M2DSlice& slice)
    : m_slice(slice), m_border(slice.GetBorderUpdate()->GetDefaultTypeInfo()),
      m_vectors(slice.GetVectorsUpdate()->GetDefaultTypeInfo()), m_points(slice.GetPointsUpdate()->GetDefaultTypeInfo()),
      m_areas(slice.GetAreasUpdate()->GetDefaultTypeInfo())
{
}

// Delegating first matters twice: the old defaults are saved before the body alters them, and the
// object then counts as constructed. If the body throws halfway, C++ runs the destructor, which
// restores the layers already changed.
M2DSliceTempDefaultTypeBackup::M2DSliceTempDefaultTypeBackup(M2DSlice& slice, M2DSliceVectorTypeInfo const& info,
                                                             bool merge)
    : M2DSliceTempDefaultTypeBackup(slice)
{
    // Merging passes true for both switches, so set indices and flags of info are laid over the
    // old defaults; otherwise info replaces them outright.
    if (merge)
        M2DSliceUtilities::MergeDefaultTypeInfo(slice, info, true, true);
    else
        M2DSliceUtilities::SetDefaultTypeInfo(slice, info);
}

// Puts back the saved defaults, overwriting any change made to them in the meantime, not only the
// one made by the constructor.
M2DSliceTempDefaultTypeBackup::~M2DSliceTempDefaultTypeBackup()
{
    // An exception leaving a destructor would end the program, so failures are logged and
    // swallowed. Wrapping each layer separately lets the remaining ones be restored after one has
    // failed.
    auto restore = [](char const* layer, auto&& apply) {
        try
        {
            apply();
        }
        catch (std::exception const& e)
        {
            TrevSDK::Common::Logging::GetLogger("slices.slicedata")
                .Error(TrevSDK::Common::Logging::LogMessage("the default type of the ")
                       << layer << " layer could not be restored: " << e.what());
        }
        catch (...)
        {
            TrevSDK::Common::Logging::GetLogger("slices.slicedata")
                .Error(TrevSDK::Common::Logging::LogMessage("the default type of the ")
                       << layer << " layer could not be restored");
        }
    };
    restore("border", [this] { m_slice.GetBorderUpdate()->SetDefaultTypeInfo(m_border); });
    restore("vectors", [this] { m_slice.GetVectorsUpdate()->SetDefaultTypeInfo(m_vectors); });
    restore("points", [this] { m_slice.GetPointsUpdate()->SetDefaultTypeInfo(m_points); });
    restore("areas", [this] { m_slice.GetAreasUpdate()->SetDefaultTypeInfo(m_areas); });
}
