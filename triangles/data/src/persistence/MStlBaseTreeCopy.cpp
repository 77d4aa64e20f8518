/*
 * Keeps track of which item of a target mesh stands for which item of a source mesh, and creates
 * missing target items on request. A request first looks for a recorded partner; otherwise it
 * obtains the partner of the owning feature, adds a new item there, copies the name and records
 * the pair. Because owners are resolved recursively, asking for one deep item builds the whole
 * chain of features above it. Surfaces are recorded in masks indexed per mesh, in both directions,
 * while the other kinds use maps keyed by the source pointer.
 */
#include "triangles/data/persistence/MStlBaseTreeCopy.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

#include <algorithm>

MStlBaseTreeCopy::MStlBaseTreeCopy(MStlBase const& source, MStlBase& target)
    : m_source(&source), m_target(&target)
{
    _MakeSurfaceMasks();
}

MStlBaseTreeCopy::~MStlBaseTreeCopy() = default;

// Builds empty masks, one indexed by source surfaces and one by target surfaces. The old masks are
// released before the new ones are created. The const_cast only serves to reach the mask set of
// the source; its surfaces are not changed here.
void MStlBaseTreeCopy::_MakeSurfaceMasks()
{
    m_surfaceDestinations.reset();
    m_surfaceOrigins.reset();
    MStlBase& source = const_cast<MStlBase&>(*m_source);
    m_surfaceDestinations =
        std::make_unique<MDataMask<MStlSurface, MStlSurface*>>(source.GetMasks(), nullptr);
    m_surfaceOrigins =
        std::make_unique<MDataMask<MStlSurface, MStlSurface const*>>(m_target->GetMasks(), nullptr);
}

// Recording a null target is meaningful: the look-up finds the entry and returns null without
// creating anything, which also leaves the items below that feature without a destination.
MStlFeature* MStlBaseTreeCopy::SetDestination(MStlFeature const* source, MStlFeature* target)
{
    m_features[source] = target;
    return target;
}

// Unlike the map-based overloads, a null target here equals "not recorded", because null is also
// the default value of the mask. A later request with create set then makes a new surface.
MStlSurface* MStlBaseTreeCopy::SetDestination(MStlSurface const* source, MStlSurface* target)
{
    // Surfaces of other meshes have no slots in these masks.
    if (source == nullptr || source->GetStl() != m_source)
        return target;
    m_surfaceDestinations->SetInfo(*source, target);
    // The way back is recorded only for surfaces of the target mesh. When several sources share
    // one target, the last one recorded is its origin.
    if (target != nullptr && target->GetStl() == m_target)
        m_surfaceOrigins->SetInfo(*target, source);
    return target;
}

MStlFeatureItemCurve* MStlBaseTreeCopy::SetDestination(MStlFeatureItemCurve const* source,
                                                       MStlFeatureItemCurve* target)
{
    m_curves[source] = target;
    return target;
}

MStlFeatureItemCurveSet* MStlBaseTreeCopy::SetDestination(MStlFeatureItemCurveSet const* source,
                                                          MStlFeatureItemCurveSet* target)
{
    m_curveSets[source] = target;
    return target;
}

MStlGraph* MStlBaseTreeCopy::SetDestination(MStlGraph const* source, MStlGraph* target)
{
    m_graphs[source] = target;
    return target;
}

// Finds or creates the partner of a feature. A feature with a parent becomes a new sub-feature of
// the parent's partner; a parentless one must be one of the three root features and maps to the
// same root of the target. For a feature B inside A inside the main feature, the recursion
// resolves main, then adds A, then B.
MStlFeature* MStlBaseTreeCopy::GetDestination(MStlFeature const* source, bool create)
{
    if (source == nullptr)
        return nullptr;
    auto found = m_features.find(source);
    if (found != m_features.end())
        return found->second;
    if (!create)
        return nullptr;
    MStlFeature* destination = nullptr;
    if (MStlFeature const* owner = source->GetParentFeature())
    {
        // The owner is always requested with create set, since the new item needs a place to go.
        MStlFeature* ownerDestination = GetDestination(owner, true);
        if (ownerDestination == nullptr)
            return nullptr;
        destination = ownerDestination->AddNewFeature();
    }
    else if (source == m_source->GetMainFeature())
        destination = m_target->GetMainFeature();
    else if (source == m_source->GetCurvesFeature())
        destination = m_target->GetCurvesFeature();
    else if (source == m_source->GetGraphsFeature())
        destination = m_target->GetGraphsFeature();
    // A feature that refuses sub-features leaves the request without a destination.
    if (destination == nullptr)
        return nullptr;
    destination->SetName(source->GetName());
    return SetDestination(source, destination);
}

// Finds or creates the partner of a surface, keeping the order of the source list where it can.
// Surfaces of another mesh give null, as their mask indices would point at unrelated entries.
MStlSurface* MStlBaseTreeCopy::GetDestination(MStlSurface const* source, bool create)
{
    if (source == nullptr || source->GetStl() != m_source)
        return nullptr;
    // An index past the end of the mask means that nothing was recorded for this surface.
    if (source->GetMaskIndex() < m_surfaceDestinations->GetSize())
    {
        if (MStlSurface* recorded = m_surfaceDestinations->GetInfo(*source))
            return recorded;
    }
    if (!create)
        return nullptr;
    MStlFeature const* owner = source->GetParentFeature();
    if (owner == nullptr)
        return nullptr;
    MStlFeature* ownerDestination = GetDestination(owner, true);
    if (ownerDestination == nullptr)
        return nullptr;
    auto const& siblings = const_cast<MStlFeature*>(owner)->GetSurfaceList()._GetItems();
    auto position = std::find(siblings.begin(), siblings.end(), source);
    MStlSurface* after = nullptr;
    // Walks back from the source to the nearest earlier sibling that already has a partner. With
    // siblings A, B, C, where only A is recorded, a request for C places the new surface after A's
    // partner. If no earlier sibling is recorded, "after" stays null.
    while (position != siblings.begin() && after == nullptr)
    {
        --position;
        after = m_surfaceDestinations->GetInfo(**position);
    }
    MStlSurface* destination = ownerDestination->AddNewSurfaceAfter(after);
    if (destination == nullptr)
        return nullptr;
    destination->SetName(source->GetName());
    destination->SetSurfaceID(source->GetSurfaceID());
    return SetDestination(source, destination);
}

// A curve without a parent feature gets no destination, because the request for a null owner
// returns null. The same holds for curve sets and graphs below.
MStlFeatureItemCurve* MStlBaseTreeCopy::GetDestination(MStlFeatureItemCurve const* source, bool create)
{
    if (source == nullptr)
        return nullptr;
    auto found = m_curves.find(source);
    if (found != m_curves.end())
        return found->second;
    if (!create)
        return nullptr;
    MStlFeature* ownerDestination = GetDestination(source->GetParentFeature(), true);
    MStlFeatureItemCurve* destination =
        ownerDestination != nullptr ? ownerDestination->AddNewCurve() : nullptr;
    if (destination == nullptr)
        return nullptr;
    destination->SetName(source->GetName());
    return SetDestination(source, destination);
}

MStlFeatureItemCurveSet* MStlBaseTreeCopy::GetDestination(MStlFeatureItemCurveSet const* source, bool create)
{
    if (source == nullptr)
        return nullptr;
    auto found = m_curveSets.find(source);
    if (found != m_curveSets.end())
        return found->second;
    if (!create)
        return nullptr;
    MStlFeature* ownerDestination = GetDestination(source->GetParentFeature(), true);
    MStlFeatureItemCurveSet* destination =
        ownerDestination != nullptr ? ownerDestination->AddNewCurveSet() : nullptr;
    if (destination == nullptr)
        return nullptr;
    destination->SetName(source->GetName());
    return SetDestination(source, destination);
}

MStlGraph* MStlBaseTreeCopy::GetDestination(MStlGraph const* source, bool create)
{
    if (source == nullptr)
        return nullptr;
    auto found = m_graphs.find(source);
    if (found != m_graphs.end())
        return found->second;
    if (!create)
        return nullptr;
    MStlFeature* ownerDestination = GetDestination(source->GetParentFeature(), true);
    MStlGraph* destination = ownerDestination != nullptr ? ownerDestination->AddNewGraph() : nullptr;
    if (destination == nullptr)
        return nullptr;
    destination->SetName(source->GetName());
    return SetDestination(source, destination);
}

// Reverse look-up from a target surface to its source; null when no pair was recorded.
MStlSurface const* MStlBaseTreeCopy::GetParent(MStlSurface const* target) const
{
    // Mask indices are per mesh: only a surface of the target has an entry here.
    if (target == nullptr || target->GetStl() != m_target ||
        target->GetMaskIndex() >= m_surfaceOrigins->GetSize())
        return nullptr;
    return m_surfaceOrigins->GetInfo(*target);
}

void MStlBaseTreeCopy::ResetDestinations()
{
    _MakeSurfaceMasks();
    m_features.clear();
    m_curves.clear();
    m_curveSets.clear();
}

// Zero-based position of a surface within its feature, so the third surface gives 2. A null
// surface, one without an owner and one not found in the list also give 0.
unsigned long GetSurfaceIndex(MStlSurface const* surface)
{
    MStlFeature* owner = surface != nullptr ? surface->GetParentFeature() : nullptr;
    if (owner == nullptr)
        return 0;
    auto const& items = owner->GetSurfaceList()._GetItems();
    auto found = std::find(items.begin(), items.end(), surface);
    return found == items.end() ? 0 : static_cast<unsigned long>(found - items.begin());
}

MStlTexture* MStlBaseTreeCopy::SetDestination(MStlTexture const* source, MStlTexture* target)
{
    m_textures[source] = target;
    return target;
}

// Textures have no owning feature to resolve: a missing partner is added directly to the target's
// factory and takes over the image properties of the source.
MStlTexture* MStlBaseTreeCopy::GetDestination(MStlTexture const* source, bool create)
{
    if (source == nullptr)
        return nullptr;
    auto found = m_textures.find(source);
    if (found != m_textures.end())
        return found->second;
    if (!create)
        return nullptr;
    MStlTexture* destination = m_target->GetTextureFactory(true)->AddTexture();
    destination->CopyImageProperties(*source);
    return SetDestination(source, destination);
}
