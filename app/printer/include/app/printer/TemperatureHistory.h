#pragma once
// The bed and nozzle temperatures of the last 10 minutes, for the temperature plot.

#include "app/printer/PrinterControlModel.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class IPropertySet;
class IPropertyList;
class IPropertyInteger;
class IUIUpdateQueue;
class Listener;

namespace Printer
{

class PrinterStateModel;

/// A bounded ring of time-stamped temperature reports, published as the list "m_temperature_history".
/// Each element is a map of integers: "m_time" (milliseconds on the history's own clock, which starts
/// at its first sample, rising), "m_bed", "m_bed_target", "m_nozzle_1", "m_nozzle_1_target", "m_nozzle_2",
/// "m_nozzle_2_target" (whole degrees Celsius, rounded), oldest first. A sample leaves when it is older
/// than `Window` or when `Capacity` newer ones follow it. The history starts afresh whenever the printer
/// state moves to disconnected. UI thread (state changes from other threads are posted there); the set,
/// the state model and the queue must outlive it.
class TemperatureHistory
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::minutes Window{10};
    static constexpr std::size_t Capacity = 1200;

    struct Sample
    {
        std::chrono::steady_clock::time_point time;
        PrinterControlModel::TemperatureData data;
    };

    TemperatureHistory(IPropertySet& set, PrinterStateModel& state, IUIUpdateQueue& queue, Clock clock = {});
    ~TemperatureHistory();
    TemperatureHistory(TemperatureHistory const&) = delete;
    TemperatureHistory& operator=(TemperatureHistory const&) = delete;

    /// Adds a report taken now and drops what falls out of the window or past the capacity.
    void Add(PrinterControlModel::TemperatureData const& data);
    void Clear();
    std::deque<Sample> const& Samples() const { return _samples; }

private:
    void _Publish(Sample const& sample);
    void _DropFront(std::size_t count);
    /// Moves the published clock's start to the oldest sample once times would grow too large.
    void _RebaseIfNeeded();
    int _PublishedTime(std::chrono::steady_clock::time_point time) const;

    Clock _clock;
    IPropertyList* _list;
    std::deque<Sample> _samples;
    std::deque<IPropertyInteger*> _times; // the "m_time" node of each published sample
    std::chrono::steady_clock::time_point _origin;
    std::shared_ptr<TemperatureHistory*> _self;
    std::unique_ptr<Listener> _stateListener;
};

} // namespace Printer
