#pragma once

#include "server/fabrivo/jobs/IJob.h"

#include <utility>

namespace Fabrivo::Server
{

/// An abort check that keeps its answer "stop". The queue answers a cancel request once and then forgets
/// it, so a step that asks from several places (each progress report, its error handler, its end) asks
/// through one latch: once the check said "stop", every later question gets "stop" without asking again.
class AbortLatch
{
public:
    explicit AbortLatch(AbortCheck check) : _check(std::move(check)) {}

    /// True once the check has answered true; asks it only until then.
    bool operator()()
    {
        if (!_stopped)
            _stopped = _check();
        return _stopped;
    }

private:
    AbortCheck _check;
    bool _stopped = false;
};

} // namespace Fabrivo::Server
