#include "slices/slicedata/M2DSliceStack.h"

#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/shared/MInternalUnits.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace
{
std::atomic<int> g_defaultType{e2DSliceStackCachingMultipleTempFiles};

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

void M2DSliceStackReference::Initialize(M2DSliceStack* stack)
{
    m_data.reset(new M2DSliceStackReferenceData());
    m_data->stack = stack;
}

void M2DSliceStackReference::Terminate()
{
    if (!m_data)
        return;
    std::lock_guard<std::mutex> lock(m_data->mutex);
    m_data->stack = nullptr;
}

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
M2DSliceStack::M2DSliceStack(M2DSliceStack const& other) : ISliceContainer(), ISAXReference()
{
    _Init(GetDefaultCachingStrategy());
    _CopyFrom(other);
}

M2DSliceStack& M2DSliceStack::operator=(M2DSliceStack const& other)
{
    if (this != &other)
    {
        Clear();
        _CopyFrom(other);
    }
    return *this;
}

M2DSliceStack::~M2DSliceStack()
{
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
    for (auto const& [area, slice] : other.m_slices)
        *AddSlicePosition(M2DSliceZArea(area.z)) = *slice;
    *m_properties = *other.m_properties;
    m_ioParameters = other.m_ioParameters;
    m_sliceParameters = other.m_sliceParameters;
    m_xyArea = other.m_xyArea;
    m_xyAreaValid = other.m_xyAreaValid;
}

void M2DSliceStack::SetSliceThickness(long thickness)
{
    m_properties->SetProperty<long>("SliceThickness", thickness);
}

long M2DSliceStack::_OnGetSliceThickness() const
{
    long const* t = m_properties->GetProperty<long>("SliceThickness");
    return t != nullptr ? *t : 0;
}

// ---- slices ----

M2DSlice* M2DSliceStack::AddSlicePosition(M2DSliceZArea const& area)
{
    auto it = m_slices.find(area);
    if (it != m_slices.end())
        return it->second.get();
    boost::shared_ptr<M2DSliceStackSlice> slice(m_strategy->_CreateSlice(area.z));
    slice->GetZArea() = area;
    auto inserted = m_slices.emplace(area, slice).first;
    if (m_index.size() + 1 == m_slices.size() && std::next(inserted) == m_slices.end())
        m_index.push_back(slice);
    else
        m_index.clear();
    return slice.get();
}

M2DSlice* M2DSliceStack::GetSliceAtPosition(long z) const
{
    auto it = m_slices.find(M2DSliceZArea(z));
    return it != m_slices.end() ? it->second.get() : nullptr;
}

M2DSlice* M2DSliceStack::GetSliceAtPosition(long z, bool create)
{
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

void M2DSliceStack::_Erase(SliceMap::iterator it)
{
    m_strategy->_OnRemoveSlice(it->second.get());
    it->second->_SetParent(nullptr); // holders of other shares see a slice of no stack
    m_slices.erase(it);
    m_index.clear();
    m_xyAreaValid = false;
}

bool M2DSliceStack::RemoveSlicePosition(long z)
{
    auto it = m_slices.find(M2DSliceZArea(z));
    if (it == m_slices.end())
        return false;
    _Erase(it);
    return true;
}

bool M2DSliceStack::_OnAddSlice(M2DSlice const& slice)
{
    *AddSlicePosition(M2DSliceZArea(slice.GetZArea().z)) = slice;
    return true;
}

bool M2DSliceStack::_OnAddSlice(M2DSlice& slice, bool move)
{
    AddSlicePosition(M2DSliceZArea(slice.GetZArea().z))->CopyFrom(slice, move);
    return true;
}

void M2DSliceStack::AddSliceStack(M2DSliceStack& other, bool move)
{
    if (&other == this)
        return;
    for (auto const& [area, slice] : other.m_slices)
        AddSlicePosition(M2DSliceZArea(area.z))->Add(*slice, move);
}

void M2DSliceStack::RemoveEmptyLayersAtFrontAndEnd()
{
    while (!m_slices.empty() && m_slices.begin()->second->IsEmpty())
        _Erase(m_slices.begin());
    while (!m_slices.empty() && std::prev(m_slices.end())->second->IsEmpty())
        _Erase(std::prev(m_slices.end()));
    _ValidateIndex();
}

void M2DSliceStack::Clear()
{
    _ValidateIndex();
    for (auto const& slice : m_index)
    {
        slice->Clear();
        m_strategy->_OnRemoveSlice(slice.get());
        slice->_SetParent(nullptr);
    }
    m_index.clear();
    m_slices.clear();
    m_xyAreaValid = false;
}

void M2DSliceStack::Invert()
{
    for (auto const& entry : m_slices)
        entry.second->InvertContourData();
}

void M2DSliceStack::SwapWith(M2DSliceStack& other)
{
    std::swap(m_xyArea, other.m_xyArea);
    std::swap(m_xyAreaValid, other.m_xyAreaValid);
    std::swap(m_sliceParameters, other.m_sliceParameters);
    std::swap(m_ioParameters, other.m_ioParameters);
    std::swap(m_properties, other.m_properties);
    m_slices.swap(other.m_slices);
    m_index.swap(other.m_index);
    m_strategy.swap(other.m_strategy);
    m_strategy->SetStack(this);
    other.m_strategy->SetStack(&other);
    for (auto const& entry : m_slices)
        entry.second->_SetParent(this);
    for (auto const& entry : other.m_slices)
        entry.second->_SetParent(&other);
}

void M2DSliceStack::AdjustSizeFor(long zFrom, long zTo)
{
    long const t = _OnGetSliceThickness();
    if (t <= 0)
        return;
    long c = (zFrom / t) * t;
    while (c < zFrom)
        c += t;
    for (; c < zTo; c += t)
        AddSlicePosition(M2DSliceZArea(c));
}

void M2DSliceStack::InitFromSourceSlices(boost::shared_ptr<ISource2DSlices> source)
{
    if (!source)
        return;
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

long M2DSliceStack::GetZMin() const { return m_slices.empty() ? 0 : m_slices.begin()->first.z; }
long M2DSliceStack::GetZMax() const { return m_slices.empty() ? 0 : std::prev(m_slices.end())->first.z; }

bool M2DSliceStack::GetIsClosed() const
{
    _ValidateIndex();
    for (auto const& slice : m_index)
        if (!slice->GetBorderComponent().GetIsClosed())
            return false;
    return true;
}

void M2DSliceStack::_ValidateIndex() const
{
    if (!m_index.empty() || m_slices.empty())
        return;
    m_index.reserve(m_slices.size());
    for (auto const& entry : m_slices)
        m_index.push_back(entry.second);
}

M2DSliceStackSlice* M2DSliceStack::GetStackSlice(unsigned long i) const
{
    _ValidateIndex();
    if (i >= m_index.size())
        throw std::out_of_range("slice position " + std::to_string(i) + " past the stack's " +
                                std::to_string(m_index.size()) + " slices");
    return m_index[i].get();
}

M2DSlice* M2DSliceStack::GetSlice(unsigned long i)
{
    M2DSlice* s = GetStackSlice(i);
    m_xyAreaValid = false;
    return s;
}

M2DSlice const* M2DSliceStack::GetSlice(unsigned long i) const { return GetStackSlice(i); }

M2DSliceZArea M2DSliceStack::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(GetStackSlice(i)->GetZArea().z);
}

void M2DSliceStack::_OnGetSlice(M2DSlice& slice, unsigned long i) const { slice = *GetStackSlice(i); }

boost::shared_ptr<M2DSlice const> M2DSliceStack::_OnGetSlice(unsigned long i) const
{
    GetStackSlice(i);
    return m_index[i];
}

void M2DSliceStack::_ValidateXYArea() const
{
    if (m_xyAreaValid)
        return;
    m_xyArea.Reset();
    _ValidateIndex();
    for (auto const& slice : m_index)
        m_xyArea.Add(slice->GetXYArea());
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
bool ConvertSourceToSliceStack(ISource2DSlices const& source, M2DSliceStack& stack)
{
    if (source.GetSliceParameters() != nullptr)
        stack.SetSliceParameters(*source.GetSliceParameters());
    if (source.GetSliceIOParameters() != nullptr)
        stack.SetSliceIOParameters(*source.GetSliceIOParameters());
    if (source.GetProperties() != nullptr)
        *static_cast<ITarget2DSlices&>(stack).GetProperties() = *source.GetProperties();
    source.StartGettingSlices();
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        M2DSlice s;
        source.GetSlice(s, i);
        stack.AddSlicePosition(s.GetZArea())->Add(s, true);
    }
    source.StopGettingSlices();
    return true;
}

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
        zMin = std::numeric_limits<long>::max();
        zMax = std::numeric_limits<long>::min();
        return;
    }
    zMin = stack.GetSliceMap().begin()->second->GetZArea().zBottom;
    zMax = std::prev(stack.GetSliceMap().end())->second->GetZArea().zTop;
}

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
