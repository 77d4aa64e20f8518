/*
 * Implements the counting half of a connection on top of a signalling base. A report from any
 * thread changes the atomic counter, but only one made on the creating thread publishes the total,
 * signals, and hands whole units on to the parent. Finalize then settles what the parent is still
 * owed. Indeterminate kinds keep no count and turn reports into signals.
 */
#pragma once

#include "ProgressSignaling.h"

#include <algorithm>
#include <atomic>

namespace TrevSDK::Common::Private
{

// The four ways of counting, each over one of the signalling kinds S.

/// Maximum 0, no parent to add to: every report is a pulse.
template <typename S> class ProgressConnectionPureIndeterminate : public S
{
public:
    ProgressConnectionPureIndeterminate(ProgressSignalingParams const& signaling,
                                        ProgressIncrementingParams const&)
        : S(signaling)
    {
    }

    void ReportIncrementValue() override { _Report(); }
    void ReportAddValue(unsigned long long) override { _Report(); }
    void ReportSetValue(unsigned long long) override { _Report(); }
    unsigned long long GetMaxValue() const override { return 0; }
    unsigned long long GetValue() const override { return 0; }
    // Children of an indeterminate progress have no value to add to, so they are created without a
    // counting parent.
    ProgressConnection* AsParentIncremental() override { return nullptr; }

private:
    void _Report()
    {
        // Reports from other threads are dropped here, since there is no count for them to change.
        if (this->_OnCreatingThread())
            this->_PulseSignal();
    }
};

/// Maximum 0 under a parent: the whole share goes to the parent at the end.
template <typename S>
class ProgressConnectionParentOnlyIncremental : public ProgressConnectionPureIndeterminate<S>
{
public:
    ProgressConnectionParentOnlyIncremental(ProgressSignalingParams const& signaling,
                                            ProgressIncrementingParams const& incrementing)
        : ProgressConnectionPureIndeterminate<S>(signaling, incrementing),
          _parentIncremental(incrementing.parentIncremental), _share(incrementing.share)
    {
    }

    // With a share of 30, the parent gets nothing while the child runs, then 30 at a normal
    // finish, or 0 after a cancellation.
    void Finalize(bool cancelled) override
    {
        if (!cancelled)
            _parentIncremental->ReportAddValue(_share);
    }

private:
    ProgressConnection* _parentIncremental;
    unsigned long long _share;
};

/// Counts up to its maximum.
template <typename S, typename Counter> class ProgressConnectionSelfOnlyIncremental : public S
{
public:
    ProgressConnectionSelfOnlyIncremental(ProgressSignalingParams const& signaling,
                                          ProgressIncrementingParams const& incrementing)
        : S(signaling), _maximum(incrementing.maximum)
    {
    }

    void ReportIncrementValue() override { _Publish(_counter.fetch_add(1) + 1); }
    // fetch_add returns the previous value, so adding the amount again gives the total right after
    // this call, including what other threads have added. If a worker added 5 before the creating
    // thread's first increment, that increment publishes 6.
    void ReportAddValue(unsigned long long amount) override { _Publish(_counter.fetch_add(amount) + amount); }
    void ReportSetValue(unsigned long long value) override
    {
        // Overwrites the counts of other threads too; their later additions start from this value.
        _counter.store(value);
        _Publish(value);
    }
    unsigned long long GetMaxValue() const override { return _maximum; }
    unsigned long long GetValue() const override { return std::min(_published, _maximum); }
    ProgressConnection* AsParentIncremental() override { return this; }

protected:
    /// Called on the creating thread once a new value is published.
    virtual void _OnPublished() { this->_PulseSignal(); }

    unsigned long long _maximum;
    Counter _counter{0};
    // The last total seen by the creating thread, capped at the maximum. It is not atomic, so it
    // must be read and written on that thread only.
    unsigned long long _published = 0;

private:
    void _Publish(unsigned long long counted)
    {
        // A worker's addition stays in the counter and becomes visible with the next report from
        // the creating thread.
        if (!this->_OnCreatingThread())
            return;
        _published = std::min(counted, _maximum);
        _OnPublished();
    }
};

/// Counts and passes its progress to the parent in parent units, so that the
/// parent receives over the child's life exactly the integer part of
/// (final value x share / maximum).
template <typename S, typename Counter>
class ProgressConnectionSelfAndParentIncremental : public ProgressConnectionSelfOnlyIncremental<S, Counter>
{
    using Base = ProgressConnectionSelfOnlyIncremental<S, Counter>;

public:
    ProgressConnectionSelfAndParentIncremental(ProgressSignalingParams const& signaling,
                                               ProgressIncrementingParams const& incrementing)
        : Base(signaling, incrementing), _parentIncremental(incrementing.parentIncremental),
          _ratio(static_cast<double>(incrementing.share) / static_cast<double>(incrementing.maximum))
    {
    }

    // A normal finish tops the progress up to its maximum, while a cancelled one passes on only
    // what was counted. With maximum 200, share 50 and 120 published, the parent already has 30
    // units: a normal finish adds 20, a cancelled one adds nothing. It must run once, as _passed
    // is not moved forward here.
    void Finalize(bool cancelled) override
    {
        // Reads the counter rather than the published value, so that additions by workers since
        // the last publication are included.
        unsigned long long const counted = this->_counter.load();
        unsigned long long const target = cancelled ? counted : std::max(counted, this->_maximum);
        // Also keeps the unsigned subtraction below from wrapping.
        if (_passed >= target)
            return;
        unsigned long long const difference = _InParentUnits(target) - _InParentUnits(_passed);
        if (difference != 0)
            _parentIncremental->ReportAddValue(difference);
    }

protected:
    void _OnPublished() override
    {
        // Both sides are converted from totals, so fractions of a unit are not lost between
        // reports. With maximum 200 and share 50, value 3 is still 0 units and only pulses; value
        // 5 is 1 unit and sends 1; value 8 is 2 units and sends 1 more.
        unsigned long long const before = _InParentUnits(_passed);
        unsigned long long const now = _InParentUnits(this->_published);
        if (before == now)
        {
            // _passed stays where it is, so the next report is compared with the last value that
            // reached the parent.
            this->_PulseSignal();
            return;
        }
        // The parent publishes and signals by itself in ReportAddValue, so _PulseSignal is not
        // used on this path.
        this->_SelfSignalOnly();
        _parentIncremental->ReportAddValue(now - before);
        _passed = this->_published;
    }

private:
    unsigned long long _InParentUnits(unsigned long long value) const
    {
        // The cast cuts off the fraction: at a ratio of 0.25, value 7 gives 1.
        return static_cast<unsigned long long>(static_cast<double>(value) * _ratio);
    }

    ProgressConnection* _parentIncremental;
    double _ratio;
    unsigned long long _passed = 0;
};

} // namespace TrevSDK::Common::Private
