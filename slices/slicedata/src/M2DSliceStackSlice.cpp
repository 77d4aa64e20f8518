/*
 * Fills a stack's slices on demand from an external source and ties their four components (border,
 * vectors, points, areas) to the stack's caching strategy. The first access or change copies the
 * whole slice out of the source, and a change then cuts the slice off from it and tells the parent
 * stack. Pushing data into a component goes through the owning slice to ask the strategy for room.
 * The lock class at the end suspends caching on several stacks at once.
 */
#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>

M2DSliceStackSlice* I2DSliceStackCachingStrategy::_CreateSlice(std::int64_t z)
{
    return new M2DSliceStackSlice(M2DSliceZArea(z), m_stack);
}

M2DSliceStackSlice::M2DSliceStackSlice(M2DSliceZArea const& zArea, M2DSliceStack* parent)
    : M2DSlice(zArea), m_parent(parent)
{
    // The slice holds the shared strategy itself, because the components below receive only the
    // raw pointer. Without a parent or a strategy they are left as the base class set them up.
    if (m_parent != nullptr)
        m_strategy = m_parent->_GetCachingStrategyShared();
    if (m_strategy)
    {
        GetBorderComponent().SetCachingStrategy(m_strategy.get());
        GetVectorsComponent().SetCachingStrategy(m_strategy.get());
        GetPointsComponent().SetCachingStrategy(m_strategy.get());
        GetAreasComponent().SetCachingStrategy(m_strategy.get());
    }
}

M2DSliceStackSlice::~M2DSliceStackSlice() = default;

void M2DSliceStackSlice::_InvalidateAll()
{
    GetBorderComponent().InvalidateDiskState();
    GetBorderComponent().InvalidateData();
    GetVectorsComponent().InvalidateDiskState();
    GetVectorsComponent().InvalidateData();
    GetPointsComponent().InvalidateDiskState();
    GetPointsComponent().InvalidateData();
    GetAreasComponent().InvalidateDiskState();
    GetAreasComponent().InvalidateData();
}

// Nothing is read here. The cleared flag and the invalidated components make the next access fetch
// slice number index from the source.
void M2DSliceStackSlice::_InitWithInitialSource(boost::shared_ptr<ISource2DSlices> source, unsigned long index)
{
    m_takenFromSource = false;
    m_source = std::move(source);
    m_sourceIndex = index;
    _InvalidateAll();
}

// Const because the access hooks are const, hence the const_cast for writing the components. All
// four are filled in one go, even if only one was asked for.
void M2DSliceStackSlice::_ValidateFromInitialSource() const
{
    if (m_takenFromSource || !m_source)
        return;
    // Set before the copying starts, so that a nested access returns at once instead of reading
    // the source again.
    m_takenFromSource = true;
    M2DSlice temp;
    m_source->GetSlice(temp, m_sourceIndex);
    auto* self = const_cast<M2DSliceStackSlice*>(this);
    temp._OnAccessBorder();
    temp._OnChangedBorder();
    self->GetBorderComponent().ValidateData(temp.GetBorderComponent().GetData(), true);
    temp._OnAccessVectors();
    temp._OnChangedVectors();
    self->GetVectorsComponent().ValidateData(temp.GetVectorsComponent().GetData(), true);
    temp._OnAccessPoints();
    temp._OnChangedPoints();
    self->GetPointsComponent().ValidateData(temp.GetPointsComponent().GetData(), true);
    temp._OnAccessAreas();
    temp._OnChangedAreas();
    self->GetAreasComponent().ValidateData(temp.GetAreasComponent().GetData(), true);
    self->InvalidateXYArea();
}

// Discards the current contents so that the next access reads the source again. After a change the
// source is gone, so this returns false and leaves the slice as it is.
bool M2DSliceStackSlice::_SetInInitialSourceState()
{
    if (!m_source)
        return false;
    m_takenFromSource = false;
    _InvalidateAll();
    return true;
}

// Ends lazy loading: with the flag set and no source, _ValidateFromInitialSource does nothing.
void M2DSliceStackSlice::_Detach()
{
    m_takenFromSource = true;
    m_source.reset();
    m_sourceIndex = 0;
}

void M2DSliceStackSlice::_Notify()
{
    if (m_parent != nullptr)
        m_parent->_OnChanged(this);
}

void M2DSliceStackSlice::_OnAccessBorder() const
{
    // The source must come first, so that the strategy and the base class find the slice already
    // filled.
    _ValidateFromInitialSource();
    if (m_strategy)
        m_strategy->_OnAccessBorder(this);
    M2DSlice::_OnAccessBorder();
}
void M2DSliceStackSlice::_OnAccessVectors() const
{
    _ValidateFromInitialSource();
    if (m_strategy)
        m_strategy->_OnAccessVectors(this);
    M2DSlice::_OnAccessVectors();
}
void M2DSliceStackSlice::_OnAccessPoints() const
{
    _ValidateFromInitialSource();
    if (m_strategy)
        m_strategy->_OnAccessPoints(this);
    M2DSlice::_OnAccessPoints();
}
void M2DSliceStackSlice::_OnAccessAreas() const
{
    _ValidateFromInitialSource();
    if (m_strategy)
        m_strategy->_OnAccessAreas(this);
    M2DSlice::_OnAccessAreas();
}

// Loading has to precede _Detach. If only the border changes on a slice not yet read, the vectors,
// points and areas would otherwise be lost with the source. The parent is told last, when the
// slice is complete.
void M2DSliceStackSlice::_OnChangedBorder()
{
    _ValidateFromInitialSource();
    _Detach();
    M2DSlice::_OnChangedBorder();
    _Notify();
}
void M2DSliceStackSlice::_OnChangedVectors()
{
    _ValidateFromInitialSource();
    _Detach();
    M2DSlice::_OnChangedVectors();
    _Notify();
}
void M2DSliceStackSlice::_OnChangedPoints()
{
    _ValidateFromInitialSource();
    _Detach();
    M2DSlice::_OnChangedPoints();
    _Notify();
}
void M2DSliceStackSlice::_OnChangedAreas()
{
    _ValidateFromInitialSource();
    _Detach();
    M2DSlice::_OnChangedAreas();
    _Notify();
}

bool M2DSliceStackSlice::_PrepareBorderForCaching()
{
    return m_strategy && m_strategy->_PrepareBorderForCaching(this);
}
bool M2DSliceStackSlice::_PrepareVectorsForCaching()
{
    return m_strategy && m_strategy->_PrepareVectorsForCaching(this);
}
bool M2DSliceStackSlice::_PreparePointsForCaching()
{
    return m_strategy && m_strategy->_PreparePointsForCaching(this);
}
bool M2DSliceStackSlice::_PrepareAreasForCaching()
{
    return m_strategy && m_strategy->_PrepareAreasForCaching(this);
}

// ---- preparing components for pushed data ----

bool M2DSliceComponentContours::PrepareForPushingData()
{
    auto* slice = dynamic_cast<M2DSliceStackSlice*>(m_owner);
    if (slice == nullptr)
        return false;
    // Border and areas share the contour component class; role 0 is the border, every other role
    // counts as areas.
    return GetRole() == 0 ? slice->_PrepareBorderForCaching() : slice->_PrepareAreasForCaching();
}

bool M2DSliceComponentVectors::PrepareForPushingData()
{
    if (auto* slice = dynamic_cast<M2DSliceStackSlice*>(m_owner))
        slice->_PrepareVectorsForCaching();
    return true;
}

bool M2DSliceComponentPoints::PrepareForPushingData()
{
    if (auto* slice = dynamic_cast<M2DSliceStackSlice*>(m_owner))
        slice->_PreparePointsForCaching();
    return true;
}

// ---- caching lock ----

M2DSliceStackCachingLock::~M2DSliceStackCachingLock() { Unlock(); }

// Both vectors grow together, so index i means the same stack in each. The stack is not locked
// until Lock runs.
void M2DSliceStackCachingLock::Add(M2DSliceStack const* stack)
{
    m_stacks.push_back(stack);
    m_locked.push_back(false);
}

void M2DSliceStackCachingLock::Lock()
{
    for (std::size_t i = 0; i < m_stacks.size(); ++i)
    {
        auto* s = m_stacks[i] != nullptr ? m_stacks[i]->GetCachingStrategy() : nullptr;
        // The flag keeps a repeated Lock from locking a strategy twice through the same entry;
        // only entries added since are locked.
        if (s != nullptr && !m_locked[i])
        {
            s->LockCaching();
            m_locked[i] = true;
        }
    }
}

void M2DSliceStackCachingLock::Unlock()
{
    for (std::size_t i = 0; i < m_stacks.size(); ++i)
    {
        if (!m_locked[i])
            continue; // never touches a stack it did not lock
        // Clearing the flag makes a second Unlock, such as the one from the destructor, do
        // nothing.
        m_locked[i] = false;
        if (auto* s = m_stacks[i]->GetCachingStrategy())
            s->UnlockCaching();
    }
}

std::uint64_t M2DSliceStackCachingLock::GetMaxAdvicedDataBuffer(unsigned long limit, unsigned long step) const
{
    std::uint64_t r = limit;
    for (auto const* stack : m_stacks)
        if (stack != nullptr && stack->GetCachingStrategy() != nullptr)
            r = std::min<std::uint64_t>(r, stack->GetCachingStrategy()->GetMaxAdvicedDataBuffer());
    std::uint64_t const s = step == 0 ? 1 : step;
    // Rounds to the nearest multiple of the step. With r = 700 and step 300, h is 850 and the
    // result 600. Values up to one step stay as they are.
    if (r > s)
    {
        std::uint64_t const h = r + s / 2;
        r = h - h % s;
    }
    return r;
}
