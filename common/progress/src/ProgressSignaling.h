#pragma once

#include "ProgressConnection.h"

namespace TrevSDK::Common::Private
{

// The four ways of signalling. Besides the virtual operations, each offers
// two hooks to the counting kinds built on it (called on the creating thread):
// _PulseSignal() does what Pulse() does, _SelfSignalOnly() gives a throttled
// signal to the own observer without forcing the parent.

/// No observer, no parent to signal.
class ProgressConnectionPureQuiet : public ProgressConnection
{
public:
    explicit ProgressConnectionPureQuiet(ProgressSignalingParams const&) {}

    void Pulse() override {}
    void Notify(std::string const&, boost::any const&) override {}
    void TrySignal() override {}
    void ForceSignal() override {}
    IProgressObserver* GetProgressObserver() override { return nullptr; }
    ProgressConnection* AsParentSignaling() override { return nullptr; }

protected:
    void _PulseSignal() {}
    void _SelfSignalOnly() {}
};

/// No observer of its own: activity is passed to the parent.
class ProgressConnectionParentOnlySignaling : public ProgressConnectionPureQuiet
{
public:
    explicit ProgressConnectionParentOnlySignaling(ProgressSignalingParams const& params)
        : ProgressConnectionPureQuiet(params), _parentSignaling(params.parentSignaling)
    {
    }

    void Pulse() override
    {
        if (_OnCreatingThread())
            _PulseSignal();
    }
    ProgressConnection* AsParentSignaling() override
    {
        return _OnCreatingThread() ? _parentSignaling : nullptr;
    }

protected:
    void _PulseSignal() { _parentSignaling->TrySignal(); }
    void _SelfSignalOnly() {}

private:
    ProgressConnection* _parentSignaling;
};

/// An observer, no parent to signal.
class ProgressConnectionSelfOnlySignaling : public ProgressConnection
{
public:
    explicit ProgressConnectionSelfOnlySignaling(ProgressSignalingParams const& params)
        : _info(params.info), _observer(params.observer)
    {
    }

    void Pulse() override
    {
        if (_OnCreatingThread())
            _PulseSignal();
    }
    void Notify(std::string const& name, boost::any const& value) override
    {
        if (_OnCreatingThread())
            _observer->OnProgressNotify(name, value);
    }
    void TrySignal() override { _ThrottledSignal(); }
    void ForceSignal() override { _Signal(std::chrono::steady_clock::now()); }
    IProgressObserver* GetProgressObserver() override { return _observer; }
    ProgressConnection* AsParentSignaling() override { return _OnCreatingThread() ? this : nullptr; }

protected:
    void _PulseSignal() { _ThrottledSignal(); }
    void _SelfSignalOnly() { _ThrottledSignal(); }

    /// Signals when SIGNAL_INTERVAL has passed since the last signal; true when it did.
    bool _ThrottledSignal()
    {
        auto const now = std::chrono::steady_clock::now();
        if (now - _lastSignal < SIGNAL_INTERVAL)
            return false;
        _Signal(now);
        return true;
    }
    void _Signal(std::chrono::steady_clock::time_point now)
    {
        _lastSignal = now;
        _observer->OnProgressUpdate(*_info);
    }

private:
    IProgressInfo* _info;
    IProgressObserver* _observer;
    std::chrono::steady_clock::time_point _lastSignal = std::chrono::steady_clock::now();
};

/// An observer and a parent to signal.
class ProgressConnectionSelfAndParentSignaling : public ProgressConnectionSelfOnlySignaling
{
public:
    explicit ProgressConnectionSelfAndParentSignaling(ProgressSignalingParams const& params)
        : ProgressConnectionSelfOnlySignaling(params), _parentSignaling(params.parentSignaling)
    {
    }

    void Pulse() override
    {
        if (_OnCreatingThread())
            _PulseSignal();
    }
    void TrySignal() override { _PulseSignal(); }
    void ForceSignal() override
    {
        ProgressConnectionSelfOnlySignaling::ForceSignal();
        _parentSignaling->ForceSignal();
    }

protected:
    void _PulseSignal()
    {
        if (_ThrottledSignal())
            _parentSignaling->ForceSignal();
    }

private:
    ProgressConnection* _parentSignaling;
};

} // namespace TrevSDK::Common::Private
