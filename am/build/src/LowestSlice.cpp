// The footprint of the whole build: every first layer, united, at the lowest first-layer Z.

#include "am/build/OperatorProcessing.h"

#include "slices/processing/M2DSliceBoolean.h"

#include <limits>

namespace FDMProcessing
{
namespace
{
// Stands for "no layer found yet". Every real layer height is below it, so the first one compared
// replaces it.
constexpr std::int64_t NoZ = std::numeric_limits<std::int64_t>::max();

void Unify(M2DSlice& slice)
{
    // The update object gives write access to the slice's border, so the union replaces the
    // contours in place.
    auto update = slice.GetBorderUpdate();
    M2DSliceUtilities::BooleanUnify(*update, 0, nullptr);
}
} // namespace

// Needs the instances' slices and the support stacks to be there already. On a further run the
// existing slice is kept and added to, and its Z can only go down.
void OperatorProcessing::_CreateLowestSlice()
{
    if (!m_project->m_lowestSlice)
        m_project->m_lowestSlice.reset(new M2DSlice(NoZ));
    std::vector<M2DSlice const*> slices;
    // Has to come after the slice exists, because it lowers that slice's Z while it collects the
    // layers.
    _GetLowestSlices(slices);
    for (M2DSlice const* slice : slices)
        m_project->m_lowestSlice->Add(*slice);
    // Add only gathers the contours. Uniting them once at the end merges overlapping footprints,
    // whichever stack they came from.
    Unify(*m_project->m_lowestSlice);
}

// Fills `slices` with non-owning pointers into the project's stacks, so those stacks must stay
// unchanged while the list is in use.
void OperatorProcessing::_GetLowestSlices(std::vector<M2DSlice const*>& slices)
{
    M2DSlice& lowest = *m_project->m_lowestSlice;
    auto take = [&](boost::shared_ptr<M2DSliceStack> const& stack) {
        if (!HasLayers(stack))
            return;
        std::int64_t const z = stack->GetSliceZPosition(0);
        // With first layers at 300, 200 and 400 the Z goes from NoZ to 300, then 200, and stays
        // there. The layer at 400 still adds its contours.
        if (z < lowest.GetZArea().z)
            lowest.GetZArea().SetZ(long(z));
        slices.push_back(static_cast<M2DSliceStack const&>(*stack).GetSlice(0));
    };
    take(m_project->m_globalSupportToolpath);
    for (DataInstance const& instance : m_project->m_instances)
    {
        take(instance.m_slicesSupport);
        take(instance.m_slices);
    }
}

// Looks at the part slices only, not at support. The result is NoZ when no instance has a layer,
// so a caller must test for that before calculating with it.
std::int64_t OperatorProcessing::_GetLowestPartHeight() const
{
    std::int64_t lowest = NoZ;
    for (DataInstance const& instance : m_project->m_instances)
        if (HasLayers(instance.m_slices))
            lowest = std::min<std::int64_t>(lowest, instance.m_slices->GetSliceZPosition(0));
    return lowest;
}

// Replaces entries whose borders overlap by their union and tells whether that happened. The list
// shrinks by one for each merge.
bool OperatorProcessing::_FindContoursIntersections(
    std::vector<std::pair<std::uint64_t, boost::shared_ptr<M2DSlice>>>& slices) const
{
    if (slices.size() < 2)
        return false;
    bool merged = false;
    // One pass: each entry is tested against the entries after it; a merged entry keeps its place and
    // goes on against the entry that moved up into the removed one's place.
    for (std::size_t i = 0; i < slices.size(); ++i)
        for (std::size_t j = i + 1; j < slices.size();)
        {
            M2DSliceContourLayer common;
            M2DSliceUtilities::BooleanIntersect(slices[i].second->GetBorder(), slices[j].second->GetBorder(),
                                                common);
            // No contour in the intersection means that the two borders share no area, so both
            // entries stay.
            if (common.GetFirstContour() == nullptr)
            {
                ++j;
                continue;
            }
            // The union goes into a new slice at the Z of entry i. The slice held before is not
            // modified, which matters to others sharing its pointer.
            boost::shared_ptr<M2DSlice> united(new M2DSlice(std::int64_t(slices[i].second->GetZArea().z)));
            {
                auto update = united->GetBorderUpdate();
                M2DSliceUtilities::BooleanUnite(slices[i].second->GetBorder(), slices[j].second->GetBorder(),
                                                *update);
            }
            slices[i].second = united;
            // The erase moves the next entry to position j, which is why j is not advanced here.
            slices.erase(slices.begin() + std::ptrdiff_t(j));
            merged = true;
        }
    return merged;
}

} // namespace FDMProcessing
