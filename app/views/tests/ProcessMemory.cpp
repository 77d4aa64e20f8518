/*
 * Reads /proc to tell how much memory a process holds and to find a child of this process by its
 * name, looking afresh on each call and keeping nothing between calls.
 */
#include "ProcessMemory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace ViewsTest
{

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The six characters of "VmRSS:" are cut off, then stol skips the padding and stops at the
    // unit: "VmRSS:   5120 kB" gives 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

pid_t BuildProcessor()
{
    for (auto const& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::string const name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // "pid (comm) state ppid ...": the name may hold spaces, so read from its closing parenthesis.
        auto const open = text.find('(');
        auto const close = text.rfind(')');
        // A process may end between the listing and this read; its text is then empty, has no
        // parentheses and is passed over.
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && text.substr(open + 1, close - open - 1) == "Fabrivo")
            return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

} // namespace ViewsTest
