#pragma once
// What the scenarios read of the processes they run: the resident memory of a process and the build
// processor started by this one.

#include <sys/types.h>

namespace ViewsTest
{

/// The resident memory of process `pid` in KiB (VmRSS of /proc/<pid>/status); 0 when it cannot be read.
long ResidentKiB(pid_t pid);

/// The build processor this process started; -1 when none runs.
pid_t BuildProcessor();

} // namespace ViewsTest
