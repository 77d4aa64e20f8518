#pragma once

#include "common/progress/IProgressInfo.h"

#include <boost/any.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace TrevSDK::Common::Private
{

/// The report operations that reporters call on a running progress.
class IProgressReporter
{
public:
    virtual ~IProgressReporter() = default;
    /// Adds 1 to the value.
    virtual void ReportIncrementValue() = 0;
    /// Adds `amount` to the value (modulo 2^64).
    virtual void ReportAddValue(unsigned long long amount) = 0;
    /// Replaces the value.
    virtual void ReportSetValue(unsigned long long value) = 0;
    /// A throttled sign of life, without a change of value.
    virtual void Pulse() = 0;
    /// A named notification for the delegate (creating thread only).
    virtual void Notify(std::string const& name, boost::any const& value) = 0;
};

/// Told about a progress's movement; implemented by the reporting mode.
class IProgressObserver
{
public:
    virtual ~IProgressObserver() = default;
    virtual void OnProgressUpdate(IProgressInfo const& info) = 0;
    virtual void OnProgressNotify(std::string const& name, boost::any const& value) = 0;
};

/// The object behind a running progress: counts its value, throttles the
/// signals to its observer, and passes progress and signals to its parent.
/// Only the thread that created it publishes its value and calls the
/// observer; other threads only add to the count.
class ProgressConnection : public IProgressReporter
{
public:
    /// At most one signal per connection in this interval, forced signals aside.
    static constexpr std::chrono::nanoseconds SIGNAL_INTERVAL{100000000};

    /// A new connection of the kind that fits: `maximum` (0: indeterminate),
    /// the observer (null: nobody watches), the record shown to it, the
    /// parent's connection (or null) and the share of the parent in parent
    /// units. Pointers must outlive the connection. Owned by the caller.
    static std::unique_ptr<ProgressConnection> CreateProgressConnection(unsigned long long maximum,
                                                                        IProgressObserver* observer,
                                                                        IProgressInfo* info,
                                                                        ProgressConnection* parent,
                                                                        unsigned long long share);

    /// Gives the parent what remains of the share; told whether the progress
    /// was cancelled.
    virtual void Finalize(bool /*cancelled*/) {}
    virtual IProgressObserver* GetProgressObserver() = 0;
    virtual unsigned long long GetMaxValue() const = 0;
    virtual unsigned long long GetValue() const = 0;
    /// A throttled signal (reached only from the creating thread).
    virtual void TrySignal() = 0;
    /// A signal now, and up the chain.
    virtual void ForceSignal() = 0;
    /// The connection a child created on the current thread signals through, or null.
    virtual ProgressConnection* AsParentSignaling() = 0;
    /// The connection a child adds its progress to, or null.
    virtual ProgressConnection* AsParentIncremental() = 0;

protected:
    bool _OnCreatingThread() const { return std::this_thread::get_id() == _creatingThread; }

private:
    std::thread::id const _creatingThread = std::this_thread::get_id();
};

/// What the signalling kinds are built from.
struct ProgressSignalingParams
{
    IProgressInfo* info = nullptr;
    IProgressObserver* observer = nullptr;
    ProgressConnection* parentSignaling = nullptr;
};

/// What the counting kinds are built from.
struct ProgressIncrementingParams
{
    unsigned long long maximum = 0;
    unsigned long long share = 0;
    ProgressConnection* parentIncremental = nullptr;
};

/// Picks one of the sixteen connection kinds for a pair of parameter sets.
class ProgressConnectionFactory
{
public:
    ProgressConnectionFactory(ProgressSignalingParams const& signaling,
                              ProgressIncrementingParams const& incrementing)
        : _signaling(signaling), _incrementing(incrementing)
    {
    }
    std::unique_ptr<ProgressConnection> CreateProgressConnection() const;

private:
    template <typename S> std::unique_ptr<ProgressConnection> _CreateIncrementalConnection() const;
    template <typename S> std::unique_ptr<ProgressConnection> _CreateIndeterminateConnection() const;

    ProgressSignalingParams const& _signaling;
    ProgressIncrementingParams const& _incrementing;
};

} // namespace TrevSDK::Common::Private
