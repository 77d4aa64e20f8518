#include "XMLChunkParse.h"

#include <expat.h>

#include <cstring>
#include <memory>

namespace
{

// The element around a piece; its own start and end are not events of the piece.
constexpr char kOpen[] = "<w>";
constexpr char kClose[] = "</w>";

struct Recorder
{
    XMLChunkEvents& out;
    XML_ParserStruct* parser;
    std::size_t depth = 0;
    bool failed = false;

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
    self.out.events.push_back({XMLChunkEvents::Kind::Start, count, offset});
}

void RecordEnd(Recorder& self, char const* name)
{
    if (--self.depth == 0)
        return;
    std::size_t const offset = self.out.strings.size();
    self.out.strings.append(name, std::strlen(name) + 1);
    self.out.events.push_back({XMLChunkEvents::Kind::End, 0, offset});
}

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

XMLChunkEvents ParseXMLChunk(std::string text)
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
    Recorder recorder{result, parser.get()};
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
    }
    return result;
}
