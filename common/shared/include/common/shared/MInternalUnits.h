#pragma once

#include <atomic>
#include <mutex>
#include <set>

namespace TrevSDK::Common
{

/// Told about changes of the process-wide internal length unit. An observer is
/// first asked whether it allows a change (`changed` false, both values 0.0)
/// and, once the change is made, told the old and new number of internal units
/// per millimetre (`changed` true; the answer is then ignored).
/// Objects are not deleted through this interface.
class IInternalUnitsObserver
{
public:
    /// Answers whether a change is allowed (when `changed` is false). The
    /// default refuses every change.
    virtual bool _OnInternalUnitsChange(double const& oldUnitsPerMm, double const& newUnitsPerMm,
                                        bool const& changed);

protected:
    ~IInternalUnitsObserver() = default;
};

/// An observer that registers itself with the singleton for its lifetime.
/// Registration and removal take the singleton's lock. An observer must be
/// destroyed before process exit tears the singleton down.
class MInternalUnitsObserver : public IInternalUnitsObserver
{
public:
    MInternalUnitsObserver();
    MInternalUnitsObserver(MInternalUnitsObserver const&);
    MInternalUnitsObserver& operator=(MInternalUnitsObserver const&) = default;
    virtual ~MInternalUnitsObserver();
};

/// The process-wide internal length unit: the number of internal units per
/// millimetre (10000 by default: one unit is 0.1 micrometre) and per user unit.
/// Mesh and slice coordinates are counted in this unit.
class MInternalUnits
{
public:
    /// The singleton, created on first use (thread-safe) and destroyed at
    /// process exit. Never null.
    static MInternalUnits* GetInstance();

    /// Internal units per millimetre. Takes no lock.
    double GetInternalUnitsPerMm() const { return _unitsPerMm.load(std::memory_order_relaxed); }
    /// Internal units per user unit (per millimetre times the conversion factor). Takes no lock.
    double GetInternalUnitsPerUserUnit() const { return _unitsPerUserUnit.load(std::memory_order_relaxed); }
    /// Millimetres per user unit. Takes no lock.
    double GetConversionFactor() const { return _conversionFactor.load(std::memory_order_relaxed); }

    /// Sets the number of internal units per millimetre. Every observer must
    /// agree first; the first refusal returns false and changes nothing. A
    /// value that is not finite or not above zero is refused with false. When
    /// the value differs from the stored one it is stored and every observer is
    /// told; an equal value returns true without telling anybody.
    bool Set(double unitsPerMm);

    /// True when every registered observer allows a change (true with none).
    /// Takes the lock.
    bool CanChange();
    /// As CanChange, for callers that already hold the lock (observers).
    bool _CanChange();

    /// Sets the number of millimetres per user unit and recomputes the internal
    /// units per user unit. Takes no lock and tells nobody. A factor that is not
    /// finite or not above zero is refused with false and nothing changes.
    bool SetConversionFactor(double mmPerUserUnit);

    /// Adds an observer (idempotent); the pointer is not owned. Takes the lock.
    void _AddObserver(IInternalUnitsObserver* observer);
    /// Removes an observer; an unknown one is ignored. Takes the lock.
    void _RemoveObserver(IInternalUnitsObserver* observer);

    MInternalUnits(MInternalUnits const&) = delete;
    MInternalUnits& operator=(MInternalUnits const&) = delete;

private:
    MInternalUnits();
    ~MInternalUnits();

    std::recursive_mutex _lock;
    std::atomic<double> _unitsPerMm{10000.0};
    std::atomic<double> _unitsPerUserUnit{10000.0};
    std::atomic<double> _conversionFactor{1.0};
    std::set<IInternalUnitsObserver*> _observers;
};

} // namespace TrevSDK::Common
