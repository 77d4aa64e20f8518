/*
 * Keeps the shared mutex as a function-local static, so it exists whenever it is first asked for.
 */
#include "common/threads/BaseLocking.h"

namespace StdBase
{

boost::recursive_mutex& _BaseLocking::GetMutex()
{
    static boost::recursive_mutex g_mutex;
    return g_mutex;
}

} // namespace StdBase
