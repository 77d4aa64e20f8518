#include "am/sliceablesqrx/SliceableUniquePart.h"

#include "SliceableBox.h"
#include "am/common/objects/IDCard.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "am/sliceablesqrx/SliceableStl.h"
#include "am/sliceablesqrx/SliceableSupport.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTransformStack.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/SliceDataCaching.h"

#include <boost/shared_ptr.hpp>

namespace TrevAM
{

namespace
{
using StackContext = ISliceable::ContextSliceStack;
using StackHook = void (ISliceable::*)(StackContext&) const;

// Runs one stack hook on the mesh and support sliceables. With the preferred target count the mesh gets
// its own targets and the support the rest, their errors collected into `context`; with one target both
// share it; any other count reaches neither.
void ForwardStackHook(StackContext& context, unsigned long preferred, unsigned long meshCount,
                      ISliceable const& mesh, ISliceable const* support, StackHook hook)
{
    if (context.targets.size() == preferred)
    {
        StackContext meshContext(context, 0, meshCount);
        (mesh.*hook)(meshContext);
        context.AppendErrors(meshContext);
        if (support != nullptr)
        {
            StackContext supportContext(context, meshCount, preferred);
            (support->*hook)(supportContext);
            context.AppendErrors(supportContext);
        }
    }
    else if (context.targets.size() == 1)
    {
        (mesh.*hook)(context);
        if (support != nullptr)
            (support->*hook)(context);
    }
}

// The pending transformation is applied first, the given transform after it. An identity becomes no
// transform: the mesh slicer then reads the mesh's own extremes instead of mapping every point.
std::unique_ptr<MMTransform> OwnTransform(UniquePart const* part, MMTransform const* given)
{
    std::unique_ptr<MMTransform> own(given != nullptr ? given->Clone() : nullptr);
    MMTransformMatrix const* pending = part != nullptr ? part->GetTransformation() : nullptr;
    if (pending != nullptr && given == nullptr)
        own.reset(pending->Clone());
    else if (pending != nullptr)
    {
        MMTransformStack stack;
        stack.PostMultiply(*given);
        stack.PostMultiply(*pending);
        own.reset(stack.Clone());
    }
    if (own != nullptr && own->IsIdentity())
        own.reset();
    return own;
}
} // namespace

SliceableUniquePart::SliceableUniquePart(UniquePart const* part, MMTransform const* transform,
                                         ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_part(part), m_mesh(part != nullptr ? part->GetStl() : nullptr),
      m_transform(OwnTransform(part, transform))
{
    _ValidateSliceables();
}

SliceableUniquePart::~SliceableUniquePart() = default;

void SliceableUniquePart::_ValidateSliceables() const
{
    if (m_meshSliceable == nullptr)
    {
        m_meshSliceable = std::make_shared<SliceableStl>(m_mesh, m_transform.get(), options);
        m_support = CreateSliceableSupport(m_mesh, m_transform.get(), options);
    }
    m_meshSliceable->options = options;
    if (m_support != nullptr)
        m_support->options = options;
    m_meshSliceable->m_sourceProperties = m_sourceProperties;
}

unsigned long SliceableUniquePart::_GetNumPreferredTargets() const
{
    _ValidateSliceables();
    if (m_numTargets.total == 0)
    {
        m_numTargets.mesh = static_cast<long>(m_meshSliceable->GetNumPreferredTargets());
        m_numTargets.support =
            m_support != nullptr ? static_cast<long>(m_support->GetNumPreferredTargets()) : 0;
        m_numTargets.total = m_numTargets.mesh + m_numTargets.support;
    }
    return static_cast<unsigned long>(m_numTargets.total);
}

void SliceableUniquePart::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                         std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _ValidateSliceables();
    m_meshSliceable->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    if (m_support == nullptr)
        return;
    SliceableBox box{xMin, xMax, yMin, yMax, zMin, zMax};
    box.Widen(*m_support);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableUniquePart::_FindCachedStack(ContextSliceStack const& context) const
{
    m_cachedStack = nullptr;
    if (m_part == nullptr || m_part->GetIDCard() == nullptr)
        return;
    // The cache tells placements apart by their matrix only: under a transform of another kind every
    // placement would share the slices of the first.
    auto const* matrix = dynamic_cast<MMTransformMatrix const*>(m_transform.get());
    if (m_transform != nullptr && matrix == nullptr)
        return;
    // The cache is a companion of the part that slicing fills; the part itself stays unchanged.
    auto* cache = const_cast<UniquePartSliceDataCache*>(m_part->GetCachedSliceData());
    if (cache == nullptr)
        return;
    CachedSliceStackKeyInfo key;
    key.Init(SliceDataCaching::CacheTypeSlicingUniquePart, *m_part->GetIDCard(), matrix,
             context.zAreaTypeInfo);
    if (!cache->IsSuitedTargetFor(key))
        return;
    m_cachedStack = cache->GetSuitedCachedStack(CachedSliceStackSelectorDefault(key));
    if (m_cachedStack != nullptr)
        return;
    m_cachedStack = cache->AddCachedSliceStack(key);
    // A new entry starts with an empty stack, so that requests miss until slices are stored.
    m_cachedStack->SetSliceStack({boost::shared_ptr<M2DSliceStack>(new M2DSliceStack())},
                                 context.zAreaTypeInfo,
                                 dynamic_cast<MMTransformMatrix const*>(m_transform.get()));
}

void SliceableUniquePart::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _ValidateSliceables();
    _FindCachedStack(context);
    // The count comes first: it also fills the mesh's share of the targets read next.
    unsigned long const preferred = GetNumPreferredTargets();
    ForwardStackHook(context, preferred, static_cast<unsigned long>(m_numTargets.mesh), *m_meshSliceable,
                     m_support.get(), &ISliceable::CreateSliceStackBegin);
}

void SliceableUniquePart::_OnCreateSliceStackEnd(ContextSliceStack& context) const
{
    _ValidateSliceables();
    unsigned long const preferred = GetNumPreferredTargets();
    ForwardStackHook(context, preferred, static_cast<unsigned long>(m_numTargets.mesh), *m_meshSliceable,
                     m_support.get(), &ISliceable::CreateSliceStackEnd);
}

bool SliceableUniquePart::_OnSliceContext(ContextSlice& context) const
{
    _ValidateSliceables();
    unsigned long const preferred = GetNumPreferredTargets();
    if (context.targets.size() != preferred)
    {
        bool const result = m_meshSliceable->SliceContext(context);
        if (m_support != nullptr)
            m_support->SliceContext(context);
        return result;
    }

    auto const meshCount = static_cast<unsigned long>(m_numTargets.mesh);
    auto const* matrix = dynamic_cast<MMTransformMatrix const*>(m_transform.get());
    ContextSlice meshContext(context, 0, meshCount);
    meshContext.Align();
    bool result = true;
    if (m_cachedStack == nullptr || meshContext.target == nullptr ||
        !m_cachedStack->GetSlice(*meshContext.target, meshContext.zArea, matrix))
    {
        result = m_meshSliceable->SliceContext(meshContext);
        // Only a clean slice is kept: a stored faulty one would hide its error from later runs.
        if (m_cachedStack != nullptr && meshContext.target != nullptr && result && meshContext.errors.empty())
            m_cachedStack->SetSlice(*meshContext.target, meshContext.zArea, matrix);
        context.AppendErrors(meshContext);
    }
    if (m_support != nullptr)
    {
        ContextSlice supportContext(context, meshCount, preferred);
        m_support->SliceContext(supportContext);
        context.AppendErrors(supportContext);
    }
    return result;
}

std::shared_ptr<SliceableUniquePart> SliceableUniquePart::CreateWorkerCopyOfPart() const
{
    _ValidateSliceables();
    if (m_cachedStack != nullptr || m_support != nullptr)
        return nullptr;
    std::shared_ptr<SliceableStl> mesh = m_meshSliceable->CreateWorkerCopyOfMesh();
    if (mesh == nullptr)
        return nullptr;
    // Made without a transform, then given this one's, which already holds the part's pending one.
    auto copy = std::make_shared<SliceableUniquePart>(m_part, nullptr, options);
    copy->m_transform.reset(m_transform != nullptr ? m_transform->Clone() : nullptr);
    copy->m_meshSliceable = std::move(mesh);
    copy->m_support = nullptr;
    copy->m_numTargets = m_numTargets;
    copy->m_sourceProperties = m_sourceProperties;
    return copy;
}

} // namespace TrevAM
