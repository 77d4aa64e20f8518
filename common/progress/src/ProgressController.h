#pragma once

#include "CancelController.h"
#include "ProgressConnection.h"
#include "common/progress/IProgressDelegate.h"

#include <memory>
#include <string>

namespace TrevSDK::Common::Private
{

class ModeGeneric;

/// The controller behind one reporter: finds the delegate, starts the
/// progress, owns its connection and stop controller (through its reporting
/// mode), hands out nested controllers and ends the progress. Its states are
/// mode objects; an operation the current mode does not allow throws
/// std::logic_error "illegal access to progress controller in the current mode".
/// As a delegate it does nothing; it is handed out as the delegate of a nested
/// progress so that the nested reporter recognises it.
class ProgressController : public IProgressDelegate, public std::enable_shared_from_this<ProgressController>
{
public:
    /// The controller for a new reporter on `delegate`: the delegate itself
    /// when it is a nested controller; otherwise a new controller on the
    /// delegate, or, when it is empty, on the shared provider's delegate or
    /// the stub delegate. Then sets identifier, maximum and cancellable flag.
    static std::shared_ptr<ProgressController> CreateProgressController(
        std::shared_ptr<IProgressDelegate> const& delegate, std::string const& id, unsigned long long maximum,
        bool cancellable);

    /// A controller in the startup mode on `delegate` (not null), without parent.
    explicit ProgressController(std::shared_ptr<IProgressDelegate> delegate);
    ~ProgressController() override;

    /// Starts the progress: tells the delegate and fills in the connection and
    /// the stop controller, which stay valid until FinishProgress.
    void StartProgress(IProgressReporter*& reporter, ICancelFlag*& cancelFlag);
    /// Ends the progress, cancelled when its stop controller is on, and tells the delegate.
    void FinishProgress(IProgressReporter* reporter, ICancelFlag* cancelFlag);
    /// A delegate for a nested progress covering `fraction` (0..1) of this
    /// one. Throws std::invalid_argument "nested progress percentage is out of
    /// range" for anything else, NaN included.
    std::shared_ptr<IProgressDelegate> CreateNestedController(double fraction);
    /// The current mode's maximum.
    unsigned long long GetMaxValue() const;

    // As a delegate it does nothing.
    void OnProgressStart(IProgressInfo const&) override {}
    void OnProgressUpdate(IProgressInfo const&) override {}
    void OnProgressFinish(IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const&) override { return nullptr; }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

    /// The current mode.
    ModeGeneric& _GetCurrentMode() { return *_currentMode; }
    ModeGeneric const& _GetCurrentMode() const { return *_currentMode; }
    /// Replaces the mode (not null) and then destroys the old one.
    void _SetCurrentMode(std::unique_ptr<ModeGeneric> mode);
    /// The controller this one is nested in (null: none), kept alive by this one.
    void _SetParentController(std::shared_ptr<ProgressController> parent) { _parent = std::move(parent); }
    ProgressController* _GetParentController() const { return _parent.get(); }
    /// The delegate the progress reports to (not null).
    std::shared_ptr<IProgressDelegate> const& _GetDelegate() const { return _delegate; }

private:
    std::shared_ptr<IProgressDelegate> _delegate;
    std::unique_ptr<ModeGeneric> _currentMode;
    std::shared_ptr<ProgressController> _parent;
};

} // namespace TrevSDK::Common::Private
