/*
 * Keeps an owned list of heap-allocated milestones, together with the process-wide user, computer
 * and application names stamped on new ones. Copying a history clones its milestones, and clearing
 * or destroying it deletes them, so pointers into the list end with it. MergeDoubleMilestones
 * relies on Milestone::operator< to decide what counts as a duplicate. One mutex guards the shared
 * names; the milestone list has no lock here, so callers must not change it from several threads
 * at once.
 */
#include "triangles/data/persistence/MHistory.h"

#include "common/string/StringConversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <tuple>

namespace
{

struct Defaults
{
    std::mutex mutex;
    std::string user = "?";
    std::string computer = "?";
    std::string application = "?";
};

Defaults& _Defaults()
{
    // Built on first use, so setters and milestones that run during static initialisation find it
    // ready.
    static Defaults defaults;
    return defaults;
}

std::int64_t _Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Byte-wise comparison as unsigned characters, a proper prefix being smaller.
int _Compare(std::string const& a, std::string const& b)
{
    std::size_t const n = std::min(a.size(), b.size());
    int const c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0)
        return c;
    // The common part is equal here, so length decides: "ab" against "abc" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

MHistory::Milestone::Milestone()
{
    Defaults& defaults = _Defaults();
    {
        // The three names are read under one lock, so no setter can run between them. The block
        // ends before the GUID draw, which takes a lock of its own.
        std::lock_guard<std::mutex> lock(defaults.mutex);
        m_user = defaults.user;
        m_computer = defaults.computer;
        m_application = defaults.application;
    }
    _SetCurrentTime();
    _SetUniqueGuid();
}

void MHistory::Milestone::_SetCurrentTime()
{
    m_timestamp = _Now();
}

void MHistory::Milestone::_SetUniqueGuid()
{
    m_guid.MakeUnique();
}

std::string MHistory::Milestone::GetTimeString() const
{
    std::time_t const time = static_cast<std::time_t>(m_timestamp);
    std::tm local{};
    // localtime_r fills the caller's struct and so shares no state between threads. A time it
    // cannot convert gives an empty string.
    if (localtime_r(&time, &local) == nullptr)
        return {};
    // asctime's fixed form, without its shared static buffer.
    char buffer[64];
    static char const* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The text ends in a newline and the day is padded to width 3. Timestamp 0 in a UTC zone gives
    // "Thu Jan  1 00:00:00 1970" and the newline.
    std::snprintf(buffer, sizeof buffer, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  1900 + local.tm_year);
    return StringConversion::ConvertMultiByteStringToTrevString(buffer);
}

// Orders newest first, so a milestone at time 200 sorts before one at 100; ties fall back to
// descending key, then descending comment. Header, user, computer, application, GUID and
// sub-events take no part, so milestones that differ just in those are equivalent. This must stay
// a strict weak ordering, because a std::set uses it.
bool MHistory::Milestone::operator<(Milestone const& other) const
{
    if (m_timestamp != other.m_timestamp)
        return m_timestamp > other.m_timestamp;
    int const key = _Compare(m_key, other.m_key);
    if (key != 0)
        return key > 0;
    return _Compare(m_comment, other.m_comment) > 0;
}

// The event depth is not copied, so an event open on the source does not count as open on the
// copy.
MHistory::MHistory(MHistory const& other) : ISAXReference()
{
    _CopyFrom(other);
}

MHistory& MHistory::operator=(MHistory const& other)
{
    // Without this test, self-assignment would delete the milestones before they could be copied.
    if (this != &other)
    {
        ClearHistory();
        _CopyFrom(other);
    }
    return *this;
}

MHistory::~MHistory()
{
    ClearHistory();
}

void MHistory::_CopyFrom(MHistory const& other)
{
    // Reserving up front means the push_back below does not reallocate, so it cannot throw and
    // lose a milestone that was just allocated.
    m_milestones.reserve(m_milestones.size() + other.m_milestones.size());
    for (Milestone const* milestone : other.m_milestones)
        m_milestones.push_back(new Milestone(*milestone));
}

void MHistory::ClearHistory()
{
    for (Milestone* milestone : m_milestones)
        delete milestone;
    m_milestones.clear();
}

MHistory::Milestone* MHistory::_AddMilestone()
{
    m_milestones.push_back(new Milestone());
    return m_milestones.back();
}

MHistory::Milestone* MHistory::_AddMilestoneEx(std::string const& key, std::string const& header,
                                               std::string const& comment, std::int64_t timestamp,
                                               std::string const& user, std::string const& computer,
                                               std::string const& application,
                                               MStlRevisionSystem::MGuid const& guid)
{
    // The default constructor has already stamped names, time and GUID. Each is overwritten below
    // even by an empty value, so an empty user stays empty and does not turn into the default
    // name.
    Milestone* milestone = _AddMilestone();
    milestone->m_key = key;
    milestone->m_header = header;
    milestone->m_comment = comment;
    milestone->m_timestamp = timestamp;
    milestone->m_user = user;
    milestone->m_computer = computer;
    milestone->m_application = application;
    milestone->m_guid = guid;
    return milestone;
}

void MHistory::MergeDoubleMilestones()
{
    // Compares the milestones and not their addresses; otherwise no two entries would ever match.
    auto less = [](Milestone const* a, Milestone const* b) { return *a < *b; };
    std::set<Milestone const*, decltype(less)> seen(less);
    std::vector<Milestone*> kept;
    kept.reserve(m_milestones.size());
    for (Milestone* milestone : m_milestones)
    {
        // The first of several equivalent milestones stays and later ones are deleted with their
        // sub-events. A rejected pointer is not in the set, so the set holds no pointer to a
        // deleted object. The survivors keep their order.
        if (seen.insert(milestone).second)
            kept.push_back(milestone);
        else
            delete milestone;
    }
    m_milestones.swap(kept);
}

void MHistory::SetUser(std::string const& user)
{
    // A change affects milestones created afterwards; existing ones hold their own copy.
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    _Defaults().user = user;
}

void MHistory::SetComputerNameTrevalis(std::string const& computer)
{
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    _Defaults().computer = computer;
}

void MHistory::SetApplication(std::string const& application)
{
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    _Defaults().application = application;
}

std::string MHistory::GetUser()
{
    // The string is copied for the caller while the lock is still held.
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    return _Defaults().user;
}

std::string MHistory::GetComputerName()
{
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    return _Defaults().computer;
}

std::string MHistory::GetApplication()
{
    std::lock_guard<std::mutex> lock(_Defaults().mutex);
    return _Defaults().application;
}
