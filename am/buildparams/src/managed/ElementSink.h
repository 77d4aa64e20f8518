#pragma once

#include "fileio/sax/MSAXWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TrevAM
{
class FileContent;
}

namespace ManagedBPParameters
{

/// The writer calls of a piece of a tree, kept to be made later, in their order, on the writer of the
/// file. Tag names and file contents are kept by address: the layout and the database outlive the
/// recording. Texts are copied.
class ElementRecording
{
public:
    /// Forgets the calls; their memory is kept for the next recording.
    void Clear();
    void Swap(ElementRecording& other) noexcept;

    /// Makes the calls on `writer`; the answer is that of every call but the tags', all of them made.
    /// A call that raises leaves the tags open at that point closed, as the scopes of the writing
    /// would, and the error goes on to the caller.
    bool Replay(MSAXWriter& writer) const;

private:
    friend class ElementSink;

    enum class Kind : std::uint8_t
    {
        eStartTag,
        eEndTag,
        eAttribute,
        eTextElement,
        eTrimmedText,
        eText,
        eDouble,
        eFileContent
    };
    struct Call
    {
        Kind m_kind;
        char const* m_name;
        std::size_t m_textAt;
        std::size_t m_textSize;
        union {
            double m_double;
            TrevAM::FileContent const* m_content;
        };
    };

    void _Add(Kind kind, char const* name, std::string_view text);
    std::string_view _Text(Call const& call) const
    {
        return {m_text.data() + call.m_textAt, call.m_textSize};
    }
    bool _Make(Call const& call, MSAXWriter& writer) const;
    void _CloseOpenTags(std::size_t failed, MSAXWriter& writer) const;

    std::vector<Call> m_calls;
    std::string m_text;
};

/// Where the tree writer puts its elements: straight onto a writer, or into a recording. Recorded
/// calls answer true; their real answers come with the replay.
class ElementSink
{
public:
    explicit ElementSink(MSAXWriter& writer) : m_writer(&writer) {}
    explicit ElementSink(ElementRecording& recording) : m_recording(&recording) {}

    /// Records into `recording` from now on.
    void RecordInto(ElementRecording& recording) { m_recording = &recording; }

    bool StartTag(char const* tag);
    bool EndTag(char const* tag);
    /// MSAXWriter::WriteAttribute with a string value.
    bool Attribute(char const* name, std::string_view value);
    bool TextElement(char const* tag, std::string_view text);
    /// MSAXWriter::_WriteTrimmedCharData.
    bool TrimmedText(std::string_view text);
    /// MSAXWriter::WriteValue of a string: written unchanged.
    bool Text(std::string const& text);
    /// MSAXWriter::WriteValue of a number, through the text stream: for the doubles that are not finite
    /// (every other number is written as the stream writes it, as trimmed text).
    bool Number(double value);
    bool Content(TrevAM::FileContent const& content);

private:
    MSAXWriter* m_writer = nullptr;
    ElementRecording* m_recording = nullptr;
};

/// The start tag now, the end tag at the end of the scope (also when the writing raises); their answers
/// are not looked at, as with MSAXTagWriter.
class SinkTag
{
public:
    SinkTag(ElementSink& sink, char const* tag) : m_sink(sink), m_tag(tag) { m_sink.StartTag(m_tag); }
    ~SinkTag() { m_sink.EndTag(m_tag); }
    SinkTag(SinkTag const&) = delete;
    SinkTag& operator=(SinkTag const&) = delete;

private:
    ElementSink& m_sink;
    char const* m_tag;
};

} // namespace ManagedBPParameters
