/*
 * Keeps a stack of layers sorted by height and makes a layer's slice object when it is first asked
 * for. m_entries holds one entry per height with a raw slice pointer, null for a blank layer,
 * while m_made holds the stack's owning shares of those slices. The caching strategy creates the
 * slices and must hear of each removal before the stack gives up its share. Adding, copying and
 * merging go through AddSlicePosition or, to keep a layer blank, through _AddBlank. The utilities
 * at the end fill a stack from a slice source and derive missing z ranges.
 */
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackSettings.h"

#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace
{
// Process-wide default, read when a stack is constructed without a type. Changing it leaves
// existing stacks with the strategy they already have.
std::atomic<int> g_defaultType{e2DSliceStackCachingMultipleTempFiles};

// Accepts the values 0 to 3 and throws for others, so a bad number cast to the enum is stopped
// before it is stored as the default or used to pick a strategy.
void CheckType(e2DSliceStackCachingType type)
{
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 3)
        throw std::invalid_argument("unknown slice stack caching type " + std::to_string(static_cast<int>(type)));
}
} // namespace

// ---- references ----

M2DSliceStackReference::operator M2DSliceStackReferenceConst() const
{
    M2DSliceStackReferenceConst r;
    r.m_data = m_data;
    return r;
}

// The reference data is shared by the copies of a reference and holds a plain pointer back to the
// stack; it does not keep the stack alive.
void M2DSliceStackReference::Initialize(M2DSliceStack* stack)
{
    m_data.reset(new M2DSliceStackReferenceData());
    m_data->stack = stack;
}

void M2DSliceStackReference::Terminate()
{
    if (!m_data)
        return;
    // The pointer is cleared under the shared mutex, so a thread that holds this mutex while using
    // the stack finishes first. Later users find null.
    std::lock_guard<std::mutex> lock(m_data->mutex);
    m_data->stack = nullptr;
}

// The strategy keeps the plain stack pointer, so the stack must outlive it or be replaced through
// SetStack. The default branch serves the one valid type not named above it.
boost::shared_ptr<I2DSliceStackCachingStrategy> Create2DSliceStackCachingStrategy(e2DSliceStackCachingType type,
                                                                                 M2DSliceStack* stack)
{
    CheckType(type);
    switch (type)
    {
    case e2DSliceStackCachingNoTempFiles:
        return boost::shared_ptr<I2DSliceStackCachingStrategy>(new M2DSliceStackCachingStrategyNoTempFiles(stack));
    case e2DSliceStackCachingMultipleTempFiles:
        return boost::shared_ptr<I2DSliceStackCachingStrategy>(
            new M2DSliceStackCachingStrategyMultipleTempFiles(stack));
    case e2DSliceStackCachingSingleTempFile:
        return boost::shared_ptr<I2DSliceStackCachingStrategy>(new M2DSliceStackCachingStrategySingleTempFile(stack));
    default:
        return boost::shared_ptr<I2DSliceStackCachingStrategy>(new M2DSliceStackCachingStrategyZRange(stack));
    }
}

// ---- construction ----

M2DSliceStack::M2DSliceStack() { _Init(GetDefaultCachingStrategy()); }
M2DSliceStack::M2DSliceStack(e2DSliceStackCachingType type) { _Init(type); }
// A copy gets the current default strategy, not the strategy of the stack it is copied from.
M2DSliceStack::M2DSliceStack(M2DSliceStack const& other) : ISliceContainer(), ISAXReference()
{
    _Init(GetDefaultCachingStrategy());
    _CopyFrom(other);
}

M2DSliceStack& M2DSliceStack::operator=(M2DSliceStack const& other)
{
    if (this != &other)
    {
        // _CopyFrom adds to what is there, so the old layers have to go first. The strategy of
        // this stack stays in use.
        Clear();
        _CopyFrom(other);
    }
    return *this;
}

M2DSliceStack::~M2DSliceStack()
{
    // References are cut off before anything is taken apart. Clear then still needs m_strategy,
    // because _Release reports each slice to it, so the strategy is reset after Clear.
    m_reference.Terminate();
    Clear();
    m_properties.reset();
    m_strategy.reset();
    m_initialSource.reset();
}

void M2DSliceStack::_Init(e2DSliceStackCachingType type)
{
    m_reference.Initialize(this);
    m_properties = std::make_unique<PersistentProperties>();
    m_strategy = Create2DSliceStackCachingStrategy(type, this);
}

void M2DSliceStack::SetDefaultCachingStrategy(e2DSliceStackCachingType type)
{
    CheckType(type);
    g_defaultType = type;
}

e2DSliceStackCachingType M2DSliceStack::GetDefaultCachingStrategy()
{
    return static_cast<e2DSliceStackCachingType>(g_defaultType.load());
}

void M2DSliceStack::_CopyFrom(M2DSliceStack const& other)
{
    // Blank layers are copied as bare heights, so copying a large, mostly blank stack makes no
    // slices for them in either stack.
    for (Entry const& e : other.m_entries)
    {
        if (_IsBlank(e))
            _AddBlank(e.z);
        else
            *AddSlicePosition(M2DSliceZArea(e.z)) = *e.slice;
    }
    *m_properties = *other.m_properties;
    m_ioParameters = other.m_ioParameters;
    m_sliceParameters = other.m_sliceParameters;
    // The cached area travels together with its valid flag; an outdated area in the source stays
    // marked as outdated here.
    m_xyArea = other.m_xyArea;
    m_xyAreaValid = other.m_xyAreaValid;
}

void M2DSliceStack::SetSliceThickness(long thickness)
{
    m_properties->SetProperty<long>("SliceThickness", thickness);
}

// A thickness that was never set reads as 0, which AdjustSizeFor takes as a reason to add nothing.
long M2DSliceStack::_OnGetSliceThickness() const
{
    long const* t = m_properties->GetProperty<long>("SliceThickness");
    return t != nullptr ? *t : 0;
}

// ---- slices ----

M2DSliceStack::Entries::iterator M2DSliceStack::_LowerBound(std::int64_t z) const
{
    // Layers mostly arrive in rising order: the end is tried first.
    if (m_entries.empty() || m_entries.back().z < z)
        return m_entries.end();
    // Needs m_entries in rising order of height. With layers at 100, 200 and 300, a search for 250
    // gives the entry at 300, which is also the place where 250 must be inserted.
    return std::lower_bound(m_entries.begin(), m_entries.end(), z,
                            [](Entry const& e, std::int64_t height) { return e.z < height; });
}

M2DSliceStack::Entries::iterator M2DSliceStack::_Find(std::int64_t z) const
{
    auto it = _LowerBound(z);
    return it != m_entries.end() && it->z == z ? it : m_entries.end();
}

// Leaves an existing layer at this height as it is, made or blank, so heights stay unique.
M2DSliceStack::Entries::iterator M2DSliceStack::_AddBlank(std::int64_t z)
{
    auto it = _LowerBound(z);
    if (it != m_entries.end() && it->z == z)
        return it;
    return m_entries.insert(it, Entry{z, nullptr});
}

M2DSliceStackSlice* M2DSliceStack::_Own(M2DSliceStackSlice* slice) const
{
    // The share is built before the map insertion, so the slice is freed if the insertion throws.
    boost::shared_ptr<M2DSliceStackSlice> share(slice);
    m_made.emplace(slice, share);
    return slice;
}

void M2DSliceStack::_Release(M2DSliceStackSlice* slice)
{
    // The strategy may still list the slice by raw pointer, so it must drop it before the stack's
    // share goes. Erasing from m_made destroys the slice unless someone else holds a share.
    m_strategy->_OnRemoveSlice(slice);
    slice->_SetParent(nullptr); // holders of other shares see a slice of no stack
    m_made.erase(slice);
}

// The caller must hold m_makeMutex, since this changes both m_made and the entry, even from const
// methods.
M2DSliceStackSlice* M2DSliceStack::_Make(Entry& entry) const
{
    M2DSliceStackSlice* slice = _Own(m_strategy->_CreateSlice(entry.z));
    slice->GetZArea() = M2DSliceZArea(entry.z);
    entry.slice = slice;
    return slice;
}

M2DSliceStackSlice* M2DSliceStack::_Slice(Entry& entry) const
{
    // Two threads asking for the same blank layer get the same slice: the second waits and then
    // finds the pointer set.
    std::lock_guard<std::mutex> hold(m_makeMutex);
    return entry.slice != nullptr ? entry.slice : _Make(entry);
}

bool M2DSliceStack::_IsBlank(Entry const& entry)
{
    return entry.slice == nullptr;
}

unsigned long M2DSliceStack::_GetNumMadeSlices() const
{
    std::lock_guard<std::mutex> hold(m_makeMutex);
    return static_cast<unsigned long>(m_made.size());
}

// For a height that already exists the given area is ignored and the present slice is returned
// with its own z range.
M2DSlice* M2DSliceStack::AddSlicePosition(M2DSliceZArea const& area)
{
    auto it = _LowerBound(area.z);
    if (it != m_entries.end() && it->z == area.z)
        return _Slice(*it);
    M2DSliceStackSlice* slice = _Own(m_strategy->_CreateSlice(area.z));
    slice->GetZArea() = area;
    // The iterator from the search is still good here, as _Own changes m_made and not m_entries.
    m_entries.insert(it, Entry{area.z, slice});
    return slice;
}

M2DSlice* M2DSliceStack::GetSliceAtPosition(long z) const
{
    auto it = _Find(z);
    return it != m_entries.end() ? _Slice(*it) : nullptr;
}

M2DSlice* M2DSliceStack::GetSliceAtPosition(long z, bool create)
{
    // The cast picks the const overload, which looks up without adding a height. A hit on a blank
    // layer still makes its slice.
    M2DSlice* s = static_cast<M2DSliceStack const*>(this)->GetSliceAtPosition(z);
    if (s == nullptr && create)
        s = AddSlicePosition(z);
    return s;
}

M2DSlice* M2DSliceStack::GetSliceAtPosition(M2DSliceZArea const& area, bool create)
{
    M2DSlice* s = static_cast<M2DSliceStack const*>(this)->GetSliceAtPosition(area.z);
    if (s == nullptr && create)
        s = AddSlicePosition(area);
    return s;
}

void M2DSliceStack::_Erase(Entries::iterator it)
{
    // Read before the erase, which destroys the entry the iterator points to.
    M2DSliceStackSlice* const slice = it->slice;
    m_entries.erase(it);
    if (slice != nullptr)
        _Release(slice);
    m_xyAreaValid = false;
}

bool M2DSliceStack::RemoveSlicePosition(long z)
{
    auto it = _Find(z);
    if (it == m_entries.end())
        return false;
    _Erase(it);
    return true;
}

namespace
{
// A slice of no stack without any contour, block or area: added at a new height it leaves a layer that
// differs in nothing from a freshly made one, so the stack may keep just its height.
bool IsBlankOutsideSlice(M2DSlice const& slice)
{
    return slice.GetParent() == nullptr && slice.GetBorderComponent().GetNumContours() == 0 &&
           slice.GetAreasComponent().GetNumContours() == 0 &&
           slice.GetVectorsComponent().GetNumVectorBlocks() == 0 &&
           slice.GetPointsComponent().GetNumPointBlocks() == 0;
}
} // namespace

// A blank slice at a new height is stored as a bare height. At an existing height the assignment
// runs even for a blank slice, because it has to replace the content already there.
bool M2DSliceStack::_OnAddSlice(M2DSlice const& slice)
{
    std::int64_t const z = slice.GetZArea().z;
    if (IsBlankOutsideSlice(slice) && _Find(z) == m_entries.end())
    {
        _AddBlank(z);
        m_xyAreaValid = false;
        return true;
    }
    *AddSlicePosition(M2DSliceZArea(z)) = slice;
    return true;
}

bool M2DSliceStack::_OnAddSlice(M2DSlice& slice, bool move)
{
    std::int64_t const z = slice.GetZArea().z;
    if (IsBlankOutsideSlice(slice) && _Find(z) == m_entries.end())
    {
        _AddBlank(z);
        m_xyAreaValid = false;
        return true;
    }
    AddSlicePosition(M2DSliceZArea(z))->CopyFrom(slice, move);
    return true;
}

// Appends a run of blank layers above the present top, or changes nothing and returns false. For z
// 100, step 50 and count 3 the new heights are 100, 150 and 200.
bool M2DSliceStack::_OnAddBlankSlices(std::int64_t z, std::int64_t step, std::uint64_t count)
{
    if (count == 0)
        return true;
    std::int64_t last = 0;
    // The size test comes first and keeps count small enough for the signed cast after it. The two
    // overflow checks then prove that the highest height, z + step * (count - 1), fits, so the
    // loop below cannot overflow. A single layer may have a step of 0 or less.
    if ((count > 1 && step <= 0) || count > m_entries.max_size() - m_entries.size() ||
        __builtin_mul_overflow(step, static_cast<std::int64_t>(count - 1), &last) ||
        __builtin_add_overflow(z, last, &last))
        return false;
    // Pushing to the end keeps the order only if the run starts strictly above the last layer; an
    // equal height would give a duplicate.
    if (!m_entries.empty() && m_entries.back().z >= z)
        return false;
    // Grows geometrically, so many short runs cost no more than one long one.
    std::size_t const needed = m_entries.size() + static_cast<std::size_t>(count);
    if (needed > m_entries.capacity())
        m_entries.reserve(std::max(needed, 2 * m_entries.capacity()));
    for (std::uint64_t k = 0; k < count; ++k)
        m_entries.push_back(Entry{z + step * static_cast<std::int64_t>(k), nullptr});
    m_xyAreaValid = false;
    return true;
}

void M2DSliceStack::AddSliceStack(M2DSliceStack& other, bool move)
{
    // Merging a stack into itself would add the content of each made layer to itself.
    if (&other == this)
        return;
    // Content is merged into layers that share a height, not replaced. The other stack keeps its
    // entries even when move is set.
    for (Entry const& e : other.m_entries)
    {
        if (_IsBlank(e))
            _AddBlank(e.z);
        else
            AddSlicePosition(M2DSliceZArea(e.z))->Add(*e.slice, move);
    }
}

void M2DSliceStack::RemoveEmptyLayersAtFrontAndEnd()
{
    auto const empty = [](Entry const& e) { return _IsBlank(e) || e.slice->IsEmpty(); };
    std::size_t front = 0;
    // If the whole stack is empty, front reaches the size and the back loop stops at once, so no
    // layer is collected twice.
    while (front < m_entries.size() && empty(m_entries[front]))
        ++front;
    std::size_t back = m_entries.size();
    while (back > front && empty(m_entries[back - 1]))
        --back;
    // Erased from the ends inward, in the order a one-by-one removal would take them.
    if (front == 0 && back == m_entries.size())
        return;
    // The pointers are collected before the entries are erased, and the slices are released
    // afterwards, when m_entries no longer refers to them.
    std::vector<M2DSliceStackSlice*> gone;
    for (std::size_t i = 0; i < front; ++i)
        gone.push_back(m_entries[i].slice);
    for (std::size_t i = m_entries.size(); i > back; --i)
        gone.push_back(m_entries[i - 1].slice);
    // The end is cut first: erasing at the front would shift the entries and make the back index
    // wrong.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(back), m_entries.end());
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(front));
    for (M2DSliceStackSlice* slice : gone)
        if (slice != nullptr)
            _Release(slice);
    m_xyAreaValid = false;
}

void M2DSliceStack::Clear()
{
    Entries entries;
    // The stack is already empty while the slices are cleared and released, so nothing can reach a
    // half-released layer through m_entries.
    entries.swap(m_entries);
    for (Entry const& e : entries)
    {
        if (_IsBlank(e))
            continue;
        // Runs while the slice still has its parent and its place in the strategy; _Release then
        // cuts both.
        e.slice->Clear();
        _Release(e.slice);
    }
    m_xyAreaValid = false;
}

void M2DSliceStack::Invert()
{
    for (Entry const& e : m_entries)
        if (!_IsBlank(e))
            e.slice->InvertContourData();
}

// Entries, owning shares and strategy have to move together, because a strategy may list the
// slices of its stack by pointer. The references stay with their stack objects, so a holder sees
// the new content.
void M2DSliceStack::SwapWith(M2DSliceStack& other)
{
    std::swap(m_xyArea, other.m_xyArea);
    std::swap(m_xyAreaValid, other.m_xyAreaValid);
    std::swap(m_sliceParameters, other.m_sliceParameters);
    std::swap(m_ioParameters, other.m_ioParameters);
    std::swap(m_properties, other.m_properties);
    m_entries.swap(other.m_entries);
    m_made.swap(other.m_made);
    m_strategy.swap(other.m_strategy);
    // Strategies and slices still point to the stack they came from, so both sides are pointed at
    // their new owner.
    m_strategy->SetStack(this);
    other.m_strategy->SetStack(&other);
    for (Entry const& e : m_entries)
        if (!_IsBlank(e))
            e.slice->_SetParent(this);
    for (Entry const& e : other.m_entries)
        if (!_IsBlank(e))
            e.slice->_SetParent(&other);
}

void M2DSliceStack::AdjustSizeFor(long zFrom, long zTo)
{
    long const t = _OnGetSliceThickness();
    if (t <= 0)
        return;
    // Finds the first multiple of the thickness at or above zFrom; zTo itself is excluded. With
    // thickness 100, the range 250 to 500 gives 300 and 400. Division rounds toward zero, so -250
    // starts at -200 and needs no step up.
    long c = (zFrom / t) * t;
    while (c < zFrom)
        c += t;
    for (; c < zTo; c += t)
        _AddBlank(c);
}

void M2DSliceStack::InitFromSourceSlices(boost::shared_ptr<ISource2DSlices> source)
{
    if (!source)
        return;
    // The stack holds a share of the source, and each slice is told its index in it, so the source
    // stays available after this call.
    m_initialSource = source;
    source->StartGettingSlices();
    for (unsigned long i = 0; i < source->GetNumSlices(); ++i)
    {
        auto* slice = static_cast<M2DSliceStackSlice*>(AddSlicePosition(M2DSliceZArea(source->GetSliceZPosition(i))));
        slice->_InitWithInitialSource(source, i);
    }
    source->StopGettingSlices();
    m_xyAreaValid = false;
}

// An empty stack also gives 0, so callers that must tell it from a layer at height 0 have to check
// the number of slices.
long M2DSliceStack::GetZMin() const
{
    return m_entries.empty() ? 0 : m_entries.front().z;
}
long M2DSliceStack::GetZMax() const
{
    return m_entries.empty() ? 0 : m_entries.back().z;
}

// An empty stack counts as closed.
bool M2DSliceStack::GetIsClosed() const
{
    // A blank layer has no contour, so nothing open.
    for (Entry const& e : m_entries)
        if (!_IsBlank(e) && !e.slice->GetBorderComponent().GetIsClosed())
            return false;
    return true;
}

// Makes the slice if the layer is blank, and throws for an index past the end instead of returning
// null.
M2DSliceStackSlice* M2DSliceStack::GetStackSlice(unsigned long i) const
{
    if (i >= m_entries.size())
        throw std::out_of_range("slice position " + std::to_string(i) + " past the stack's " +
                                std::to_string(m_entries.size()) + " slices");
    return _Slice(m_entries[i]);
}

M2DSlice* M2DSliceStack::GetSlice(unsigned long i)
{
    M2DSlice* s = GetStackSlice(i);
    // The caller can change the slice through the returned pointer, so the cached area can no
    // longer be relied on. The const overload keeps it.
    m_xyAreaValid = false;
    return s;
}

M2DSlice const* M2DSliceStack::GetSlice(unsigned long i) const { return GetStackSlice(i); }

M2DSliceZArea M2DSliceStack::_OnGetSliceZArea(unsigned long i) const
{
    // Borrows the range check and its message. For a valid index the layer is not made, as the
    // height alone is enough.
    if (i >= m_entries.size())
        GetStackSlice(i); // throws
    return M2DSliceZArea(m_entries[i].z);
}

void M2DSliceStack::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    bool blank = false;
    if (i < m_entries.size())
    {
        // The lock ends with this block because GetStackSlice takes the same non-recursive mutex.
        // An index past the end leaves blank false and so reaches the throw there.
        std::lock_guard<std::mutex> hold(m_makeMutex);
        blank = _IsBlank(m_entries[i]);
    }
    // A blank layer hands over what a freshly made slice of it would, without being made.
    if (blank)
        slice = M2DSlice(M2DSliceZArea(m_entries[i].z));
    else
        slice = *GetStackSlice(i);
}

boost::shared_ptr<M2DSlice const> M2DSliceStack::_OnGetSlice(unsigned long i) const
{
    // Called before locking, for it locks m_makeMutex itself. It also ensures that m_made has an
    // entry to find.
    M2DSliceStackSlice const* slice = GetStackSlice(i);
    std::lock_guard<std::mutex> hold(m_makeMutex);
    return m_made.at(slice);
}

void M2DSliceStack::_ValidateXYArea() const
{
    if (m_xyAreaValid)
        return;
    // Rebuilt from nothing, since an area that is only added to could not shrink after a removal.
    // Blank layers add nothing and stay blank.
    m_xyArea.Reset();
    for (Entry const& e : m_entries)
        if (!_IsBlank(e))
            m_xyArea.Add(e.slice->GetXYArea());
    m_xyAreaValid = true;
}

M2DSliceXYArea M2DSliceStack::_OnGetXYArea() const
{
    _ValidateXYArea();
    return m_xyArea;
}

// ---- utilities ----

namespace M2DSliceStackUtilities
{
// Settings the source does not have are left as they are in the stack.
void CopySourceSettings(ISource2DSlices const& source, M2DSliceStack& stack)
{
    if (source.GetSliceParameters() != nullptr)
        stack.SetSliceParameters(*source.GetSliceParameters());
    if (source.GetSliceIOParameters() != nullptr)
        stack.SetSliceIOParameters(*source.GetSliceIOParameters());
    if (source.GetProperties() != nullptr)
        *static_cast<ITarget2DSlices&>(stack).GetProperties() = *source.GetProperties();
}

bool ConvertSourceToSliceStack(ISource2DSlices const& source, M2DSliceStack& stack)
{
    CopySourceSettings(source, stack);
    source.StartGettingSlices();
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        M2DSlice s;
        source.GetSlice(s, i);
        // Source slices at the same height are merged into one layer. The local slice is not
        // needed again, so its data may be moved.
        stack.AddSlicePosition(s.GetZArea())->Add(s, true);
    }
    source.StopGettingSlices();
    return true;
}

// Contours go to the border, never to the areas. An item that is none of the three kinds is
// skipped.
bool StoreDataItemsInM2DSlice(M2DSliceConstDataItems const& items, M2DSlice& slice)
{
    for (auto const& item : items.m_items)
    {
        if (auto const* c = item.GetContour())
        {
            auto update = slice.GetBorderUpdate();
            M2DSliceContour* copy = update->CreateNewContour();
            *copy = *c;
            update->AppendContour(copy);
        }
        else if (auto const* v = item.GetVectorBlock())
        {
            auto update = slice.GetVectorsUpdate();
            M2DSliceVectorBlock* b = update->AddNewBlock();
            // The cast copies just the vectors of the block, so the type info is set separately.
            static_cast<std::vector<M2DSliceVector>&>(*b) = *v;
            b->SetTypeInfo(v->GetTypeInfo());
        }
        else if (auto const* p = item.GetPointBlock())
        {
            auto update = slice.GetPointsUpdate();
            M2DSlicePointBlock* b = update->AddNewBlock();
            b->Assign(*p);
            b->SetTypeInfo(p->GetTypeInfo());
        }
    }
    return true;
}

void GetBoundingBox3D(M2DSliceStack const& stack, long& xMin, long& yMin, long& zMin, long& xMax, long& yMax,
                      long& zMax)
{
    M2DSliceXYArea const a = stack.GetXYArea();
    xMin = a.minX;
    yMin = a.minY;
    xMax = a.maxX;
    yMax = a.maxY;
    if (stack.GetNumSlices() == 0)
    {
        // An empty stack gives a reversed z range, with the minimum above the maximum, so a caller
        // can recognize it.
        zMin = std::numeric_limits<long>::max();
        zMax = std::numeric_limits<long>::min();
        return;
    }
    zMin = stack.GetStackSlice(0)->GetZArea().zBottom;
    zMax = stack.GetStackSlice(stack.GetNumSlices() - 1)->GetZArea().zTop;
}

// Gives layers of zero thickness a range that ends at their height. Heights 100 and 150 become 50
// to 100 and 100 to 150. Going upward matters, because a layer starts at the top of the one below,
// which must be settled by then. Blank layers get made here.
void InitializeUndefinedZRanges(M2DSliceStack& stack)
{
    unsigned long const n = stack.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        M2DSliceZArea& area = stack.GetStackSlice(i)->GetZArea();
        if (area.Thickness != 0)
            continue;
        std::int64_t const z = area.z;
        std::int64_t bottom;
        if (i > 0)
            bottom = stack.GetStackSlice(i - 1)->GetZArea().zTop;
        else if (n == 1)
            bottom = z - static_cast<std::int32_t>(std::lround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
        else
            bottom = 2 * z - stack.GetStackSlice(1)->GetZArea().z;
        area.SetCustomRange(bottom, z);
    }
}
} // namespace M2DSliceStackUtilities
