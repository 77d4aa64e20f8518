#pragma once

#include "triangles/data/mesh/MBlockArray.h"

#include <algorithm>
#include <utility>
#include <vector>

// The root of every data mask; owners and containers take masks through it.
class IDataMask
{
public:
    virtual ~IDataMask() = default;
};

// What a mask registers with at construction and unregisters from at destruction.
class IDataMaskOwner
{
public:
    virtual ~IDataMaskOwner() = default;
    // Places the mask with the container of its element kind; answers whether it was placed.
    virtual bool RegisterMask(IDataMask* mask) = 0;
    // Removes the mask from where it was placed (nothing when absent).
    virtual void UnregisterMask(IDataMask const* mask) = 0;
};

// The mask index of elements that carry it as a base part (the mesh, the surface).
class MDataMaskIndex
{
public:
    // The index in every mask of the element's kind; meaningful to that kind's container only.
    unsigned long GetMaskIndex() const { return m_mask_index; }
    void SetMaskIndex(unsigned long index) { m_mask_index = index; }

protected:
    unsigned long m_mask_index = 0;
};

// The mask base of element kind E. Element types provide GetMaskIndex() and SetMaskIndex().
template <class E> class MDataMaskBase : public IDataMask
{
public:
    // Stores the owner; registration is done by the derived masks' constructors.
    explicit MDataMaskBase(IDataMaskOwner* owner = nullptr) : m_owner(owner) {}
    // Unregisters from the owner when there is one.
    ~MDataMaskBase() override
    {
        if (m_owner != nullptr)
            m_owner->UnregisterMask(this);
    }
    MDataMaskBase(MDataMaskBase const&) = delete;
    MDataMaskBase& operator=(MDataMaskBase const&) = delete;

    // The copy flag selects the masks whose values follow an element in the container's CopyMaskInfo.
    void SetCopyFlag(bool flag) { m_copy_flag = flag; }
    bool GetCopyFlag() const { return m_copy_flag; }

    // The slot of `to` becomes a copy of the slot of `from`.
    virtual void CopyInfo(E const& from, E const& to) = 0;
    // Exchanges the slots of the two elements.
    virtual void SwapInfo(E const& a, E const& b) = 0;
    // Sizes the mask to n slots (new slots hold the default).
    virtual void _SetSize(unsigned long n) = 0;
    // The slot becomes the default.
    virtual void _SetDefault(unsigned long index) = 0;

protected:
    // Registers with the owner; on an exception unregisters again (no half-registered mask) and rethrows.
    void _RegisterWithOwner()
    {
        if (m_owner == nullptr)
            return;
        try
        {
            m_owner->RegisterMask(this);
        }
        catch (...)
        {
            m_owner->UnregisterMask(this);
            m_owner = nullptr;
            throw;
        }
    }

    bool m_copy_flag = false;
    IDataMaskOwner* m_owner = nullptr;
};

// One value of type T per element of kind E, in blocks of 1024.
template <class E, class T> class MDataMask : public MDataMaskBase<E>
{
public:
    // Registers with the owner, which sizes the mask to its container's index count at once.
    MDataMask(IDataMaskOwner* owner, T const& defaultValue) : MDataMaskBase<E>(owner), m_default(defaultValue)
    {
        _Register();
    }
    MDataMask(IDataMaskOwner& owner, T const& defaultValue) : MDataMask(&owner, defaultValue) {}

    // Default for slots set later; existing values are untouched.
    void SetDefault(T const& value) { m_default = value; }
    T const& GetDefault() const { return m_default; }

    // One slot, by mask index or by element (index below the size; not checked).
    void SetInfo(unsigned long index, T const& value) { m_values[index] = value; }
    void SetInfo(E const& element, T const& value) { m_values[element.GetMaskIndex()] = value; }
    T& GetInfo(unsigned long index) { return m_values[index]; }
    T const& GetInfo(unsigned long index) const { return m_values[index]; }
    T& GetInfo(E const& element) { return m_values[element.GetMaskIndex()]; }
    T const& GetInfo(E const& element) const { return m_values[element.GetMaskIndex()]; }

    void CopyInfo(E const& from, E const& to) override
    {
        m_values[to.GetMaskIndex()] = m_values[from.GetMaskIndex()];
    }
    void SwapInfo(E const& a, E const& b) override
    {
        using std::swap;
        swap(m_values[a.GetMaskIndex()], m_values[b.GetMaskIndex()]);
    }
    // Every slot becomes the default, or the given value.
    void Reset() { Fill(m_default); }
    void Fill(T const& value)
    {
        for (unsigned long i = 0; i < m_values.size(); ++i)
            m_values[i] = value;
    }
    // Values and default become copies of other's; copy flag and owner stay.
    virtual void CopyFrom(MDataMask const& other)
    {
        m_values.Assign(other.m_values);
        m_default = other.m_default;
    }
    void _SetSize(unsigned long n) override { m_values.resize(n, m_default); }
    void _SetDefault(unsigned long index) override { m_values[index] = m_default; }

    // Number of slots.
    unsigned long GetSize() const { return m_values.size(); }

protected:
    void _Register()
    {
        try
        {
            this->_RegisterWithOwner();
        }
        catch (...)
        {
            m_values.resize(0);
            throw;
        }
    }

    MBlockArray<T, 1024> m_values;
    T m_default;
};

// The layer of numeric value masks (base of the named scalar and index masks).
template <class E, class T> class MDataMaskNumeric : public MDataMask<E, T>
{
public:
    using MDataMask<E, T>::MDataMask;
};

// The masks of the packed bit masks, by width: widths 1, 2 and 4 are supported, every other width stores
// and reads nothing but zeros.
inline constexpr unsigned char m_data_mask_bit_masks[9] = {0x00, 0x01, 0x03, 0x00, 0x0F,
                                                           0x00, 0x00, 0x00, 0x00};

// Small unsigned values of 1, 2 or 4 bits per element packed into bytes.
template <class E> class MDataMaskBits : public MDataMaskBase<E>
{
public:
    // Width 1 to 8 (never 0); registers with the owner.
    MDataMaskBits(IDataMaskOwner& owner, unsigned char width, unsigned char defaultValue)
        : MDataMaskBase<E>(&owner), m_width(width), m_default(defaultValue)
    {
        try
        {
            this->_RegisterWithOwner();
        }
        catch (...)
        {
            m_bytes.resize(0);
            throw;
        }
    }

    // The value of the element with that mask index.
    unsigned char Get(unsigned long index) const
    {
        unsigned long const p = static_cast<unsigned long>(m_width) * index;
        return static_cast<unsigned char>((m_bytes[p >> 3] >> (p & 7)) & _Mask());
    }
    unsigned char Get(E const& element) const { return Get(element.GetMaskIndex()); }
    // Writes the low bits of v for the element with that mask index.
    void Set(unsigned long index, unsigned char v)
    {
        unsigned long const p = static_cast<unsigned long>(m_width) * index;
        unsigned char& byte = m_bytes[p >> 3];
        unsigned const shift = p & 7;
        byte = static_cast<unsigned char>((byte & ~(_Mask() << shift)) | ((v & _Mask()) << shift));
    }
    void Set(E const& element, unsigned char v) { Set(element.GetMaskIndex(), v); }

    unsigned char GetWidth() const { return m_width; }
    unsigned char GetDefault() const { return m_default; }
    // Number of bytes held.
    unsigned long GetNumBytes() const { return m_bytes.size(); }

    void CopyInfo(E const& from, E const& to) override { Set(to.GetMaskIndex(), Get(from.GetMaskIndex())); }
    void SwapInfo(E const& a, E const& b) override
    {
        unsigned char const va = Get(a.GetMaskIndex());
        Set(a.GetMaskIndex(), Get(b.GetMaskIndex()));
        Set(b.GetMaskIndex(), va);
    }
    // Bytes and default become copies of other's.
    virtual void CopyFrom(MDataMaskBits const& other)
    {
        m_bytes.Assign(other.m_bytes);
        m_default = other.m_default;
    }
    // Resizes to n x width / 8 + 1 bytes; every slot that the new bytes add holds the default (the new
    // bytes are written whole, with the default repeated in each slot of the byte).
    void _SetSize(unsigned long n) override { m_bytes.resize(n * m_width / 8 + 1, _DefaultByte()); }
    void _SetDefault(unsigned long index) override { Set(index, m_default); }

private:
    unsigned char _Mask() const { return m_width < 9 ? m_data_mask_bit_masks[m_width] : 0; }
    // A byte whose every slot holds the default (zero for the widths that store nothing).
    unsigned char _DefaultByte() const
    {
        unsigned char const slot = static_cast<unsigned char>(m_default & _Mask());
        if (slot == 0)
            return 0;
        unsigned byte = 0;
        for (unsigned shift = 0; shift < 8; shift += m_width)
            byte |= static_cast<unsigned>(slot) << shift;
        return static_cast<unsigned char>(byte);
    }

    unsigned char m_width;
    unsigned char m_default;
    MBlockArray<unsigned char, 1024> m_bytes;
};

// The index allocator and mask list of element kind E.
template <class E> class MDataMaskContainer
{
public:
    MDataMaskContainer() = default;
    // Frees the free-index stack, the list and the map; never deletes a mask.
    virtual ~MDataMaskContainer() { delete m_map; }
    MDataMaskContainer(MDataMaskContainer const&) = delete;
    MDataMaskContainer& operator=(MDataMaskContainer const&) = delete;

    // Compacts the indices; nothing in the template.
    virtual void Optimise() {}

    // Gives the element a new index (and records it in the element map when there is one).
    void RegisterMaskObject(E& element)
    {
        unsigned long const index = _GetNewID();
        element.SetMaskIndex(index);
        if (m_map != nullptr)
            (*m_map)[index] = &element;
    }
    // As RegisterMaskObject for elementAt(0) ... elementAt(n - 1) in turn, handing out the same indices;
    // while no released index is waiting the new ones are handed out in a row and the masks and the map
    // are sized once.
    template <class ElementAt> void RegisterMaskObjects(unsigned long n, ElementAt const& elementAt)
    {
        unsigned long i = 0;
        for (; i < n && m_free.size() > 0; ++i)
            RegisterMaskObject(elementAt(i));
        if (i == n)
            return;
        // Indices come in batches of 128, the lowest first; what the last batch leaves waits on the stack.
        unsigned long const first = m_index_count;
        unsigned long const count = n - i;
        _GrowTo(first + (count + 127) / 128 * 128, first + count);
        for (unsigned long k = 0; k < count; ++k)
        {
            E& element = elementAt(i + k);
            unsigned long const index = first + k;
            _SetDefault(index);
            element.SetMaskIndex(index);
            if (m_map != nullptr)
                (*m_map)[index] = &element;
        }
    }
    // Gives the element's index back (and clears its map entry).
    void UnregisterMaskObject(E const& element)
    {
        if (m_map != nullptr)
            (*m_map)[element.GetMaskIndex()] = nullptr;
        _ReleaseID(element.GetMaskIndex());
    }
    // Every mask resets the element's slot.
    void ResetMaskObject(E const& element) { _SetDefault(element.GetMaskIndex()); }
    void _SetDefault(unsigned long index)
    {
        for (MDataMaskBase<E>* mask : m_masks)
            mask->_SetDefault(index);
    }
    // Masks with the copy flag copy the slot of `from` into the slot of `to`.
    void CopyMaskInfo(E const& from, E const& to)
    {
        for (MDataMaskBase<E>* mask : m_masks)
            if (mask->GetCopyFlag())
                mask->CopyInfo(from, to);
    }
    // Sizes and appends a mask of this kind; false for null or another kind.
    bool AddMask(IDataMask* mask)
    {
        auto* typed = dynamic_cast<MDataMaskBase<E>*>(mask);
        if (typed == nullptr)
            return false;
        typed->_SetSize(m_index_count);
        m_masks.push_back(typed);
        return true;
    }
    // Removes the first occurrence; false when absent.
    bool RemoveMask(IDataMask const* mask)
    {
        auto found = std::find_if(m_masks.begin(), m_masks.end(), [mask](MDataMaskBase<E>* m) {
            return static_cast<IDataMask const*>(m) == mask;
        });
        if (found == m_masks.end())
            return false;
        m_masks.erase(found);
        return true;
    }
    unsigned long GetNumberOfMasks() const { return static_cast<unsigned long>(m_masks.size()); }

    // Hands out an index: a released one first, else a batch of 128 new ones is made (every mask is sized
    // to the new count). The slot is reset to every mask's default.
    unsigned long _GetNewID()
    {
        if (m_free.size() == 0)
            _GrowTo(m_index_count + 128, m_index_count);
        unsigned long const index = m_free.back();
        m_free.resize(m_free.size() - 1, 0);
        _SetDefault(index);
        return index;
    }
    // Takes an index back (last released, first handed out); slot values are left alone.
    void _ReleaseID(unsigned long index)
    {
        m_free.push_back(index);
        if (m_free.size() > m_release_threshold)
            Optimise();
    }
    // Sizes every mask to the index count.
    void _ReallocateMasks() { _SizeMasks(m_index_count); }
    // Sizes every mask to n slots (past the index count while it grows).
    void _SizeMasks(unsigned long n)
    {
        for (MDataMaskBase<E>* mask : m_masks)
            mask->_SetSize(n);
    }
    // Raises the index count to n once every mask has grown to it, so that memory running out on the way
    // leaves the count as it was.
    void _RaiseIndexCountTo(unsigned long n)
    {
        _SizeMasks(n);
        m_index_count = n;
    }
    // Raises the index count to `count`: the masks and the map grow first, then the new indices from
    // `waiting` up wait on the free stack (the lowest on top), and only then does the count change. When
    // memory runs out on the way the count and the free stack stay as they were (masks that grew already
    // keep their extra slots unused), so no index is ever handed out beyond a mask's size or twice.
    void _GrowTo(unsigned long count, unsigned long waiting)
    {
        _SizeMasks(count);
        if (m_map != nullptr)
            m_map->resize(count, nullptr);
        unsigned long const freeBefore = m_free.size();
        try
        {
            for (unsigned long k = count; k-- > waiting;)
                m_free.push_back(k);
        }
        catch (...)
        {
            m_free.resize(freeBefore, 0);
            throw;
        }
        m_index_count = count;
    }

    // Empties this mask list and takes over other's list in order; other's list is emptied. Nothing is
    // resized (the storage switches of the mesh's registry).
    void _MoveMaskListFrom(MDataMaskContainer& other)
    {
        m_masks = std::move(other.m_masks);
        other.m_masks.clear();
    }

    // Records the element under its index when the element map exists (elements that moved in memory).
    void _RecordInMap(E& element)
    {
        if (m_map != nullptr && element.GetMaskIndex() < m_map->size())
            (*m_map)[element.GetMaskIndex()] = &element;
    }

    // Read access for tests and the mesh's registry.
    unsigned long GetIndexCount() const { return m_index_count; }
    unsigned long GetNumFreeIndices() const { return m_free.size(); }
    unsigned long GetReleaseThreshold() const { return m_release_threshold; }
    // The element recorded under an index (null without a map or entry).
    E* GetMappedElement(unsigned long index) const
    {
        return m_map != nullptr && index < m_map->size() ? (*m_map)[index] : nullptr;
    }
    bool HasMap() const { return m_map != nullptr; }
    // The masks in registration order.
    std::vector<MDataMaskBase<E>*> const& GetMasks() const { return m_masks; }

protected:
    std::vector<MDataMaskBase<E>*> m_masks;
    unsigned long m_index_count = 0;
    unsigned long m_release_threshold = 4294967295UL;
    MBlockArray<unsigned long, 1024> m_free;
    MBlockArray<E*, 1024>* m_map = nullptr;
};
