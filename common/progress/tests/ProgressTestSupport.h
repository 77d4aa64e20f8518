/*
 * Records what a progress delegate is told and exposes the numbers a reporter currently shows.
 * Start, update, finish and nesting calls append a snapshot to one list, notifications go to a
 * second, and one mutex guards both. Tests read snapshots back by event name and steer the
 * delegate's answers through its public cancel flag and nested delegate.
 */
#pragma once

#include "ProgressController.h"
#include "ProgressModes.h"
#include "common/progress/IProgressDelegate.h"
#include "common/progress/ProgressReporters.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ProgressTest
{

using namespace TrevSDK::Common;

/// What a delegate was shown at one call.
struct Seen
{
    std::string event;
    std::string id;
    unsigned long long value;
    unsigned long long maximum;
    bool cancellable;
    std::chrono::steady_clock::time_point when;
};

/// A delegate that records every call and can be cancelled.
class RecordingDelegate : public IProgressDelegate
{
public:
    void OnProgressStart(IProgressInfo const& info) override { _Record("start", info); }
    void OnProgressUpdate(IProgressInfo const& info) override { _Record("update", info); }
    void OnProgressFinish(IProgressInfo const& info) override { _Record("finish", info); }
    bool IsProgressCancelled() const override
    {
        ++cancelQuestions;
        return cancelled.load();
    }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const& info) override
    {
        _Record("nesting", info);
        // Read without the mutex, so set `nested` before another thread can report; left unset,
        // the answer is null.
        return nested;
    }
    void OnProgressNotify(std::string const& name, boost::any const& value) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        // A value that does not hold exactly an int makes any_cast throw, and nothing is added.
        notifications.emplace_back(name, boost::any_cast<int>(value));
    }

    std::vector<Seen> Events(std::string const& event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Seen> out;
        for (auto const& s : seen)
            if (s.event == event)
                out.push_back(s);
        return out;
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    std::vector<std::pair<std::string, int>> notifications;
    std::atomic<bool> cancelled{false};
    mutable std::atomic<int> cancelQuestions{0};
    std::shared_ptr<IProgressDelegate> nested; // answer to OnProgressNesting

private:
    void _Record(char const* event, IProgressInfo const& info)
    {
        // The clock is read under the lock too, so `when` never decreases along `seen`.
        std::lock_guard<std::mutex> guard(mutex);
        seen.push_back(Seen{event, info.GetProgressId(), info.GetValue(), info.GetMaxValue(),
                            info.CanBeCancelled(), std::chrono::steady_clock::now()});
    }
};

/// Exposes the value a reporter's progress shows right now.
template <typename Reporter> class Inspectable : public Reporter
{
public:
    using Reporter::Reporter;
    using Reporter::operator=;
    // `this->` is required because `_controller` comes from a dependent base; it must not be null
    // here.
    unsigned long long ShownValue() const { return this->_controller->_GetCurrentMode().GetValue(); }
    unsigned long long ShownMaximum() const { return this->_controller->_GetCurrentMode().GetMaxValue(); }
};

} // namespace ProgressTest
