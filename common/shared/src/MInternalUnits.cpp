/*
 * Holds the process-wide internal units per millimetre and per user unit, and lets registered
 * observers veto a change of the former. Set polls the observers through _CanChange, stores both
 * numbers, then tells the observers. The callbacks run with _lock held, so an observer calling
 * back in from the same thread locks it again.
 */
#include "common/shared/MInternalUnits.h"

#include <cmath>
#include <vector>

namespace TrevSDK::Common
{

// False is a veto in the poll, so an observer that does not override this blocks Set, even to the
// present value.
bool IInternalUnitsObserver::_OnInternalUnitsChange(double const&, double const&, bool const&)
{
    return false;
}

MInternalUnitsObserver::MInternalUnitsObserver()
{
    MInternalUnits::GetInstance()->_AddObserver(this);
}

// The copy has its own address and must register itself; the source's registration does not cover
// it.
MInternalUnitsObserver::MInternalUnitsObserver(MInternalUnitsObserver const&) : IInternalUnitsObserver()
{
    MInternalUnits::GetInstance()->_AddObserver(this);
}

MInternalUnitsObserver::~MInternalUnitsObserver()
{
    MInternalUnits::GetInstance()->_RemoveObserver(this);
}

MInternalUnits::MInternalUnits() = default;
MInternalUnits::~MInternalUnits() = default;

// Built on first use. An observer's constructor calls this, so a static observer is destroyed
// before the instance and can still unregister.
MInternalUnits* MInternalUnits::GetInstance()
{
    static MInternalUnits instance;
    return &instance;
}

bool MInternalUnits::Set(double unitsPerMm)
{
    std::lock_guard guard(_lock);
    // A unit of zero, below zero or NaN would turn every conversion into a
    // division by zero or garbage; such a value is never stored.
    if (!std::isfinite(unitsPerMm) || unitsPerMm <= 0.0)
        return false;
    if (!_CanChange())
        return false;
    double const old = _unitsPerMm.load(std::memory_order_relaxed);
    if (old == unitsPerMm)
        return true;
    _unitsPerMm.store(unitsPerMm, std::memory_order_relaxed);
    // Both numbers are in place before anybody is told, so observers convert with the new unit.
    _unitsPerUserUnit.store(unitsPerMm * _conversionFactor.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
    // Observers may register or remove observers from their callback; walk a copy.
    std::vector<IInternalUnitsObserver*> const observers(_observers.begin(), _observers.end());
    bool const changed = true;
    for (IInternalUnitsObserver* observer : observers)
    {
        // An earlier callback may have removed this observer, and its copied pointer may then be
        // dangling. The answer is ignored here, as the change is already made.
        if (_observers.count(observer) != 0)
            observer->_OnInternalUnitsChange(old, unitsPerMm, changed);
    }
    return true;
}

bool MInternalUnits::CanChange()
{
    std::lock_guard guard(_lock);
    return _CanChange();
}

// Needs _lock held by the caller. Zero units with `changed` false mark the call as a question, and
// the first refusal ends the poll, so later observers may not be asked.
bool MInternalUnits::_CanChange()
{
    std::vector<IInternalUnitsObserver*> const observers(_observers.begin(), _observers.end());
    double const none = 0.0;
    bool const changed = false;
    for (IInternalUnitsObserver* observer : observers)
    {
        if (_observers.count(observer) != 0 && !observer->_OnInternalUnitsChange(none, none, changed))
            return false;
    }
    return true;
}

bool MInternalUnits::SetConversionFactor(double mmPerUserUnit)
{
    if (!std::isfinite(mmPerUserUnit) || mmPerUserUnit <= 0.0)
        return false;
    _conversionFactor.store(mmPerUserUnit, std::memory_order_relaxed);
    // Keeps the product in step: 25.4 times 10000 gives 254000. Observers are neither asked nor
    // told.
    _unitsPerUserUnit.store(mmPerUserUnit * _unitsPerMm.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
    return true;
}

void MInternalUnits::_AddObserver(IInternalUnitsObserver* observer)
{
    if (observer == nullptr)
        return;
    std::lock_guard guard(_lock);
    _observers.insert(observer);
}

void MInternalUnits::_RemoveObserver(IInternalUnitsObserver* observer)
{
    std::lock_guard guard(_lock);
    _observers.erase(observer);
}

} // namespace TrevSDK::Common
