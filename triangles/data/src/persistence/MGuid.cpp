/*
 * Draws, parses and prints 16-byte identifiers, and adds a serial number to the global and split
 * kinds. Text comes in through _Parse and goes out through uuid_to_string, whose braced, dashed
 * form parses back to the same bytes. Random draws share one generator behind MGuid::GetMutex,
 * while the serials come from two process-wide atomic counters.
 */
#include "triangles/data/persistence/MGuid.h"

#include <boost/uuid/random_generator.hpp>

#include <atomic>
#include <stdexcept>

namespace MStlRevisionSystem
{

namespace
{

// Global and split ids are numbered separately. Both counters are raised before use, so the first
// id of either kind gets serial 1.
std::atomic<std::int64_t> g_globalSerial{0};
std::atomic<std::int64_t> g_splitSerial{0};

boost::uuids::uuid _DrawRandom()
{
    // A draw changes the generator's state, so concurrent callers must take turns. The mutex is
    // recursive, so a thread that already holds it can draw without deadlock.
    boost::recursive_mutex::scoped_lock lock(MGuid::GetMutex());
    // Seeded once from the system's entropy source on first use.
    static boost::uuids::random_generator_mt19937 generator;
    return generator();
}

[[noreturn]] void _Invalid()
{
    throw std::runtime_error("invalid uuid string");
}

int _HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    _Invalid();
}

// The grammar of boost's string generator (braces and dashes optional, either case), except that
// characters after a complete GUID are ignored, as older files may carry them.
boost::uuids::uuid _Parse(std::string const& text)
{
    // The position moves only through next(), which throws at the end of the text, so empty or
    // cut-off input fails before an out-of-range read.
    std::size_t pos = 0;
    auto next = [&]() -> char {
        if (pos == text.size())
            _Invalid();
        return text[pos++];
    };
    char c = next();
    bool const braced = c == '{';
    if (braced)
        c = next();
    bool dashes = false;
    boost::uuids::uuid uuid;
    for (std::size_t i = 0; i < 16; ++i)
    {
        if (i != 0)
            c = next();
        if (i == 4)
        {
            // The character after the first four bytes settles the style. A dash here makes the
            // dashes before bytes 6, 8 and 10 mandatory; without it a later dash fails as a
            // non-hex digit.
            dashes = c == '-';
            if (dashes)
                c = next();
        }
        else if ((i == 6 || i == 8 || i == 10) && dashes)
        {
            if (c != '-')
                _Invalid();
            c = next();
        }
        int const high = _HexValue(c);
        int const low = _HexValue(next());
        // The first digit is the high half: "7f" gives (7 << 4) | 15 = 127.
        uuid.data[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    if (braced && next() != '}')
        _Invalid();
    return uuid;
}

} // namespace

std::string uuid_to_string(boost::uuids::uuid const& uuid, bool upperCase)
{
    char const* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // 32 digits, 4 dashes and 2 braces make 38 characters.
    text.reserve(38);
    text.push_back('{');
    for (std::size_t i = 0; i < 16; ++i)
    {
        unsigned char const byte = uuid.data[i];
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text.push_back('-');
    }
    text.push_back('}');
    return text;
}

MGuid::MGuid() : m_uuid()
{
    for (auto& byte : m_uuid.data)
        byte = 0;
}

MGuid::MGuid(std::string const& text) : m_uuid(_Parse(text)) {}

boost::recursive_mutex& MGuid::GetMutex()
{
    static boost::recursive_mutex mutex;
    return mutex;
}

void MGuid::MakeUnique()
{
    m_uuid = _DrawRandom();
}

void MGuid::SetString(std::string const& text)
{
    m_uuid = _Parse(text);
}

std::string MGuid::GetString(bool upperCase) const
{
    return uuid_to_string(m_uuid, upperCase);
}

void MRevGuid::MakeUnique()
{
    MGuid::MakeUnique();
}

MGlobalGuid::MGlobalGuid()
{
    MGlobalGuid::MakeUnique();
}

void MGlobalGuid::MakeUnique()
{
    MGuid::MakeUnique();
    // MGuid::SetString changes the bytes alone; the serial moves on here, when a new id is drawn.
    m_serial = ++g_globalSerial;
}

MSplitGuid::MSplitGuid(unsigned short quantity) : m_quantity(quantity)
{
    MSplitGuid::MakeUnique();
}

void MSplitGuid::MakeUnique()
{
    MGuid::MakeUnique();
    m_serial = ++g_splitSerial;
}

} // namespace MStlRevisionSystem
