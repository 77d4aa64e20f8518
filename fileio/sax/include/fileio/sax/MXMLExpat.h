#pragma once

#include "fileio/sax/MStreamText.h"
#include "fileio/sax/XMLAttributeList.h"
#include "fileio/sax/XMLLeafValues.h"
#include "fileio/sax/XMLNameStack.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct XML_ParserStruct;
struct XMLChunkEvents;
class XMLSplitFeed;

/// An event reader over the expat parser. Each element is offered to the
/// subclass exactly once through _HandleTag: when its first child begins, or
/// at its end when it has no child, so that a leaf is offered together with
/// its whole text. Returning false from _HandleTag skips the element's
/// children; _HandleEndTag is still called for every end tag.
///
/// Failures: Parse returns false when the file cannot be opened; malformed
/// XML or a read error throws MSAXError::MParse; an exception thrown by a
/// hook ends the parse and is passed on unchanged (an MStopParsing first gets
/// its tag set to the innermost open element). One object serves one document.
class MXMLExpat
{
public:
    MXMLExpat();
    virtual ~MXMLExpat();
    MXMLExpat(MXMLExpat const&) = delete;
    MXMLExpat& operator=(MXMLExpat const&) = delete;

    /// Parses the file at `path` in pieces of 64 KiB.
    bool Parse(std::string const& path);
    /// Parses a document held in memory; an empty text returns true at once.
    bool ParseString(std::string const& text);

    /// The value of an attribute of the pending element, or an empty string.
    std::string const& ReadAttribute(std::string const& name) const;
    /// The attributes of the pending element, ordered by name.
    std::map<std::string, std::string> GetCurrentAttributes() const { return m_attributes.ToMap(); }
    /// The parser's current byte index in the input (during a parse). Content parsed on worker threads
    /// (SetParallelElements) is not counted.
    long GetCurrentPosition() const;
    /// The line, from 1, of the parser's current position (during a parse; 0 outside one), counted
    /// as GetCurrentPosition counts: in a start handler, the line where the start tag begins.
    unsigned long GetCurrentLine() const;

    /// Has the content of the elements of these names (qualified, or local without a prefix) parsed
    /// on worker threads, in pieces, for the documents parsed from now on; the reader sees the same
    /// events in the same order, and the same errors. Only plain UTF-8 documents without a document
    /// type declaration are parsed this way; others, and machines of one core, are parsed as before.
    /// With a `converter`, the leaf children of those elements are turned into values on the workers
    /// too; a tag handler that takes them (see _OfferLeafValues) is given the values instead of the
    /// elements.
    void SetParallelElements(std::vector<std::string> names,
                             std::shared_ptr<IXMLLeafConverter const> converter = nullptr);

    /// With `refuse` set, the documents parsed from now on end with MSAXError::MDocumentType at the start
    /// of a document type declaration, before anything it declares is read: documents that never need
    /// one cannot have entities expanded in them.
    void SetRefuseDocumentType(bool refuse) { m_refuse_doctype = refuse; }

    /// Reads the character data into `value` with MStreamTextIn; false (value
    /// unchanged) when there is none.
    template <class T> bool ReadValue(T& value) const
    {
        if (m_character_data.empty())
            return false;
        MStreamTextIn in(m_character_data);
        in >> value;
        return true;
    }

    static std::string const m_empty;

protected:
    /// Offers an element; returns whether its content is wanted.
    virtual bool _HandleTag(std::string const& name)
    {
        (void)name;
        return false;
    }
    /// One attribute of an element whose _HandleTag returned true.
    virtual bool _HandleAttribute(std::string const& name, std::string const& value)
    {
        (void)name;
        (void)value;
        return false;
    }
    /// The end of an element (also inside skipped elements).
    virtual void _HandleEndTag(std::string const& name) { (void)name; }
    /// Offers the values `first` to `first + count` of leaf elements that would be offered one by one
    /// next, each through its start and end; answers how many were taken as the elements would have
    /// been (the rest are read as elements). Only called where the innermost open element's children
    /// are offered and none is pending. None taken by default.
    virtual std::size_t _OfferLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count)
    {
        (void)values;
        (void)first;
        (void)count;
        return 0;
    }
    /// Every start tag, after the pending element has been dealt with.
    virtual void _OnHandleTagBegin() {}
    /// Every end tag, at the very end.
    virtual void _OnHandleTagEnd() {}

    /// Closes the file and frees the parser.
    void _Close();
    void _HandleCharData(std::string const& text) { m_character_data += text; }
    void _ClearAttributes() { m_attributes.Clear(); }
    void _HandleAttributes();
    /// Replaces the attributes with a null-terminated name/value array; false
    /// when a name occurred twice (the first value stays).
    bool _SetAttributes(char const** pairs);

    /// The start and end algorithms, for derived classes driving a parser.
    void _OnStart(char const* name, char const** attributes);
    void _OnEnd(char const* name);

    using StartCallback = void (*)(void*, char const*, char const**);
    using EndCallback = void (*)(void*, char const*);
    using CharCallback = void (*)(void*, char const*, int);

    /// Creates a fresh parser (no encoding override, no namespace processing)
    /// with this object as user data and the given callbacks.
    void _CreateParser(StartCallback start, EndCallback end, CharCallback chars);
    /// Feeds one piece straight to the parser (no element content parsed elsewhere); as _Feed.
    bool _FeedParser(char const* data, std::size_t size, bool final);
    /// Rethrows the exception a hook raised (an MStopParsing with its tag set).
    void _RethrowPending();
    /// Feeds one piece; rethrows an exception a hook raised (MStopParsing
    /// with its tag set); false on a parser error.
    bool _Feed(char const* data, std::size_t size, bool final);
    /// Reads and feeds the file in pieces of 64 KiB; the parser must exist.
    bool _FeedFile(std::string const& path);
    /// A fresh parser with the given callbacks fed the whole file, closed
    /// afterwards whatever happens; false when the file cannot be opened,
    /// MParse on a read or parser error.
    bool _ParseFile(std::string const& path, StartCallback start, EndCallback end, CharCallback chars);
    /// Runs `hook` and, when it throws, keeps the exception and stops the parser.
    template <class Hook> void _Guard(Hook&& hook)
    {
        if (m_pending_exception)
            return;
        try
        {
            hook();
        }
        catch (...)
        {
            m_pending_exception = std::current_exception();
            _StopParser();
        }
    }

    static void _BeginHandler(void* user, char const* name, char const** attributes);
    static void _EndHandler(void* user, char const* name);
    static void _CharHandler(void* user, char const* data, int length);

    /// The name of the element begun last whose handling waits for its first child or its end
    /// (empty when none): it is always the innermost open element.
    std::string const& _PendingName() const { return m_pending ? m_open_elements.back() : m_empty; }

    XMLAttributeList m_attributes;
    XMLNameStack m_open_elements;
    int m_file = 0;
    XML_ParserStruct* m_parser = nullptr;
    bool m_pending = false;
    std::string m_character_data;
    std::size_t m_skip_depth = 0;
    std::exception_ptr m_pending_exception;

private:
    friend class XMLSplitFeed;

    void _StopParser();
    /// Whether element content may be parsed elsewhere: no document type declaration, UTF-8.
    bool _SplitAllowed() const { return !m_split_doctype && m_split_utf8; }
    /// Whether the last event was a start tag that ended where the bytes fed so far end.
    bool _StartTagEndsFeed() const { return m_split_last_start && m_split_start_end == m_fed; }
    /// Hands the events of a piece parsed elsewhere to the callbacks, as the parser would.
    void _Replay(XMLChunkEvents const& piece);
    /// One event of a piece.
    void _ReplayEvent(XMLChunkEvents const& piece, std::size_t index);
    /// The events of the text of a piece from `begin` to `end`, a part of its content parsed alone.
    void _ReplayText(XMLChunkEvents const& piece, std::size_t begin, std::size_t end);
    /// Values of a run of the piece where their elements would come: see _OfferLeafValues.
    std::size_t _TakeLeafValues(XMLChunkEvents const& piece, std::size_t first, std::size_t count);

    static void _SplitStart(void* user, char const* name, char const** attributes);
    static void _SplitEnd(void* user, char const* name);
    static void _SplitChars(void* user, char const* data, int length);
    static void _SplitXmlDecl(void* user, char const* version, char const* encoding, int standalone);
    static void _SplitDoctype(void* user, char const* name, char const* system, char const* pub,
                              int internal);
    static void _RefuseDoctype(void* user, char const* name, char const* system, char const* pub,
                               int internal);

    StartCallback m_start = nullptr;
    EndCallback m_end = nullptr;
    CharCallback m_chars = nullptr;
    std::vector<std::string> m_split_names;
    std::shared_ptr<IXMLLeafConverter const> m_split_converter;
    unsigned m_split_workers = 0;
    std::unique_ptr<XMLSplitFeed> m_split;
    std::vector<char const*> m_replay_attributes;
    long long m_fed = 0;
    long long m_split_start_end = -1;
    bool m_split_last_start = false;
    bool m_split_doctype = false;
    bool m_split_utf8 = true;
    bool m_refuse_doctype = false;
};

/// A variant that offers each element with its attributes as a list in
/// document order (name, value, name, value...). Its Parse uses these
/// algorithms; ParseString is the base operation.
class MXMLExpatEx : public MXMLExpat
{
public:
    bool Parse(std::string const& path);

protected:
    bool _HandleTag(std::string const& name) override
    {
        (void)name;
        return false;
    }
    void _HandleEndTag(std::string const& name) override { (void)name; }
    /// Offers an element with its attribute list.
    virtual bool _HandleTag(std::string const& name, std::vector<std::string> const& attributes)
    {
        (void)name;
        (void)attributes;
        return false;
    }

    void _OnStartEx(char const* name, char const** attributes);
    void _OnEndEx(char const* name);
    static void _BeginHandlerEx(void* user, char const* name, char const** attributes);
    static void _EndHandlerEx(void* user, char const* name);

    std::vector<std::string> m_attribute_list;
};

class MXMLReader;

/// A handler of MXMLReader.
class IXMLReader
{
public:
    virtual ~IXMLReader() = default;
    /// One element; returns whether its content is wanted. May push a new
    /// handler on `reader`, which then receives the element's children.
    virtual bool HandleTag(std::string const& name, MXMLReader& reader) = 0;
    /// Called when the handler is removed from the stack.
    virtual void Finish() = 0;
};

/// Dispatches elements to a stack of handlers. The first handler is pushed
/// before Parse, receives the document element, stays owned by the caller and
/// is never removed; handlers pushed during a parse are owned by the reader,
/// removed (Finish, then deleted) when the element during which they were
/// pushed ends, and deleted with the reader when a parse ends early.
class MXMLReader : public MXMLExpatEx
{
public:
    MXMLReader() = default;
    ~MXMLReader() override;

    /// Pushes `handler` with the current number of open elements as its depth.
    void PushTagHandler(IXMLReader* handler);

    /// Access to the pending element for handlers.
    std::vector<std::string> const& GetAttributeList() const { return m_attribute_list; }
    std::string const& GetCharacterData() const { return m_character_data; }

protected:
    using MXMLExpatEx::_HandleTag;
    bool _HandleTag(std::string const& name, std::vector<std::string> const& attributes) override;
    void _HandleEndTag(std::string const& name) override;

private:
    std::deque<std::pair<IXMLReader*, std::size_t>> m_handlers;
};
