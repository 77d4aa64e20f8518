#pragma once

#include <mutex>

#include <atomic>
#include <set>
#include <vector>

class MValidityBit;

// A validity field: an aspect of some object (a mesh's geometry, its colours...) that cached values
// depend on. Changing the aspect marks the field out of date with one byte store; the mark reaches the
// registered bits lazily, under the field's lock, the first time any of them is read.
class MValidityField
{
public:
    // A field with no bits whose mark is pending (so the first reader passes on an empty mark). The name
    // serves debugging only and is not kept.
    explicit MValidityField(char const* name = nullptr);
    // Unregisters every bit (their field becomes null).
    ~MValidityField();
    MValidityField(MValidityField const&) = delete;
    MValidityField& operator=(MValidityField const&) = delete;

    // Marks the field out of date. Takes no lock; safe from any code that changes the owner. A mark still
    // pending is not stored again: changes come by the million, and a store would take the cache line
    // from every other thread reading the owner's fields beside it.
    void Invalidate()
    {
        if (_spread.load(std::memory_order_relaxed))
            _spread.store(false, std::memory_order_release);
    }

    // Passes a pending out-of-date mark on to every registered bit (under the field's lock).
    void _SpreadInvalidity() const;

    // True when every bit has seen the last mark.
    bool _IsSpread() const { return _spread.load(std::memory_order_acquire); }

    // Number of registered bits (diagnostics).
    std::size_t _GetNumBits() const { return _bits.size(); }

private:
    friend class MValidityBit;
    mutable std::recursive_mutex _lock;
    mutable std::atomic<bool> _spread{false};
    std::set<MValidityBit*> _bits;
};

// A cached value's validity: registered with one field, valid from SetValidated until the field's next
// out-of-date mark reaches it.
class MValidityBit
{
public:
    // A bit that is not valid; registered with `field` when that is not null.
    explicit MValidityBit(MValidityField* field = nullptr, char const* name = nullptr);
    // Copies the registration (not the state): the copy is registered with the same field and not valid.
    MValidityBit(MValidityBit const& other);
    MValidityBit& operator=(MValidityBit const& other);
    ~MValidityBit();

    // Leaves the field (when registered); returns the former field or null.
    MValidityField* Unregister();
    // Leaves the current field and registers with `field` (when not null). The valid flag is unchanged.
    void Register(MValidityField* field, char const* name = nullptr);

    // Passes a pending mark on, then sets the valid flag.
    void SetValidated();
    // Passes a pending mark on, then clears the valid flag.
    void Invalidate();
    // Whether the cached value is current (passes a pending mark on first).
    bool IsValid() const
    {
        _Spread();
        return _valid;
    }
    // Whether the bit is registered with a field.
    bool IsRegisteredBit() const { return _field != nullptr; }

private:
    friend class MValidityField;
    void _Spread() const
    {
        if (_field != nullptr && !_field->_IsSpread())
            _field->_SpreadInvalidity();
    }
    MValidityField* _field = nullptr;
    bool _valid = false;
};

// A value that depends on several fields: valid when all its bits are valid.
class MValidityMultiBit
{
public:
    MValidityMultiBit() = default;
    ~MValidityMultiBit();
    MValidityMultiBit(MValidityMultiBit const&) = delete;
    MValidityMultiBit& operator=(MValidityMultiBit const&) = delete;

    // Adds a bit registered with `field`.
    void Register(MValidityField* field, char const* name = nullptr);
    // Unregisters and removes every bit, last first.
    void Unregister();
    // Sets or clears every bit (after passing on pending marks).
    void SetValidated();
    void Invalidate();
    // True when every bit is valid; stops at the first that is not.
    bool IsValid() const;

private:
    std::vector<MValidityBit*> _bits;
};

// The twelve validity fields of a mesh, by index.
class MStlValidity
{
public:
    enum ValidityField
    {
        Geometry = 0,
        Topology = 1,
        PointPositions = 2,
        Graphs = 3,
        Curves = 4,
        Textures = 5,
        NamedMasks = 6,
        Visibility = 7,
        Material = 8,
        Position = 9,
        Extremes = 10,
        TriangleColors = 11,
        NumFields = 12
    };

    MStlValidity() = default;
    MStlValidity(MStlValidity const&) = delete;
    MStlValidity& operator=(MStlValidity const&) = delete;

    // The field of that index (0 to 11); null for any other value.
    MValidityField* _IndexToPtr(int index)
    {
        return index >= 0 && index < NumFields ? &_fields[index] : nullptr;
    }
    // Marks the field of that index out of date (the index must be 0 to 11).
    void Invalidate(int index) { _fields[index].Invalidate(); }

private:
    MValidityField _fields[NumFields];
};
