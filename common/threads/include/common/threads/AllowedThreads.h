#pragma once

#include <climits>
#include <cstddef>

namespace TrevSDK::Common::Threads
{

/// The cores this process may run on: all of the machine's unless an affinity mask narrows them. At least 1.
std::size_t UsableCores();

/// The threads a piece of work may use: 1 while the process-wide thread settings allow one thread, else the
/// usable cores, at most the settings' maximum, at most `cap`, and at most one per `perThread` of the work's
/// `items`. At least 1.
unsigned AllowedThreads(std::size_t items, std::size_t perThread, unsigned cap = UINT_MAX);

} // namespace TrevSDK::Common::Threads
