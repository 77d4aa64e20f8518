/*
 * Drives expat over a file or a string and turns its callbacks into _HandleTag and _HandleEndTag
 * calls. A started element stays pending until its first child starts or it ends, and is offered
 * only then. Input goes straight to expat or, when elements are to be parsed in parallel, through
 * m_split; _Replay turns the pieces recorded that way back into the same callbacks. An exception
 * raised in a callback is parked in m_pending_exception and rethrown after expat returns, because
 * it must not unwind through C frames. _CreateParser resets the state for a parse and _Close
 * releases it.
 */
#include "fileio/sax/MXMLExpat.h"

#include "XMLChunkParse.h"
#include "XMLSplitFeed.h"
#include "common/threads/AllowedThreads.h"
#include "fileio/sax/MSAXError.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace
{
constexpr std::size_t kReadPiece = 65536;
// Element content is parsed on at most this many threads beside the reader's. With the leaves of a list
// made into values there, the reader's thread keeps up with more than four of them.
constexpr unsigned kMaxSplitWorkers = 8;

// One allowed thread is kept for the reader: 4 allowed threads give 3 workers, 16 give 8, and 1
// gives 0, which makes _CreateParser leave splitting off.
unsigned SplitWorkers()
{
    unsigned const threads =
        TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1);
    return threads <= 1 ? 0 : std::min(threads - 1, kMaxSplitWorkers);
}

// Ignores ASCII letter case, since setting bit 0x20 maps 'U' (0x55) and 'u' (0x75) to the same
// value. The last test holds only if both texts end together, so a mere prefix does not match.
bool SameText(char const* a, char const* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return *a == *b;
}
} // namespace

std::string const MXMLExpat::m_empty;

MXMLExpat::MXMLExpat() = default;

MXMLExpat::~MXMLExpat()
{
    _Close();
}

// Can be called repeatedly, as each member goes back to its empty value. The feed goes first
// because it was built on this object, whose parser is freed below.
void MXMLExpat::_Close()
{
    m_split.reset();
    if (m_file > 0)
        ::close(m_file);
    m_file = 0;
    if (m_parser != nullptr)
        XML_ParserFree(m_parser);
    m_parser = nullptr;
}

// XML_FALSE makes the stop final rather than resumable. The XML_Parse call under way then returns
// an error, which _FeedParser tells from bad markup by the parked exception.
void MXMLExpat::_StopParser()
{
    if (m_parser != nullptr)
        XML_StopParser(m_parser, XML_FALSE);
}

void MXMLExpat::_CreateParser(StartCallback start, EndCallback end, CharCallback chars)
{
    if (m_parser != nullptr)
        XML_ParserFree(m_parser);
    m_parser = XML_ParserCreate(nullptr);
    if (m_parser == nullptr)
        throw TrevSDK::FileIO::MSAXError::MParse();
    XML_SetUserData(m_parser, this);
    m_start = start;
    m_end = end;
    m_chars = chars;
    m_split.reset();
    m_fed = 0;
    m_split_start_end = -1;
    m_split_last_start = false;
    m_split_doctype = false;
    m_split_utf8 = true;
    // _SplitStart and _SplitEnd call m_start and m_end without a null test, so both must be given
    // here. Text may go unwanted; then no text handler is installed and _SplitChars is not
    // reached.
    if (!m_split_names.empty() && m_split_workers > 0 && start != nullptr && end != nullptr)
    {
        XML_SetElementHandler(m_parser, &MXMLExpat::_SplitStart, &MXMLExpat::_SplitEnd);
        XML_SetCharacterDataHandler(m_parser, chars != nullptr ? &MXMLExpat::_SplitChars : nullptr);
        XML_SetXmlDeclHandler(m_parser, &MXMLExpat::_SplitXmlDecl);
        XML_SetStartDoctypeDeclHandler(m_parser, &MXMLExpat::_SplitDoctype);
        m_split = std::make_unique<XMLSplitFeed>(*this, m_split_names, m_split_workers, m_split_converter);
    }
    else
    {
        XML_SetElementHandler(m_parser, start, end);
        XML_SetCharacterDataHandler(m_parser, chars);
    }
    // Has to come after the split setup, because it replaces _SplitDoctype. _RefuseDoctype
    // therefore sets m_split_doctype as well.
    if (m_refuse_doctype)
        XML_SetStartDoctypeDeclHandler(m_parser, &MXMLExpat::_RefuseDoctype);
    m_skip_depth = 0;
    m_pending = false;
    m_open_elements.Clear();
    m_pending_exception = nullptr;
}

// Call it before a parse: _CreateParser reads these members to decide on splitting. An empty list
// of names turns splitting off.
void MXMLExpat::SetParallelElements(std::vector<std::string> names,
                                    std::shared_ptr<IXMLLeafConverter const> converter)
{
    m_split_names = std::move(names);
    m_split_converter = std::move(converter);
    m_split_workers = m_split_names.empty() ? 0 : SplitWorkers();
}

bool MXMLExpat::_Feed(char const* data, std::size_t size, bool final)
{
    if (m_split)
        return m_split->Feed(data, size, final);
    return _FeedParser(data, size, final);
}

// Needs a parked exception, which the callers test for. The member is emptied first, so that the
// same exception is not thrown again by a later check.
void MXMLExpat::_RethrowPending()
{
    std::exception_ptr const pending = m_pending_exception;
    m_pending_exception = nullptr;
    try
    {
        std::rethrow_exception(pending);
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing& stop)
    {
        // The exception is caught by reference and passed on with a bare throw, so the tag set
        // here travels with it. It names the innermost element open at the stop.
        stop.m_tag = m_open_elements.empty() ? std::string() : m_open_elements.back();
        throw;
    }
}

// Feeds one recorded event to the callbacks as expat would. No XML_Parse call surrounds a replay,
// so a parked exception has to be looked for after each callback, or later events would still be
// delivered.
void MXMLExpat::_ReplayEvent(XMLChunkEvents const& piece, std::size_t index)
{
    auto* const self = static_cast<void*>(this);
    char const* const strings = piece.strings.data();
    XMLChunkEvents::Event const& event = piece.events[index];
    switch (event.kind)
    {
    case XMLChunkEvents::Kind::Start: {
        char const* const name = piece.StartTag(event, m_replay_attributes);
        m_start(self, name, m_replay_attributes.data());
        break;
    }
    case XMLChunkEvents::Kind::End:
        m_end(self, strings + event.offset);
        break;
    case XMLChunkEvents::Kind::Chars:
        if (m_chars != nullptr)
            m_chars(self, strings + event.offset, static_cast<int>(event.count));
        break;
    case XMLChunkEvents::Kind::Leaf: {
        // The start, text and end events it stands for, each as the parser would have reported it.
        char const* const name = strings + event.offset;
        // A lone null pointer is expat's form of an empty attribute list.
        m_replay_attributes.assign(1, nullptr);
        m_start(self, name, m_replay_attributes.data());
        if (m_pending_exception)
            _RethrowPending();
        if (m_chars != nullptr)
        {
            // Name and text lie one after the other, parted by a NUL: for name "v" and text "12"
            // the text starts two bytes after the name and event.count is 2.
            m_chars(self, name + std::strlen(name) + 1, static_cast<int>(event.count));
            if (m_pending_exception)
                _RethrowPending();
        }
        m_end(self, name);
        break;
    }
    }
    if (m_pending_exception)
        _RethrowPending();
}

// Offers a run of converted values and returns how many were accepted. It returns 0 while the
// enclosing element is still pending, since that one must be offered before its children, and
// inside a skipped element.
std::size_t MXMLExpat::_TakeLeafValues(XMLChunkEvents const& piece, std::size_t first, std::size_t count)
{
    if (m_pending || m_skip_depth != 0 || !piece.values)
        return 0;
    std::size_t taken = 0;
    _Guard([&] { taken = _OfferLeafValues(*piece.values, first, count); });
    if (m_pending_exception)
        _RethrowPending();
    // The end of the last element taken would have left no text.
    if (taken > 0)
        m_character_data.clear();
    return taken;
}

void MXMLExpat::_ReplayText(XMLChunkEvents const& piece, std::size_t begin, std::size_t end)
{
    XMLChunkEvents const elements = ParseXMLChunk(piece.text.substr(begin, end - begin));
    // Part of a piece that parsed whole, it parses alone.
    if (!elements.ok)
        throw TrevSDK::FileIO::MSAXError::MParse();
    for (std::size_t i = 0; i < elements.events.size(); ++i)
        _ReplayEvent(elements, i);
}

// Merges events and values by position: a value whose before equals index comes ahead of that
// event. With a run of 5 values under a pending list element, the first offer takes 0, so one
// value is replayed as an element, which gets the list element offered. The other 4 are then
// offered as values. If the list element was refused, they are replayed as elements in one go.
void MXMLExpat::_Replay(XMLChunkEvents const& piece)
{
    std::vector<XMLChunkEvents::Event> const& events = piece.events;
    std::vector<XMLChunkEvents::Value> const& values = piece.value_at;
    std::size_t next_run = 0;
    // The next value, and how many values of its run are left.
    std::size_t value = 0;
    std::size_t left = 0;
    // The bound is inclusive because values may follow the last event.
    for (std::size_t index = 0; index <= events.size();)
    {
        if (value == values.size() || values[value].before != index)
        {
            if (index == events.size())
                break;
            _ReplayEvent(piece, index++);
            continue;
        }
        if (left == 0)
            left = piece.runs[next_run++].count;
        std::size_t const taken = _TakeLeafValues(piece, value, left);
        // The values not taken are read as elements, from their text: the one value while the list's own
        // element is pending, else the rest of the run.
        std::size_t const n = taken > 0 ? taken : m_pending ? 1 : left;
        if (taken == 0)
            _ReplayText(piece, values[value].begin, values[value + n - 1].end);
        // The text between the elements went with them.
        index = values[value + n - 1].before;
        value += n;
        left -= n;
    }
}

void MXMLExpat::_SplitStart(void* user, char const* name, char const** attributes)
{
    auto* const self = static_cast<MXMLExpat*>(user);
    self->m_split_last_start = true;
    // The offset just behind the start tag: a tag of 6 bytes at offset 100 gives 106.
    self->m_split_start_end = static_cast<long long>(XML_GetCurrentByteIndex(self->m_parser)) +
                              XML_GetCurrentByteCount(self->m_parser);
    self->m_start(user, name, attributes);
}

void MXMLExpat::_SplitEnd(void* user, char const* name)
{
    auto* const self = static_cast<MXMLExpat*>(user);
    self->m_split_last_start = false;
    self->m_end(user, name);
}

void MXMLExpat::_SplitChars(void* user, char const* data, int length)
{
    auto* const self = static_cast<MXMLExpat*>(user);
    self->m_split_last_start = false;
    self->m_chars(user, data, length);
}

void MXMLExpat::_SplitXmlDecl(void* user, char const*, char const* encoding, int)
{
    auto* const self = static_cast<MXMLExpat*>(user);
    // A declaration without an encoding passes null and leaves the UTF-8 assumption in place.
    if (encoding != nullptr && !SameText(encoding, "UTF-8"))
        self->m_split_utf8 = false;
}

void MXMLExpat::_SplitDoctype(void* user, char const*, char const*, char const*, int)
{
    static_cast<MXMLExpat*>(user)->m_split_doctype = true;
}

void MXMLExpat::_RefuseDoctype(void* user, char const*, char const*, char const*, int)
{
    auto* const self = static_cast<MXMLExpat*>(user);
    self->m_split_doctype = true;
    self->_Guard([] { throw TrevSDK::FileIO::MSAXError::MDocumentType(); });
}

bool MXMLExpat::_FeedParser(char const* data, std::size_t size, bool final)
{
    // expat takes int lengths: hand over very large texts in slices.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    XML_Status status = XML_STATUS_OK;
    // The body runs at least once, so an empty final piece still tells expat that the document has
    // ended. Only the last slice carries the final flag: 2.5 GiB go out as 1, 1 and 0.5 GiB, and
    // the first two are not final.
    do
    {
        std::size_t const n = size < kSlice ? size : kSlice;
        bool const last = final && n == size;
        status = XML_Parse(m_parser, data, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        data += n;
        size -= n;
        m_fed += static_cast<long long>(n);
        // Tested before the status is used: a stop caused by a callback also reports an error, and
        // the caller would otherwise see a parse failure in place of the real exception.
        if (m_pending_exception)
            _RethrowPending();
    } while (status != XML_STATUS_ERROR && size > 0);
    return status != XML_STATUS_ERROR;
}

// Returns false only if the file cannot be opened; read errors and bad markup throw MParse. The
// descriptor is kept in m_file, so _Close releases it on every path.
bool MXMLExpat::_FeedFile(std::string const& path)
{
    m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_file < 0)
    {
        m_file = 0;
        return false;
    }
    std::vector<char> piece(kReadPiece);
    char* const buffer = piece.data();
    for (;;)
    {
        ssize_t got = 0;
        do
            got = ::read(m_file, buffer, kReadPiece);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            throw TrevSDK::FileIO::MSAXError::MParse();
        // A read shorter than the buffer counts as the end of the file. A file of exactly 65536
        // bytes takes a second read of 0 bytes, which is fed as the empty final piece.
        bool const final = static_cast<std::size_t>(got) < kReadPiece;
        if (!_Feed(buffer, static_cast<std::size_t>(got), final))
            throw TrevSDK::FileIO::MSAXError::MParse();
        if (final)
            return true;
    }
}

bool MXMLExpat::_ParseFile(std::string const& path, StartCallback start, EndCallback end, CharCallback chars)
{
    _CreateParser(start, end, chars);
    bool opened = false;
    try
    {
        opened = _FeedFile(path);
    }
    catch (...)
    {
        _Close();
        throw;
    }
    _Close();
    return opened;
}

bool MXMLExpat::Parse(std::string const& path)
{
    return _ParseFile(path, &MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
}

// An empty text succeeds without creating a parser or calling a handler.
bool MXMLExpat::ParseString(std::string const& text)
{
    if (text.empty())
        return true;
    _CreateParser(&MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
    try
    {
        if (!_Feed(text.data(), text.size(), true))
            throw TrevSDK::FileIO::MSAXError::MParse();
    }
    catch (...)
    {
        _Close();
        throw;
    }
    _Close();
    return true;
}

// A missing attribute and an empty one look alike to the caller. The result is a reference, so
// take a copy if it is needed after the next start tag.
std::string const& MXMLExpat::ReadAttribute(std::string const& name) const
{
    std::string const* const value = m_attributes.Find(name);
    return value != nullptr ? *value : m_empty;
}

// Useful from within a handler; once _Close has freed the parser the result is 0.
long MXMLExpat::GetCurrentPosition() const
{
    return m_parser != nullptr ? static_cast<long>(XML_GetCurrentByteIndex(m_parser)) : 0;
}

unsigned long MXMLExpat::GetCurrentLine() const
{
    return m_parser != nullptr ? static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)) : 0;
}

void MXMLExpat::_HandleAttributes()
{
    for (auto const& [name, value] : m_attributes)
        _HandleAttribute(name, value);
    m_attributes.Clear();
}

bool MXMLExpat::_SetAttributes(char const** pairs)
{
    return m_attributes.Set(pairs);
}

// The order matters: the attributes still belong to the pending parent, so it is offered before
// they are replaced and before the new name is pushed.
void MXMLExpat::_OnStart(char const* name, char const** attributes)
{
    // Text ahead of a child is dropped. In <a>x<b>y</b></a>, a is offered with no text and b with
    // "y".
    m_character_data.clear();
    // The pending element (the innermost open one) is offered before its first child.
    if (m_pending && m_skip_depth == 0)
    {
        if (_HandleTag(m_open_elements.back()))
            _HandleAttributes();
        else
        {
            m_attributes.Clear();
            // Depth of the refused element. While it is non-zero, nothing below is offered to
            // _HandleTag; _OnEnd resets it when the element at this depth ends.
            m_skip_depth = m_open_elements.size();
        }
    }
    _OnHandleTagBegin();
    _SetAttributes(attributes);
    m_open_elements.Push(name);
    m_pending = true;
}

// An element still pending here had no child, so its text is intact when it is offered. The answer
// of _HandleTag is not needed, as nothing is left to skip.
void MXMLExpat::_OnEnd(char const* name)
{
    // expat ends only the innermost open element: its name is the top of the stack.
    if (m_pending)
    {
        if (m_skip_depth == 0)
        {
            _HandleTag(m_open_elements.back());
            _HandleAttributes();
        }
        m_pending = false;
    }
    m_character_data.clear();
    if (m_skip_depth == m_open_elements.size())
        m_skip_depth = 0;
    // End tags are reported for skipped elements too. The name is popped only afterwards, so
    // handlers still see the depth of the ending element.
    if (m_open_elements.empty())
        _HandleEndTag(name);
    else
        _HandleEndTag(m_open_elements.back());
    m_open_elements.Pop();
    _OnHandleTagEnd();
}

void MXMLExpat::_BeginHandler(void* user, char const* name, char const** attributes)
{
    auto* self = static_cast<MXMLExpat*>(user);
    self->_Guard([&] { self->_OnStart(name, attributes); });
}

void MXMLExpat::_EndHandler(void* user, char const* name)
{
    auto* self = static_cast<MXMLExpat*>(user);
    self->_Guard([&] { self->_OnEnd(name); });
}

void MXMLExpat::_CharHandler(void* user, char const* data, int length)
{
    auto* self = static_cast<MXMLExpat*>(user);
    // expat may deliver further events after a stop; their text is not gathered.
    if (self->m_pending_exception)
        return;
    self->m_character_data.append(data, static_cast<std::size_t>(length));
}

bool MXMLExpatEx::Parse(std::string const& path)
{
    return _ParseFile(path, &MXMLExpatEx::_BeginHandlerEx, &MXMLExpatEx::_EndHandlerEx,
                      &MXMLExpat::_CharHandler);
}

// Same pending and skip logic as _OnStart, but the attributes are kept as a flat list: x="1" y="2"
// becomes x, 1, y, 2. The strings are copied because expat's are valid only during the callback.
void MXMLExpatEx::_OnStartEx(char const* name, char const** attributes)
{
    m_character_data.clear();
    if (m_pending && m_skip_depth == 0)
    {
        if (!_HandleTag(m_open_elements.back(), m_attribute_list))
            m_skip_depth = m_open_elements.size();
    }
    m_attribute_list.clear();
    for (std::size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr;
         i += 2)
    {
        m_attribute_list.emplace_back(attributes[i]);
        m_attribute_list.emplace_back(attributes[i + 1]);
    }
    m_open_elements.Push(name);
    m_pending = true;
}

void MXMLExpatEx::_OnEndEx(char const* name)
{
    if (m_pending)
    {
        if (m_skip_depth == 0)
            _HandleTag(m_open_elements.back(), m_attribute_list);
        m_pending = false;
    }
    m_character_data.clear();
    if (m_skip_depth == m_open_elements.size())
        m_skip_depth = 0;
    if (m_open_elements.empty())
        _HandleEndTag(name);
    else
        _HandleEndTag(m_open_elements.back());
    m_open_elements.Pop();
}

void MXMLExpatEx::_BeginHandlerEx(void* user, char const* name, char const** attributes)
{
    auto* self = static_cast<MXMLExpatEx*>(user);
    self->_Guard([&] { self->_OnStartEx(name, attributes); });
}

void MXMLExpatEx::_EndHandlerEx(void* user, char const* name)
{
    auto* self = static_cast<MXMLExpatEx*>(user);
    self->_Guard([&] { self->_OnEndEx(name); });
}

// Handlers pushed at depth 0, before an element was open, stay the caller's; the others are owned
// here.
MXMLReader::~MXMLReader()
{
    for (auto& [handler, depth] : m_handlers)
        if (depth > 0)
            delete handler;
}

// Called from HandleTag, this records the depth of the element being handled, which is still on
// the stack. A handler pushed while b of <a><b> is handled gets depth 2 and is finished when b
// ends.
void MXMLReader::PushTagHandler(IXMLReader* handler)
{
    if (handler != nullptr)
        m_handlers.emplace_back(handler, m_open_elements.size());
}

// Without a handler the element is refused, so its content is skipped.
bool MXMLReader::_HandleTag(std::string const& name, std::vector<std::string> const&)
{
    if (m_handlers.empty())
        return false;
    return m_handlers.back().first->HandleTag(name, *this);
}

void MXMLReader::_HandleEndTag(std::string const&)
{
    // Depth 0 does not match here, as the ending element is still on the stack. Handlers passed in
    // before the parse are therefore neither finished nor deleted.
    if (m_handlers.empty() || m_handlers.back().second != m_open_elements.size())
        return;
    IXMLReader* const handler = m_handlers.back().first;
    m_handlers.pop_back();
    handler->Finish();
    delete handler;
}
