#pragma once

#include <functional>

/// Runs `work` on the thread of the application's event loop, where parts are changed and their changes
/// handled: at once when called there or when there is no Qt application, else queued to that thread's
/// event loop. Work still queued when the application goes is dropped with it, unrun.
void RunOnApplicationThread(std::function<void()> work);
