#pragma once

#include "CancelController.h"
#include "ProgressConnection.h"
#include "ProgressController.h"
#include "common/progress/IProgressInfo.h"

#include <memory>
#include <string>

namespace TrevSDK::Common::Private
{

/// A state of a progress controller. Every operation that a mode does not
/// allow throws std::logic_error.
class ModeGeneric : public IProgressInfo
{
public:
    virtual void SetId(std::string const& id);
    virtual void SetMaxValue(unsigned long long maximum);
    virtual void SetCanBeCancelled(bool cancellable);
    virtual void StartProgress(IProgressReporter*& reporter, ICancelFlag*& cancelFlag);
    virtual void FinishProgress(IProgressReporter* reporter, ICancelFlag* cancelFlag);
    virtual std::shared_ptr<IProgressDelegate> CreateNestedController(double fraction);

protected:
    [[noreturn]] static void _IllegalAccess();
};

/// Before the start: collects identifier, maximum, cancellable flag and the
/// nesting fraction.
class ModeStartup final : public ModeGeneric
{
public:
    explicit ModeStartup(ProgressController& controller) : _controller(controller) {}

    std::string const& GetProgressId() const override { return _id; }
    unsigned long long GetMaxValue() const override { return _maximum; }
    bool CanBeCancelled() const override { return _cancellable; }
    unsigned long long GetValue() const override { return 0; }

    void SetId(std::string const& id) override { _id = id; }
    void SetMaxValue(unsigned long long maximum) override { _maximum = maximum; }
    /// True only when every progress it is nested in is cancellable.
    void SetCanBeCancelled(bool cancellable) override;
    void StartProgress(IProgressReporter*& reporter, ICancelFlag*& cancelFlag) override;

    double GetProgressPercentage() const { return _fraction; }
    void SetProgressPercentage(double fraction) { _fraction = fraction; }
    ProgressController& GetController() const { return _controller; }

private:
    ProgressController& _controller;
    std::string _id;
    unsigned long long _maximum = 0;
    bool _cancellable = false;
    double _fraction = -1.0;
};

/// While the progress runs: owns the connection and the stop controller and
/// is the connection's observer.
class ModeReporting final : public ModeGeneric, public IProgressObserver
{
public:
    /// Builds the connection and the stop controller from the startup mode.
    /// Throws the illegal-access error when the controller's parent is not reporting.
    explicit ModeReporting(ModeStartup const& startup);
    /// Clears the controller's parent link.
    ~ModeReporting() override;

    std::string const& GetProgressId() const override { return _id; }
    unsigned long long GetMaxValue() const override { return _connection->GetMaxValue(); }
    bool CanBeCancelled() const override { return _stopController->CanBeCancelled(); }
    unsigned long long GetValue() const override { return _connection->GetValue(); }

    void FinishProgress(IProgressReporter* reporter, ICancelFlag* cancelFlag) override;
    std::shared_ptr<IProgressDelegate> CreateNestedController(double fraction) override;

    void OnProgressUpdate(IProgressInfo const& info) override;
    void OnProgressNotify(std::string const& name, boost::any const& value) override;

    ProgressConnection* GetProgressReporter() const { return _connection.get(); }
    std::shared_ptr<CancelController> const& GetProgressCancelFlag() const { return _stopController; }

private:
    ProgressController& _controller;
    std::string _id;
    std::unique_ptr<ProgressConnection> _connection;
    std::shared_ptr<CancelController> _stopController;
};

/// After the end: shows the final state; allows nothing.
class ModeTerminal : public ModeGeneric
{
public:
    ModeTerminal(std::string id, unsigned long long maximum) : _id(std::move(id)), _maximum(maximum) {}
    std::string const& GetProgressId() const override { return _id; }
    unsigned long long GetMaxValue() const override { return _maximum; }
    bool CanBeCancelled() const override { return false; }

private:
    std::string _id;
    unsigned long long _maximum;
};

/// Ended normally: the value is the maximum.
class ModeFinished final : public ModeTerminal
{
public:
    using ModeTerminal::ModeTerminal;
    unsigned long long GetValue() const override { return GetMaxValue(); }
};

/// Ended by cancellation: the value reached.
class ModeCancelled final : public ModeTerminal
{
public:
    ModeCancelled(std::string id, unsigned long long maximum, unsigned long long value)
        : ModeTerminal(std::move(id), maximum), _value(value)
    {
    }
    unsigned long long GetValue() const override { return _value; }

private:
    unsigned long long _value;
};

/// The record shown to the shared provider before a progress has a controller.
class InitialProgressInfo final : public IProgressInfo
{
public:
    InitialProgressInfo(std::string const& id, unsigned long long maximum, bool cancellable)
        : _id(id), _maximum(maximum), _cancellable(cancellable)
    {
    }
    std::string const& GetProgressId() const override { return _id; }
    unsigned long long GetMaxValue() const override { return _maximum; }
    bool CanBeCancelled() const override { return _cancellable; }
    unsigned long long GetValue() const override { return 0; }

private:
    std::string const& _id;
    unsigned long long _maximum;
    bool _cancellable;
};

} // namespace TrevSDK::Common::Private
