#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Helper threads that a thread keeps for the per-contour work of its large layers (comparing and
// gathering points), one short step after another. Each step hands out its items through a counter
// that the calling thread takes from too, so a helper that is not running at the moment only holds up
// the items it has already taken; a helper that has not come by the time the calling thread ran out of
// items is not waited for. Between steps the helpers spin for a short while, then sleep until the next.
// A step that had to wait long for a helper's items (a helper the system did not run for a while, as on a
// busy machine) sends the next steps to the calling thread alone, more of them after every such wait.
class ContourTeam
{
public:
    // The team of the calling thread (started empty; helpers start when a step first needs them and end
    // with the thread).
    static ContourTeam& OfThisThread();

    ~ContourTeam();
    ContourTeam(ContourTeam const&) = delete;
    ContourTeam& operator=(ContourTeam const&) = delete;

    // Calls work(i) for every i < n, on up to `threads` threads (the calling thread and helpers), and
    // returns once every call has ended. The first exception a call throws is thrown again here; items
    // not begun by then are left out. With one thread, or fewer than two items, everything runs here.
    template <class Work> void ForEach(unsigned threads, std::size_t n, Work&& work)
    {
        if (threads <= 1 || n <= 1)
        {
            for (std::size_t i = 0; i < n; ++i)
                work(i);
            return;
        }
        using W = std::remove_reference_t<Work>;
        _Begin(threads - 1, n, [](void* context, std::size_t i) { (*static_cast<W*>(context))(i); },
               const_cast<void*>(static_cast<void const*>(&work)));
        _Finish();
    }

    // The threads for the next step that could use `wanted`: 1 while steps run on the calling thread
    // alone after a step had to wait long for a helper (one the system did not run at the moment), which
    // counts this step, else `wanted`.
    unsigned Threads(unsigned wanted);

private:
    ContourTeam() = default;
    using Body = void (*)(void* context, std::size_t i);
    struct Step;

    void _Begin(unsigned helpers, std::size_t n, Body body, void* context);
    void _Finish();
    void _StartHelpers(unsigned helpers);
    static void _Help(Step& step);
    static void _Work(Step& step);
    static void _Note(Step& step, std::exception_ptr failure);

    // What the helpers share with the calling thread.
    struct Step
    {
        // Counts the steps (and the end of the team); the helpers wait on it.
        std::atomic<std::uint32_t> epoch{0};
        // Low 16 bits: seats still open to helpers in the current step; high 16 bits: helpers at work in
        // it. A helper takes a seat and starts work in one change, so the calling thread can close the
        // open seats and then wait for the workers alone.
        std::atomic<std::uint32_t> seats{0};
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::atomic<bool> stop{false};
        std::size_t count = 0;
        Body body = nullptr;
        void* context = nullptr;
        std::mutex failureLock;
        std::exception_ptr failure;
    };
    Step m_step;
    std::vector<std::thread> m_helpers;
    // Steps still to run here alone, and how many the next long wait sends here.
    std::uint32_t m_aloneLeft = 0;
    std::uint32_t m_alone = 0;
};
