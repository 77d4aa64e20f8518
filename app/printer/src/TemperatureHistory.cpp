#include "app/printer/TemperatureHistory.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/PrinterStateModel.h"
#include "common/shared/Event.h"

#include <cmath>

namespace Printer
{

namespace
{

using std::chrono::milliseconds;

/// Published times stay well inside an int: past a day the clock's start moves up to the oldest sample.
constexpr milliseconds RebaseAfter = std::chrono::hours(24);

int Degrees(float value)
{
    // Reports are degrees Celsius; anything not a plausible number is shown as 0.
    if (!std::isfinite(value) || std::fabs(value) > 100000.0f)
        return 0;
    return static_cast<int>(std::lround(value));
}

} // namespace

TemperatureHistory::TemperatureHistory(IPropertySet& set, PrinterStateModel& state, IUIUpdateQueue& queue,
                                       Clock clock)
    : _clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      _list(set.AddList("m_temperature_history")), _self(std::make_shared<TemperatureHistory*>(this))
{
    std::weak_ptr<TemperatureHistory*> const self = _self;
    state.Event_PrinterStateChanged().AddManagedHandler(
        _stateListener,
        [self, &queue](PrinterStateModel::EPrinterState, PrinterStateModel::EPrinterState to) {
            if (to != PrinterStateModel::Disconnected)
                return;
            // A lost build processor reports from its own thread; the list belongs to the UI thread.
            queue.RunOnUIThread([self] {
                if (auto slot = self.lock(); slot && *slot != nullptr)
                    (*slot)->Clear();
            });
        });
}

TemperatureHistory::~TemperatureHistory()
{
    *_self = nullptr;
}

void TemperatureHistory::Add(PrinterControlModel::TemperatureData const& data)
{
    auto const now = _clock();
    if (_samples.empty())
        _origin = now;
    // A clock that went back (it never should) would break the order; such a report is taken at the
    // newest sample's time.
    auto const time = _samples.empty() || now >= _samples.back().time ? now : _samples.back().time;
    std::size_t expired = 0;
    while (expired < _samples.size() && time - _samples[expired].time > Window)
        ++expired;
    if (_samples.size() - expired >= Capacity)
        expired = _samples.size() - Capacity + 1;
    _DropFront(expired);
    if (_samples.empty())
        _origin = time;
    _samples.push_back({time, data});
    _RebaseIfNeeded();
    _Publish(_samples.back());
}

void TemperatureHistory::Clear()
{
    _samples.clear();
    _times.clear();
    _list->Clear();
}

void TemperatureHistory::_DropFront(std::size_t count)
{
    if (count == 0)
        return;
    _samples.erase(_samples.begin(), _samples.begin() + static_cast<std::ptrdiff_t>(count));
    _times.erase(_times.begin(), _times.begin() + static_cast<std::ptrdiff_t>(count));
    _list->RemoveFirst(static_cast<int>(count));
}

void TemperatureHistory::_RebaseIfNeeded()
{
    if (_samples.back().time - _origin <= RebaseAfter)
        return;
    _origin = _samples.front().time;
    for (std::size_t i = 0; i < _times.size(); ++i)
        _times[i]->SetValue(_PublishedTime(_samples[i].time));
}

int TemperatureHistory::_PublishedTime(std::chrono::steady_clock::time_point time) const
{
    return static_cast<int>(std::chrono::duration_cast<milliseconds>(time - _origin).count());
}

void TemperatureHistory::_Publish(Sample const& sample)
{
    // Filled before it joins the list, so that the list never shows a half-made sample.
    std::unique_ptr<IPropertyMap> map = CreatePropertyMap();
    IPropertyInteger* time = map->AddInteger("m_time", _PublishedTime(sample.time));
    map->AddInteger("m_bed", Degrees(sample.data.bed));
    map->AddInteger("m_bed_target", Degrees(sample.data.bedTarget));
    map->AddInteger("m_nozzle_1", Degrees(sample.data.nozzle1));
    map->AddInteger("m_nozzle_1_target", Degrees(sample.data.nozzle1Target));
    map->AddInteger("m_nozzle_2", Degrees(sample.data.nozzle2));
    map->AddInteger("m_nozzle_2_target", Degrees(sample.data.nozzle2Target));
    _list->AddMap(map);
    _times.push_back(time);
}

} // namespace Printer
