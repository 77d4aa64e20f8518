#pragma once

#include <atomic>

/// Orders what a thread did before it handed work to another thread through Qt (a posted event, a queued
/// call) before what the receiving thread does with that work. Qt's queues already give that order, under
/// locks of their own; this gives it again through an atomic of ours, which ThreadSanitizer sees where it
/// cannot look inside Qt's libraries (they are not built with it).
class HandOver
{
public:
    /// On the sending thread, after the work is made and before it is posted.
    void Send() noexcept { _handed.fetch_add(1, std::memory_order_release); }
    /// On the receiving thread, before it touches the work.
    void Receive() const noexcept { static_cast<void>(_handed.load(std::memory_order_acquire)); }

private:
    std::atomic<unsigned> _handed{0};
};
