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
// The first piece of a region is cut past this many bytes, and each next one past a quarter more than
// the one before, up to kPiece: the reader's replay begins as soon as the first, small piece is parsed,
// and the larger ones are parsed while it replays those before them.
constexpr std::size_t kFirstPiece = kPiece / 8;
// A region whose content shows no place to cut within this many bytes is given up.
constexpr std::size_t kMaxUncut = std::size_t{16} << 20;
// A candidate start tag must close within this many bytes.
constexpr std::size_t kMaxTag = 4096;
// A region takes the bytes it is handed this many at a time.
constexpr std::size_t kBlock = 65536;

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

// The end of the name that begins at `from`: the first byte before `limit` that cannot stand in a name.
std::size_t NameEnd(char const* text, std::size_t from, std::size_t limit)
{
    while (from < limit && IsNameByte(text[from]))
        ++from;
    return from;
}

// The first end tag `tag` ("</" and a name) at or after `at` among the first `size` bytes of `text` that a
// blank or ">" follows: its position, or npos. When an occurrence is met whose next byte lies past `size`,
// the search ends there with npos and `pending` holds its position (npos otherwise).
std::size_t FindEndTag(char const* text, std::size_t size, std::size_t at, std::string const& tag,
                       std::size_t& pending)
{
    pending = std::string::npos;
    while (char const* const hit = Find(text, size, at, tag))
    {
        std::size_t const h = static_cast<std::size_t>(hit - text);
        std::size_t const after = h + tag.size();
        if (after >= size)
        {
            pending = h;
            return std::string::npos;
        }
        if (IsBlank(text[after]) || text[after] == '>')
            return h;
        at = h + 1;
    }
    return std::string::npos;
}

} // namespace

XMLSplitFeed::XMLSplitFeed(MXMLExpat& owner, std::vector<std::string> names, unsigned workers,
                           std::shared_ptr<IXMLLeafConverter const> converter)
    : m_owner(owner), m_names(std::move(names)), m_converter(std::move(converter)), m_workers(workers)
{
    for (std::string const& name : m_names)
        m_longest = std::max(m_longest, name.size());
}

XMLSplitFeed::~XMLSplitFeed() = default;

bool XMLSplitFeed::Feed(char const* data, std::size_t size, bool final)
{
    m_next.clear();
    std::string text;
    if (!m_in_region && !m_hold.empty())
    {
        m_hold.append(data, size);
        text.swap(m_hold);
        data = text.data();
        size = text.size();
    }
    // Regions begin and end within the bytes at hand any number of times: each step goes on with the rest.
    for (;;)
    {
        Step const step = m_in_region ? _Region(data, size, final) : _Scan(data, size, final);
        if (step == Step::Next)
        {
            data += m_entered;
            size -= m_entered;
        }
        else if (step == Step::Rest)
        {
            m_next.clear();
            text = std::move(m_rest);
            m_rest.clear();
            data = text.data();
            size = text.size();
        }
        else
            return step == Step::Done;
    }
}

std::size_t XMLSplitFeed::_FindCandidate(char const* text, std::size_t size, std::size_t from,
                                         bool& incomplete)
{
    incomplete = false;
    std::size_t best = std::string::npos;
    m_next.resize(m_names.size());
    for (std::size_t k = 0; k < m_names.size(); ++k)
    {
        std::string const& name = m_names[k];
        for (std::size_t at = from; at < size && at < best;)
        {
            // Each name's next place is searched once: a region's end brings the scan back here, and a
            // name that does not occur must not be looked for to the end of the bytes each time.
            Next& next = m_next[k];
            if (!next.valid || next.from > text + at || (next.hit != nullptr && next.hit < text + at))
                next = {true, text + at, Find(text, size, at, name)};
            char const* const hit = next.hit;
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

XMLSplitFeed::Step XMLSplitFeed::_Scan(char const* text, std::size_t size, bool final)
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
            return m_owner._FeedParser(text + pos, size - pos, final) ? Step::Done : Step::Error;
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
                return Step::Error;
            m_hold.assign(text + size - keep, keep);
            return Step::Done;
        }
        std::size_t const limit = size - open > kMaxTag ? open + kMaxTag : size;
        char const* const close = static_cast<char const*>(std::memchr(text + open, '>', limit - open));
        if (close == nullptr)
        {
            if (limit == size && !final)
            {
                if (!m_owner._FeedParser(text + pos, open - pos, false))
                    return Step::Error;
                m_hold.assign(text + open, size - open);
                return Step::Done;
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
            return Step::Error;
        pos = end;
        from = end;
        if (!m_owner._StartTagEndsFeed() || !m_owner._SplitAllowed())
            continue;
        std::size_t const name_end = NameEnd(text, open + 1, end);
        m_in_region = true;
        m_end_tag = "</" + std::string(text + open + 1, name_end - open - 1);
        m_child.clear();
        m_body.clear();
        m_from = 0;
        m_end = std::string::npos;
        m_end_search = 0;
        m_failed = false;
        m_submitted = false;
        m_piece = kFirstPiece;
        m_entered = end;
        return Step::Next;
    }
}

void XMLSplitFeed::_FindEnd()
{
    std::size_t pending = std::string::npos;
    m_end = FindEndTag(m_body.data(), m_body.size(), m_end_search, m_end_tag, pending);
    if (m_end != std::string::npos)
        return;
    if (pending != std::string::npos)
        m_end_search = pending;
    else
        m_end_search = m_body.size() > m_end_tag.size() ? m_body.size() - m_end_tag.size() : 0;
}

bool XMLSplitFeed::_FindChild()
{
    std::size_t const limit = m_end != std::string::npos ? m_end : m_body.size();
    void const* const hit = std::memchr(m_body.data() + m_from, '<', limit - m_from);
    if (hit == nullptr)
        return true;
    std::size_t const open = static_cast<std::size_t>(static_cast<char const*>(hit) - m_body.data());
    std::size_t const name_end = NameEnd(m_body.data(), open + 1, m_body.size());
    if (name_end == m_body.size())
        return true;
    // A comment, processing instruction or CDATA section first: the region is not cut.
    if (name_end == open + 1)
        return false;
    m_child.assign(m_body, open, name_end - open);
    m_child_at = open;
    return true;
}

bool XMLSplitFeed::_NextChild()
{
    std::size_t const limit = m_end != std::string::npos ? m_end : m_body.size();
    char const* const data = m_body.data();
    void const* const close = std::memchr(data + m_child_at, '>', limit - m_child_at);
    if (close == nullptr)
        return false;
    std::size_t after = static_cast<std::size_t>(static_cast<char const*>(close) - data) + 1;
    if (data[after - 2] != '/')
    {
        // The element's end tag; a wrong guess only makes pieces that do not parse whole.
        std::string const end_tag = "</" + m_child.substr(1);
        std::size_t pending = std::string::npos;
        std::size_t const end_at = FindEndTag(data, limit, after, end_tag, pending);
        if (end_at == std::string::npos)
            return false;
        std::size_t const end = end_at + end_tag.size();
        void const* const end_close = std::memchr(data + end, '>', limit - end);
        if (end_close == nullptr)
            return false;
        after = static_cast<std::size_t>(static_cast<char const*>(end_close) - data) + 1;
    }
    void const* const hit = std::memchr(data + after, '<', limit - after);
    if (hit == nullptr)
        return false;
    std::size_t const open = static_cast<std::size_t>(static_cast<char const*>(hit) - data);
    if (open - m_from >= kPiece)
        return false;
    std::size_t const name_end = NameEnd(data, open + 1, limit);
    // The region's end, a comment, a processing instruction or a name cut off by the bytes at hand.
    if (name_end == limit || name_end == open + 1)
        return false;
    m_child.assign(m_body, open, name_end - open);
    m_child_at = open;
    return true;
}

XMLSplitFeed::Step XMLSplitFeed::_Region(char const* data, std::size_t size, bool final)
{
    // What has been cut off goes once it is most of the body, so that each byte moves about once.
    if (m_from > kPiece && m_from > m_body.size() / 2)
    {
        m_body.erase(0, m_from);
        m_end_search = m_end_search > m_from ? m_end_search - m_from : 0;
        m_from = 0;
    }
    if (m_body.empty())
    {
        // A list that ends within its first piece's worth of these bytes is not worth a thread: the
        // reader's parser reads it, and nothing is copied.
        std::size_t const span = std::min(size, kPiece + m_end_tag.size() + 1);
        std::size_t pending = std::string::npos;
        std::size_t const h = FindEndTag(data, span, 0, m_end_tag, pending);
        if (h != std::string::npos)
        {
            if (!m_owner._FeedParser(data, h, false))
                return Step::Error;
            m_in_region = false;
            m_entered = h;
            return Step::Next;
        }
    }
    m_data = data;
    m_size = size;
    m_taken = 0;
    m_data_at = static_cast<std::ptrdiff_t>(m_body.size());
    // The bytes are taken a block at a time, so that a region ending early copies little of what follows.
    do
    {
        std::size_t const n = std::min(kBlock, size - m_taken);
        m_body.append(data + m_taken, n);
        m_taken += n;
        Step const step = _Cut();
        if (step != Step::Done)
            return step;
    } while (m_taken < size);
    if (final)
        return _Abandon();
    return Step::Done;
}

XMLSplitFeed::Step XMLSplitFeed::_Cut()
{
    if (m_end == std::string::npos)
        _FindEnd();
    if (m_child.empty() && !_FindChild())
        return _Abandon();
    while (!m_child.empty())
    {
        std::size_t const limit = m_end != std::string::npos ? m_end : m_body.size();
        if (limit - m_from <= m_piece)
            break;
        std::size_t cut = std::string::npos;
        for (std::size_t at = m_from + m_piece; at < limit;)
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
        // A leading element that does not recur (a setting before the list) names no cut: the cuts
        // go before its next sibling instead, while the first piece is still whole.
        if (cut == std::string::npos && !m_submitted && _NextChild())
            continue;
        if (cut == std::string::npos)
        {
            if (m_end == std::string::npos && m_body.size() - m_from > kMaxUncut)
                return _Abandon();
            break;
        }
        _Submit(m_from, cut);
        m_piece = std::min(m_piece + m_piece / 4, kPiece);
        // The oldest piece is handed over when it is parsed, or waited for when `workers` others are
        // in flight; one piece a cut, so that the workers get new pieces while the reader replays.
        if (m_pieces.size() > m_workers ||
            m_pieces.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            if (!_ApplyFront())
                return Step::Error;
        if (m_failed)
            return _Abandon();
    }
    if (m_end == std::string::npos)
        return Step::Done;
    // A short list is not worth a thread: the reader's parser reads it.
    if (!m_submitted)
    {
        if (!m_owner._FeedParser(m_body.data() + m_from, m_end - m_from, false))
            return Step::Error;
        m_from = m_end;
    }
    else if (m_end > m_from)
        _Submit(m_from, m_end);
    return _Leave(m_end);
}

void XMLSplitFeed::_Submit(std::size_t begin, std::size_t end)
{
    m_submitted = true;
    // The storage of a piece replayed before, whose memory is mapped already.
    auto spare = std::make_shared<XMLChunkEvents>();
    if (!m_spare.empty())
    {
        *spare = std::move(m_spare.back());
        m_spare.pop_back();
    }
    if (begin == 0 && end < m_body.size() && m_end == std::string::npos)
    {
        // The piece is the body's front: the body itself becomes the piece, and what follows the cut
        // (little) moves to the spare text, which becomes the body. Positions in it move back by `end`.
        std::string& rest = spare->text;
        rest.reserve(std::max(m_body.size() - end, m_piece + m_piece / 4) + kBlock);
        rest.assign(m_body, end, std::string::npos);
        m_body.resize(end);
        m_body.swap(rest);
        m_from = 0;
        m_end_search = m_end_search > end ? m_end_search - end : 0;
        m_child_at = m_child_at > end ? m_child_at - end : 0;
        m_data_at -= static_cast<std::ptrdiff_t>(end);
    }
    else
    {
        spare->text.assign(m_body, begin, end - begin);
        m_from = end;
    }
    try
    {
        m_pieces.push_back(std::async(std::launch::async, [spare, converter = m_converter] {
            std::string text = std::move(spare->text);
            return ParseXMLChunk(std::move(text), converter.get(), std::move(*spare));
        }));
    }
    catch (std::system_error const&)
    {
        // No thread to be had: the piece is parsed here.
        std::promise<XMLChunkEvents> parsed;
        std::string text = std::move(spare->text);
        parsed.set_value(ParseXMLChunk(std::move(text), m_converter.get(), std::move(*spare)));
        m_pieces.push_back(parsed.get_future());
    }
}

bool XMLSplitFeed::_ApplyFront()
{
    XMLChunkEvents piece = m_pieces.front().get();
    m_pieces.pop_front();
    bool applied = true;
    if (!m_failed && piece.ok)
        m_owner._Replay(piece);
    else
    {
        m_failed = true;
        applied = m_owner._FeedParser(piece.text.data(), piece.text.size(), false);
    }
    // As many as can be in flight at once are kept for the next pieces.
    if (m_spare.size() <= m_workers)
        m_spare.push_back(std::move(piece));
    return applied;
}

bool XMLSplitFeed::_Drain()
{
    while (!m_pieces.empty())
        if (!_ApplyFront())
            return false;
    return true;
}

XMLSplitFeed::Step XMLSplitFeed::_Abandon()
{
    return _Leave(m_from);
}

XMLSplitFeed::Step XMLSplitFeed::_Leave(std::size_t end)
{
    if (!_Drain())
        return Step::Error;
    m_in_region = false;
    m_failed = false;
    Step step = Step::Next;
    if (static_cast<std::ptrdiff_t>(end) >= m_data_at)
        // What follows lies in the bytes at hand.
        m_entered = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(end) - m_data_at);
    else
    {
        // It begins in bytes of an earlier call: they go before the rest of this call's bytes.
        m_rest = m_body.substr(end);
        m_rest.append(m_data + m_taken, m_size - m_taken);
        step = Step::Rest;
    }
    // The storage stays for the next region unless a long list made it large.
    if (m_body.capacity() > 4 * kPiece)
        std::string().swap(m_body);
    else
        m_body.clear();
    m_from = 0;
    m_end = std::string::npos;
    return step;
}
