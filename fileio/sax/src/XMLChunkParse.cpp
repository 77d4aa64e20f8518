#include "XMLChunkParse.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{

// The element around a piece; its own start and end are not events of the piece.
constexpr char kOpen[] = "<w>";
constexpr char kClose[] = "</w>";

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Recorder
{
    XMLChunkEvents& out;
    XML_ParserStruct* parser;
    IXMLLeafConverter const* converter;
    std::size_t depth = 0;
    bool failed = false;
    // A child of the piece made into a value at its start, while its end has not come: its events are
    // recorded only when it turns out to hold something.
    bool leaf_open = false;
    std::size_t leaf_begin = 0;        ///< where it begins in the text
    std::size_t leaf_tag_end = 0;      ///< where its start tag ends
    std::size_t tags = 0;              ///< start and end events recorded
    std::size_t tags_at_value = kNone; ///< `tags` when the last value was made

    void Append(char const* text)
    {
        out.starts.push_back(out.strings.size());
        out.strings.append(text, std::strlen(text) + 1);
    }
    // Where the current event begins in the piece's text.
    std::size_t Offset() const
    {
        return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)) - (sizeof kOpen - 1);
    }
    // Runs `record`; running out of memory stops the parse (no exception passes through expat).
    template <class Record> void Guard(Record&& record)
    {
        if (failed)
            return;
        try
        {
            record();
        }
        catch (...)
        {
            failed = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void RecordStart(Recorder& self, char const* name, char const** attributes);
void RecordEnd(Recorder& self, char const* name);
void Materialize(Recorder& self);

void OnStart(void* user, char const* name, char const** attributes)
{
    auto& self = *static_cast<Recorder*>(user);
    self.Guard([&] { RecordStart(self, name, attributes); });
}

void OnEnd(void* user, char const* name)
{
    auto& self = *static_cast<Recorder*>(user);
    self.Guard([&] { RecordEnd(self, name); });
}

void OnChars(void* user, char const* data, int length)
{
    auto& self = *static_cast<Recorder*>(user);
    self.Guard([&] {
        if (self.leaf_open)
            Materialize(self);
        std::size_t const offset = self.out.strings.size();
        self.out.strings.append(data, static_cast<std::size_t>(length));
        self.out.events.push_back({XMLChunkEvents::Kind::Chars, static_cast<std::uint32_t>(length), offset});
    });
}

void RecordStartEvent(Recorder& self, char const* name, char const* const* attributes)
{
    std::size_t const offset = self.out.starts.size();
    self.Append(name);
    std::uint32_t count = 0;
    for (std::size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr;
         i += 2, ++count)
    {
        self.Append(attributes[i]);
        self.Append(attributes[i + 1]);
    }
    self.out.events.push_back({XMLChunkEvents::Kind::Start, count, offset});
    ++self.tags;
}

void RecordStart(Recorder& self, char const* name, char const** attributes)
{
    if (self.depth++ == 0)
        return;
    if (self.leaf_open)
        Materialize(self);
    // A child of the piece: the converter's value stands for it if it ends right after its start.
    if (self.depth == 2 && self.converter != nullptr)
    {
        if (!self.out.values)
            self.out.values = self.converter->NewValues();
        if (self.converter->Append(*self.out.values, name, attributes))
        {
            self.leaf_open = true;
            self.leaf_begin = self.Offset();
            self.leaf_tag_end =
                self.leaf_begin + static_cast<std::size_t>(XML_GetCurrentByteCount(self.parser));
            return;
        }
    }
    RecordStartEvent(self, name, attributes);
}

void RecordEnd(Recorder& self, char const* name)
{
    if (--self.depth == 0)
        return;
    if (self.leaf_open)
    {
        // A leaf: its value joins the run of the value before when only text lies between them.
        self.leaf_open = false;
        XMLChunkEvents& out = self.out;
        std::size_t const end =
            self.Offset() + static_cast<std::size_t>(XML_GetCurrentByteCount(self.parser));
        std::size_t const value = out.value_at.size();
        out.value_at.push_back({out.events.size(), self.leaf_begin, end});
        if (value > 0 && self.tags == self.tags_at_value &&
            out.runs.back().first + out.runs.back().count == value)
            ++out.runs.back().count;
        else
            out.runs.push_back({value, 1});
        self.tags_at_value = self.tags;
        return;
    }
    ++self.tags;
    // Its start without attributes and one run of text right before: the three are one event, as leaf
    // elements make up most of a document's elements. The text was appended right after the name.
    XMLChunkEvents& out = self.out;
    std::size_t const n = out.events.size();
    if (n >= 2 && out.events[n - 1].kind == XMLChunkEvents::Kind::Chars &&
        out.events[n - 2].kind == XMLChunkEvents::Kind::Start && out.events[n - 2].count == 0 &&
        out.events[n - 2].offset + 1 == out.starts.size())
    {
        std::size_t const name = out.starts.back();
        if (out.events[n - 1].offset == name + std::strlen(out.strings.data() + name) + 1)
        {
            out.starts.pop_back();
            out.events[n - 2] = {XMLChunkEvents::Kind::Leaf, out.events[n - 1].count, name};
            out.events.pop_back();
            return;
        }
    }
    std::size_t const offset = out.strings.size();
    out.strings.append(name, std::strlen(name) + 1);
    out.events.push_back({XMLChunkEvents::Kind::End, 0, offset});
}

// The open child made into a value holds text or a child: its value is dropped and its start event
// recorded from its start tag after all.
void Materialize(Recorder& self)
{
    self.leaf_open = false;
    self.converter->RemoveLast(*self.out.values);
    std::string tag = self.out.text.substr(self.leaf_begin, self.leaf_tag_end - self.leaf_begin);
    std::size_t const name_end = tag.find_first_of(" \t\r\n/>", 1);
    tag += "</" + tag.substr(1, name_end - 1) + ">";
    XMLChunkEvents const start = ParseXMLChunk(std::move(tag));
    if (!start.ok || start.events.empty() || start.events.front().kind != XMLChunkEvents::Kind::Start)
        throw std::runtime_error("start tag");
    std::vector<char const*> attributes;
    char const* const name = start.StartTag(start.events.front(), attributes);
    RecordStartEvent(self, name, attributes.data());
}

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

XMLChunkEvents ParseXMLChunk(std::string text, IXMLLeafConverter const* converter)
{
    return ParseXMLChunk(std::move(text), converter, XMLChunkEvents());
}

XMLChunkEvents ParseXMLChunk(std::string text, IXMLLeafConverter const* converter, XMLChunkEvents spare)
{
    XMLChunkEvents result = std::move(spare);
    result.ok = false;
    result.text = std::move(text);
    result.strings.clear();
    result.events.clear();
    result.starts.clear();
    result.values.reset();
    result.value_at.clear();
    result.runs.clear();
    // Pieces are cut to at most a few MiB, far from expat's int lengths.
    if (result.text.size() > (std::size_t{1} << 30))
        return result;
    std::unique_ptr<XML_ParserStruct, ParserFree> const parser(XML_ParserCreate("UTF-8"));
    if (!parser)
        return result;
    result.strings.reserve(result.text.size());
    result.events.reserve(result.text.size() / 16);
    result.starts.reserve(result.text.size() / 8);
    Recorder recorder{result, parser.get(), converter};
    XML_SetUserData(parser.get(), &recorder);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser.get(), &OnChars);
    result.ok = XML_Parse(parser.get(), kOpen, sizeof kOpen - 1, XML_FALSE) != XML_STATUS_ERROR &&
                XML_Parse(parser.get(), result.text.data(), static_cast<int>(result.text.size()),
                          XML_FALSE) != XML_STATUS_ERROR &&
                XML_Parse(parser.get(), kClose, sizeof kClose - 1, XML_TRUE) != XML_STATUS_ERROR &&
                !recorder.failed;
    // A piece that did not parse (or ran out of memory while recorded) goes to the document's parser.
    if (!result.ok)
    {
        std::string().swap(result.strings);
        std::vector<XMLChunkEvents::Event>().swap(result.events);
        std::vector<std::size_t>().swap(result.starts);
        result.values.reset();
        std::vector<XMLChunkEvents::Value>().swap(result.value_at);
        std::vector<XMLChunkEvents::Run>().swap(result.runs);
    }
    return result;
}
