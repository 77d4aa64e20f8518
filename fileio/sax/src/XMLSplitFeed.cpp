#include "XMLSplitFeed.h"

#include "fileio/sax/MXMLExpat.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>

namespace
{

// Pieces are cut at the first child element past this many bytes.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// A region whose content shows no place to cut within this many bytes is given up.
constexpr std::size_t kMaxUncut = std::size_t{16} << 20;
// A candidate start tag must close within this many bytes.
constexpr std::size_t kMaxTag = 4096;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that may stand in a name (ASCII letters, digits and the punctuation names allow, and
// every byte of a multi-byte UTF-8 character).
bool IsNameByte(char c)
{
    auto const u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.' || u == ':' || u >= 0x80;
}

char const* Find(char const* text, std::size_t size, std::size_t from, std::string const& what)
{
    if (from >= size)
        return nullptr;
    return static_cast<char const*>(::memmem(text + from, size - from, what.data(), what.size()));
}

} // namespace

XMLSplitFeed::XMLSplitFeed(MXMLExpat& owner, std::vector<std::string> names, unsigned workers)
    : m_owner(owner), m_names(std::move(names)), m_workers(workers)
{
    for (std::string const& name : m_names)
        m_longest = std::max(m_longest, name.size());
}

XMLSplitFeed::~XMLSplitFeed() = default;

bool XMLSplitFeed::Feed(char const* data, std::size_t size, bool final)
{
    if (m_in_region)
        return _Region(data, size, final);
    if (m_hold.empty())
        return _Scan(data, size, final);
    m_hold.append(data, size);
    std::string text;
    text.swap(m_hold);
    return _Scan(text.data(), text.size(), final);
}

std::size_t XMLSplitFeed::_FindCandidate(char const* text, std::size_t size, std::size_t from,
                                         bool& incomplete) const
{
    incomplete = false;
    std::size_t best = std::string::npos;
    for (std::string const& name : m_names)
    {
        for (std::size_t at = from; at < size && at < best;)
        {
            char const* const hit = Find(text, size, at, name);
            if (hit == nullptr)
                break;
            std::size_t const h = static_cast<std::size_t>(hit - text);
            at = h + 1;
            if (h >= best)
                break;
            std::size_t const after = h + name.size();
            if (after >= size)
            {
                incomplete = true;
                break;
            }
            if (!IsBlank(text[after]) && text[after] != '>' && text[after] != '/')
                continue;
            // "<name" or "<prefix:name".
            std::size_t open = h;
            if (open > 0 && text[open - 1] == ':')
            {
                --open;
                while (open > 0 && IsNameByte(text[open - 1]) && h - open < 256)
                    --open;
            }
            if (open == 0 || text[open - 1] != '<' || open < from + 1)
                continue;
            best = open - 1;
        }
    }
    return best;
}

bool XMLSplitFeed::_Scan(char const* text, std::size_t size, bool final)
{
    if (!m_checked_start && size > 0)
    {
        // UTF-16 and UTF-32 documents show a zero byte or a byte-order mark of theirs at the start.
        m_checked_start = true;
        std::size_t const n = size < 4 ? size : 4;
        auto const* const u = reinterpret_cast<unsigned char const*>(text);
        bool wide = std::memchr(text, 0, n) != nullptr;
        if (n >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE)))
            wide = true;
        if (wide)
            m_names.clear();
    }
    std::size_t pos = 0;
    std::size_t from = 0;
    for (;;)
    {
        if (m_names.empty() || m_workers == 0 || !m_owner._SplitAllowed())
            return m_owner._FeedParser(text + pos, size - pos, final);
        bool incomplete = false;
        std::size_t const open = _FindCandidate(text, size, from, incomplete);
        if (open == std::string::npos)
        {
            std::size_t keep = 0;
            if (!final)
            {
                // A candidate may begin in the last bytes: they wait for the next piece.
                std::size_t const window = m_longest + 258;
                std::size_t const tail_from = size - pos > window ? size - window : pos;
                for (std::size_t i = size; i > tail_from; --i)
                    if (text[i - 1] == '<')
                    {
                        keep = size - (i - 1);
                        break;
                    }
                if (incomplete && keep == 0)
                    keep = size - pos < window ? size - pos : window;
            }
            if (!m_owner._FeedParser(text + pos, size - pos - keep, final))
                return false;
            m_hold.assign(text + size - keep, keep);
            return true;
        }
        std::size_t const limit = size - open > kMaxTag ? open + kMaxTag : size;
        char const* const close = static_cast<char const*>(std::memchr(text + open, '>', limit - open));
        if (close == nullptr)
        {
            if (limit == size && !final)
            {
                if (!m_owner._FeedParser(text + pos, open - pos, false))
                    return false;
                m_hold.assign(text + open, size - open);
                return true;
            }
            from = open + 1;
            continue;
        }
        std::size_t const end = static_cast<std::size_t>(close - text) + 1;
        if (std::memchr(text + open + 1, '<', end - open - 1) != nullptr || text[end - 2] == '/')
        {
            from = open + 1;
            continue;
        }
        if (!m_owner._FeedParser(text + pos, end - pos, false))
            return false;
        pos = end;
        from = end;
        if (!m_owner._StartTagEndsFeed() || !m_owner._SplitAllowed())
            continue;
        std::size_t name_end = open + 1;
        while (name_end < end && IsNameByte(text[name_end]))
            ++name_end;
        m_in_region = true;
        m_end_tag = "</" + std::string(text + open + 1, name_end - open - 1);
        m_child.clear();
        m_body.clear();
        m_from = 0;
        m_end = std::string::npos;
        m_end_search = 0;
        m_failed = false;
        return _Region(text + end, size - end, final);
    }
}

void XMLSplitFeed::_FindEnd()
{
    std::size_t at = m_end_search;
    while (char const* const hit = Find(m_body.data(), m_body.size(), at, m_end_tag))
    {
        std::size_t const h = static_cast<std::size_t>(hit - m_body.data());
        std::size_t const after = h + m_end_tag.size();
        if (after >= m_body.size())
        {
            m_end_search = h;
            return;
        }
        if (IsBlank(m_body[after]) || m_body[after] == '>')
        {
            m_end = h;
            return;
        }
        at = h + 1;
    }
    m_end_search = m_body.size() > m_end_tag.size() ? m_body.size() - m_end_tag.size() : 0;
}

bool XMLSplitFeed::_FindChild()
{
    std::size_t const limit = m_end != std::string::npos ? m_end : m_body.size();
    void const* const hit = std::memchr(m_body.data() + m_from, '<', limit - m_from);
    if (hit == nullptr)
        return true;
    std::size_t const open = static_cast<std::size_t>(static_cast<char const*>(hit) - m_body.data());
    std::size_t name_end = open + 1;
    while (name_end < m_body.size() && IsNameByte(m_body[name_end]))
        ++name_end;
    if (name_end == m_body.size())
        return true;
    // A comment, processing instruction or CDATA section first: the region is not cut.
    if (name_end == open + 1)
        return false;
    m_child.assign(m_body, open, name_end - open);
    return true;
}

bool XMLSplitFeed::_Region(char const* data, std::size_t size, bool final)
{
    // What has been cut off goes once it is most of the body, so that each byte moves about once.
    if (m_from > kPiece && m_from > m_body.size() / 2)
    {
        m_body.erase(0, m_from);
        if (m_end != std::string::npos)
            m_end -= m_from;
        m_end_search = m_end_search > m_from ? m_end_search - m_from : 0;
        m_from = 0;
    }
    m_body.append(data, size);
    if (m_end == std::string::npos)
        _FindEnd();
    if (m_child.empty() && !_FindChild())
        return _Abandon(final);
    while (!m_child.empty())
    {
        std::size_t const limit = m_end != std::string::npos ? m_end : m_body.size();
        if (limit - m_from <= kPiece)
            break;
        std::size_t cut = std::string::npos;
        for (std::size_t at = m_from + kPiece; at < limit;)
        {
            char const* const hit = Find(m_body.data(), limit, at, m_child);
            if (hit == nullptr)
                break;
            std::size_t const h = static_cast<std::size_t>(hit - m_body.data());
            std::size_t const after = h + m_child.size();
            if (after < m_body.size() &&
                (IsBlank(m_body[after]) || m_body[after] == '>' || m_body[after] == '/'))
            {
                cut = h;
                break;
            }
            at = h + 1;
        }
        if (cut == std::string::npos)
        {
            if (m_end == std::string::npos && m_body.size() - m_from > kMaxUncut)
                return _Abandon(final);
            break;
        }
        _Submit(m_body.substr(m_from, cut - m_from));
        m_from = cut;
        // Pieces parsed meanwhile are handed over at once, the oldest first; at most `workers` wait.
        while (!m_pieces.empty() &&
               (m_pieces.size() > m_workers ||
                m_pieces.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            if (!_ApplyFront())
                return false;
        if (m_failed)
            return _Abandon(final);
    }
    if (m_end != std::string::npos)
    {
        if (m_end > m_from)
            _Submit(m_body.substr(m_from, m_end - m_from));
        return _Leave(m_end, final);
    }
    if (final)
        return _Abandon(true);
    return true;
}

void XMLSplitFeed::_Submit(std::string text)
{
    auto const shared = std::make_shared<std::string>(std::move(text));
    try
    {
        m_pieces.push_back(
            std::async(std::launch::async, [shared] { return ParseXMLChunk(std::move(*shared)); }));
    }
    catch (std::system_error const&)
    {
        // No thread to be had: the piece is parsed here.
        std::promise<XMLChunkEvents> parsed;
        parsed.set_value(ParseXMLChunk(std::move(*shared)));
        m_pieces.push_back(parsed.get_future());
    }
}

bool XMLSplitFeed::_ApplyFront()
{
    XMLChunkEvents piece = m_pieces.front().get();
    m_pieces.pop_front();
    if (!m_failed && piece.ok)
    {
        m_owner._Replay(piece);
        return true;
    }
    m_failed = true;
    return m_owner._FeedParser(piece.text.data(), piece.text.size(), false);
}

bool XMLSplitFeed::_Drain()
{
    while (!m_pieces.empty())
        if (!_ApplyFront())
            return false;
    return true;
}

bool XMLSplitFeed::_Abandon(bool final)
{
    if (!_Drain())
        return false;
    m_in_region = false;
    m_failed = false;
    std::string rest = m_body.substr(m_from);
    std::string().swap(m_body);
    return _Scan(rest.data(), rest.size(), final);
}

bool XMLSplitFeed::_Leave(std::size_t end, bool final)
{
    if (!_Drain())
        return false;
    m_in_region = false;
    m_failed = false;
    std::string rest = m_body.substr(end);
    std::string().swap(m_body);
    return _Scan(rest.data(), rest.size(), final);
}
