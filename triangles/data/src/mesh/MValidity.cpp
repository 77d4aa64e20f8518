/*
 * Tracks whether data is up to date through bits registered with a shared field. While _spread is
 * false the bits still have to be cleared; the next _SpreadInvalidity clears them under the lock
 * and sets the flag, so later calls leave them alone. A multi-bit owns several such bits and is
 * valid when all of them are.
 */
#include "triangles/data/mesh/MValidity.h"

MValidityField::MValidityField(char const* /*name*/) {}

MValidityField::~MValidityField()
{
    // Bits can outlive the field, and a null pointer keeps their later Unregister from reaching
    // into it.
    for (MValidityBit* bit : _bits)
        bit->_field = nullptr;
    _bits.clear();
}

void MValidityField::_SpreadInvalidity() const
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (!_spread.load(std::memory_order_acquire))
    {
        for (MValidityBit* bit : _bits)
            bit->_valid = false;
        _spread.store(true, std::memory_order_release);
    }
}

MValidityBit::MValidityBit(MValidityField* field, char const* name)
{
    Register(field, name);
}

MValidityBit::MValidityBit(MValidityBit const& other)
{
    Register(other._field);
}

MValidityBit& MValidityBit::operator=(MValidityBit const& other)
{
    if (this != &other)
    {
        _valid = false;
        Register(other._field);
    }
    else
    {
        _valid = false;
    }
    return *this;
}

MValidityBit::~MValidityBit()
{
    Unregister();
}

MValidityField* MValidityBit::Unregister()
{
    MValidityField* former = _field;
    if (_field != nullptr)
    {
        _field->_bits.erase(this);
        _field = nullptr;
    }
    return former;
}

void MValidityBit::Register(MValidityField* field, char const* /*name*/)
{
    Unregister();
    if (field != nullptr)
    {
        _field = field;
        field->_bits.insert(this);
    }
}

void MValidityBit::SetValidated()
{
    // A pending invalidation has to be spread first, or it would later wipe out the validity set
    // here.
    _Spread();
    _valid = true;
}

void MValidityBit::Invalidate()
{
    _Spread();
    _valid = false;
}

MValidityMultiBit::~MValidityMultiBit()
{
    Unregister();
}

void MValidityMultiBit::Register(MValidityField* field, char const* name)
{
    // Adds a further field, whereas registering a single bit first leaves its former one.
    _bits.push_back(new MValidityBit(field, name));
}

void MValidityMultiBit::Unregister()
{
    while (!_bits.empty())
    {
        delete _bits.back();
        _bits.pop_back();
    }
}

void MValidityMultiBit::SetValidated()
{
    for (MValidityBit* bit : _bits)
        bit->SetValidated();
}

void MValidityMultiBit::Invalidate()
{
    for (MValidityBit* bit : _bits)
        bit->Invalidate();
}

bool MValidityMultiBit::IsValid() const
{
    // With no bits registered the result is true.
    for (MValidityBit const* bit : _bits)
        if (!bit->IsValid())
            return false;
    return true;
}
