// Included first into every C++ source of a GCC build with sanitizers (see TrevTargets.cmake).
//
// With sanitizers, GCC 12 warns -Wmaybe-uninitialized about std::function's own members where <regex>
// copies its automaton states, although those headers are system headers. The warning takes the
// diagnostic state of the location it points at, so reading <functional> once here with the warning
// off silences it for that header alone; every warning of our own code stays as it was.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <functional>
#pragma GCC diagnostic pop
