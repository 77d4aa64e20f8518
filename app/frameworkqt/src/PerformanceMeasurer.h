#pragma once

#include <array>
#include <chrono>

/// The frames-per-second figure of the 3D view: the mean of the rates of the
/// last ten frames, slots not yet filled counting as 0.
class PerformanceMeasurer
{
public:
    /// Notes the start of a frame.
    void Start() { _start = std::chrono::steady_clock::now(); }
    /// Ends the frame begun by Start and returns the new figure.
    double Stop()
    {
        return AddFrame(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _start));
    }

    /// Adds a frame of `duration` and returns the new figure. A frame under a
    /// millisecond counts as 1000 frames per second; otherwise the rate is 1000
    /// over the whole milliseconds.
    double AddFrame(std::chrono::microseconds duration)
    {
        long long const milliseconds = duration.count() / 1000;
        double const sample = milliseconds < 1 ? 1000.0 : 1000.0 / static_cast<double>(milliseconds);
        _sum -= _samples[_next];
        _samples[_next] = sample;
        _sum += sample;
        _next = (_next + 1) % kSamples;
        return _sum / kSamples;
    }

private:
    static constexpr int kSamples = 10;
    std::chrono::steady_clock::time_point _start;
    int _next = 0;
    double _sum = 0.0;
    std::array<double, kSamples> _samples{};
};
