#include "ContourTeam.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr std::uint32_t kOpenSeat = 1;
constexpr std::uint32_t kAtWork = std::uint32_t(1) << 16;
constexpr std::uint32_t kSeatMask = kAtWork - 1;

// How long a waiting thread spins before it sleeps: about the gap between the steps of one layer and the
// next, so that a run of layers keeps its helpers awake while an idle thread soon gives its core back.
constexpr std::chrono::microseconds kSpin(200);

// A wait for helpers longer than this at the end of a step counts as a helper held up.
constexpr std::chrono::microseconds kLongWait(250);
// The steps run alone after the first long wait, and at most after many.
constexpr std::uint32_t kFirstAlone = 16;
constexpr std::uint32_t kMostAlone = 4096;

// Returns the value of `a` once it is no longer `old` (spinning a while, then sleeping). The spin does
// not pause: on a virtual machine a loop of pauses lets the hypervisor give the core to someone else,
// and the next step then waits for it to come back.
std::uint32_t WaitForChange(std::atomic<std::uint32_t>& a, std::uint32_t old)
{
    auto const start = std::chrono::steady_clock::now();
    for (unsigned k = 1;; ++k)
    {
        std::uint32_t const now = a.load(std::memory_order_acquire);
        if (now != old)
            return now;
        if (k % 64 == 0 && std::chrono::steady_clock::now() - start > kSpin)
            break;
    }
    for (;;)
    {
        a.wait(old, std::memory_order_acquire);
        std::uint32_t const now = a.load(std::memory_order_acquire);
        if (now != old)
            return now;
    }
}
} // namespace

ContourTeam& ContourTeam::OfThisThread()
{
    thread_local ContourTeam team;
    return team;
}

ContourTeam::~ContourTeam()
{
    m_step.stop.store(true, std::memory_order_release);
    m_step.epoch.fetch_add(1, std::memory_order_release);
    m_step.epoch.notify_all();
    for (auto& t : m_helpers)
        t.join();
}

void ContourTeam::_StartHelpers(unsigned helpers)
{
    while (m_helpers.size() < helpers)
    {
        try
        {
            m_helpers.emplace_back([this] { _Help(m_step); });
        }
        catch (...)
        {
            return; // no more threads: the step runs on those there are
        }
    }
}

void ContourTeam::_Help(Step& step)
{
    // A helper may start running after its first steps, or after the team's end, was announced: it
    // looks for a step under way and for the end before it waits for the next change.
    std::uint32_t seen = step.epoch.load(std::memory_order_acquire);
    for (bool first = true;; first = false)
    {
        if (!first)
            seen = WaitForChange(step.epoch, seen);
        if (step.stop.load(std::memory_order_acquire))
            return;
        // A seat of the step open at this moment (a later step's, if this thread comes late; the step's
        // description is complete before its seats open).
        std::uint32_t s = step.seats.load(std::memory_order_relaxed);
        bool seated = false;
        while ((s & kSeatMask) != 0 && !seated)
            seated = step.seats.compare_exchange_weak(s, s - kOpenSeat + kAtWork, std::memory_order_acquire,
                                                      std::memory_order_relaxed);
        if (!seated)
            continue;
        _Work(step);
        if (((step.seats.fetch_sub(kAtWork, std::memory_order_acq_rel) - kAtWork) & ~kSeatMask) == 0)
            step.seats.notify_all();
    }
}

void ContourTeam::_Work(Step& step)
{
    for (;;)
    {
        std::size_t const i = step.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= step.count)
            return;
        if (step.failed.load(std::memory_order_relaxed))
            return;
        try
        {
            step.body(step.context, i);
        }
        catch (...)
        {
            _Note(step, std::current_exception());
        }
    }
}

void ContourTeam::_Note(Step& step, std::exception_ptr failure)
{
    std::lock_guard<std::mutex> hold(step.failureLock);
    if (!step.failure)
        step.failure = failure;
    step.failed.store(true, std::memory_order_relaxed);
}

unsigned ContourTeam::Threads(unsigned wanted)
{
    if (wanted <= 1 || m_aloneLeft == 0)
        return wanted;
    --m_aloneLeft;
    return 1;
}

void ContourTeam::_Begin(unsigned helpers, std::size_t n, Body body, void* context)
{
    _StartHelpers(helpers);
    std::uint32_t const open =
        static_cast<std::uint32_t>(std::min<std::size_t>({std::size_t(helpers), m_helpers.size(), std::size_t(kSeatMask)}));
    // No helper is at work here (the last step waited for all of them), so the description is ours.
    m_step.count = n;
    m_step.body = body;
    m_step.context = context;
    m_step.failure = nullptr;
    m_step.failed.store(false, std::memory_order_relaxed);
    m_step.next.store(0, std::memory_order_relaxed);
    m_step.seats.store(open, std::memory_order_release);
    m_step.epoch.fetch_add(1, std::memory_order_release);
    m_step.epoch.notify_all();
}

void ContourTeam::_Finish()
{
    _Work(m_step);
    auto const done = std::chrono::steady_clock::now();
    // Seats no helper took are closed; the helpers at work are waited for.
    std::uint32_t s = m_step.seats.load(std::memory_order_acquire);
    while ((s & kSeatMask) != 0 &&
           !m_step.seats.compare_exchange_weak(s, s & ~kSeatMask, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    s &= ~kSeatMask;
    if (s != 0)
    {
        while (s != 0)
            s = WaitForChange(m_step.seats, s);
        if (std::chrono::steady_clock::now() - done > kLongWait)
        {
            m_alone = std::clamp(2 * m_alone, kFirstAlone, kMostAlone);
            m_aloneLeft = m_alone;
        }
        else
            m_alone /= 2;
    }
    if (m_step.failure)
        std::rethrow_exception(m_step.failure);
}
