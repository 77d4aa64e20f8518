#pragma once

#include <functional>

class QThread;

/// Runs `work` on `thread`'s event loop, ordered after what the calling thread did before the call, also as
/// ThreadSanitizer sees it (HandOver.h): unlike a queued call, nothing of the work is made after the
/// hand-over. Work still queued when the thread's loop ends is not run.
void PostToThread(QThread& thread, std::function<void()> work);
