#include "XMLChunkParse.h"

#include <expat.h>

#include <cstring>
#include <memory>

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
    std::size_t child_start = kNone; ///< the start event of the child of the piece begun last, while open
    std::size_t last_tag = kNone;    ///< the last start or end event
    std::size_t before = kNone;      ///< the start or end event before the one begun last
    std::vector<char const*> attributes{};

    void Append(char const* text)
    {
        out.starts.push_back(out.strings.size());
        out.strings.append(text, std::strlen(text) + 1);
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
void Convert(Recorder& self);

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
        std::size_t const offset = self.out.strings.size();
        self.out.strings.append(data, static_cast<std::size_t>(length));
        self.out.events.push_back({XMLChunkEvents::Kind::Chars, static_cast<std::uint32_t>(length), offset});
    });
}

void RecordStart(Recorder& self, char const* name, char const** attributes)
{
    if (self.depth++ == 0)
        return;
    std::size_t const offset = self.out.starts.size();
    self.Append(name);
    std::uint32_t count = 0;
    for (std::size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr;
         i += 2, ++count)
    {
        self.Append(attributes[i]);
        self.Append(attributes[i + 1]);
    }
    std::size_t const index = self.out.events.size();
    self.out.events.push_back({XMLChunkEvents::Kind::Start, count, offset});
    // A child of the piece is a leaf when its end event follows this one.
    self.child_start = self.depth == 2 && self.converter != nullptr ? index : kNone;
    self.before = self.last_tag;
    self.last_tag = index;
}

void RecordEnd(Recorder& self, char const* name)
{
    if (--self.depth == 0)
        return;
    std::size_t const index = self.out.events.size();
    if (self.depth == 1 && self.child_start != kNone && self.child_start + 1 == index)
        Convert(self);
    std::size_t const offset = self.out.strings.size();
    self.out.strings.append(name, std::strlen(name) + 1);
    self.out.events.push_back({XMLChunkEvents::Kind::End, 0, offset});
    self.child_start = kNone;
    self.last_tag = index;
}

// Offers the leaf child just ended to the converter; its value joins the run of the value before when
// only text lies between their elements.
void Convert(Recorder& self)
{
    XMLChunkEvents& out = self.out;
    XMLChunkEvents::Event const& start = out.events[self.child_start];
    std::size_t const* const at = out.starts.data() + start.offset;
    char const* const strings = out.strings.data();
    std::size_t const n = 2 * std::size_t{start.count};
    self.attributes.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        self.attributes[i] = strings + at[i + 1];
    self.attributes[n] = nullptr;
    if (!out.values)
        out.values = self.converter->NewValues();
    if (!self.converter->Append(*out.values, strings + at[0], self.attributes.data()))
        return;
    std::size_t const value = out.value_events.size();
    out.value_events.push_back(self.child_start);
    if (value > 0 && self.before == out.value_events[value - 1] + 1 && !out.runs.empty() &&
        out.runs.back().first + out.runs.back().count == value)
        ++out.runs.back().count;
    else
        out.runs.push_back({value, 1});
}

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

XMLChunkEvents ParseXMLChunk(std::string text, IXMLLeafConverter const* converter)
{
    XMLChunkEvents result;
    result.text = std::move(text);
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
        std::vector<std::size_t>().swap(result.value_events);
        std::vector<XMLChunkEvents::Run>().swap(result.runs);
    }
    return result;
}
