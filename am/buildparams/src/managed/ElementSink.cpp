/*
 * Sends the pieces of an element tree either straight to an MSAXWriter or into an ElementRecording
 * that is replayed on a writer later. Each writing method of ElementSink looks at m_writer first,
 * so a sink made on a writer never records. A recording keeps its calls in m_calls and their texts
 * end to end in m_text. Replay makes the calls in the order they were added, and only then do the
 * writer's real answers and exceptions appear.
 */
#include "ElementSink.h"

#include "am/common/properties/FileContent.h"

namespace ManagedBPParameters
{

void ElementRecording::Clear()
{
    m_calls.clear();
    m_text.clear();
}

void ElementRecording::Swap(ElementRecording& other) noexcept
{
    m_calls.swap(other.m_calls);
    m_text.swap(other.m_text);
}

void ElementRecording::_Add(Kind kind, char const* name, std::string_view text)
{
    Call& call = m_calls.emplace_back();
    call.m_kind = kind;
    call.m_name = name;
    // The text is found again by offset and length, not by pointer, because m_text may move when
    // it grows. After "abc", a text "de" gets m_textAt 3 and m_textSize 2.
    call.m_textAt = m_text.size();
    call.m_textSize = text.size();
    // Gives the union a defined value for the kinds that have no use for it; Number and Content
    // overwrite it right after _Add.
    call.m_double = 0.0;
    m_text.append(text);
}

bool ElementRecording::_Make(Call const& call, MSAXWriter& writer) const
{
    switch (call.m_kind)
    {
    case Kind::eStartTag:
        writer.WriteStartTag(call.m_name);
        return true;
    case Kind::eEndTag:
        writer.WriteEndTag(call.m_name);
        return true;
    case Kind::eAttribute:
        return writer.WriteAttribute(call.m_name, std::string(_Text(call)));
    case Kind::eTextElement:
        return writer.WriteTextElement(call.m_name, _Text(call));
    case Kind::eTrimmedText:
        return writer._WriteTrimmedCharData(std::string(_Text(call)));
    case Kind::eText:
        return writer.WriteValue(std::string(_Text(call)));
    case Kind::eDouble:
        return writer.WriteValue(call.m_double);
    case Kind::eFileContent:
        return TrevAM::FileContentWrite(*call.m_content).Write(writer);
    }
    return true;
}

void ElementRecording::_CloseOpenTags(std::size_t failed, MSAXWriter& writer) const
{
    // Used as a stack of the tags still open. Start A, start B, end B, start C and then a failure
    // leave A and C, closed below as C, A. The failed call is not counted, so a start tag that
    // raised gets no end tag.
    std::vector<char const*> open;
    for (std::size_t i = 0; i < failed; ++i)
    {
        if (m_calls[i].m_kind == Kind::eStartTag)
            open.push_back(m_calls[i].m_name);
        else if (m_calls[i].m_kind == Kind::eEndTag && !open.empty())
            open.pop_back();
    }
    for (auto tag = open.rbegin(); tag != open.rend(); ++tag)
        writer.WriteEndTag(*tag);
}

bool ElementRecording::Replay(MSAXWriter& writer) const
{
    bool ok = true;
    // Declared outside the try so that the handler knows which call raised.
    std::size_t i = 0;
    try
    {
        // The call stands before ok in the condition, so it is made even after an earlier one
        // answered false.
        for (; i < m_calls.size(); ++i)
            ok = _Make(m_calls[i], writer) && ok;
    }
    catch (...)
    {
        _CloseOpenTags(i, writer);
        throw;
    }
    return ok;
}

bool ElementSink::StartTag(char const* tag)
{
    if (m_writer != nullptr)
        return m_writer->WriteStartTag(tag);
    m_recording->_Add(ElementRecording::Kind::eStartTag, tag, {});
    return true;
}

bool ElementSink::EndTag(char const* tag)
{
    if (m_writer != nullptr)
        return m_writer->WriteEndTag(tag);
    m_recording->_Add(ElementRecording::Kind::eEndTag, tag, {});
    return true;
}

bool ElementSink::Attribute(char const* name, std::string_view value)
{
    if (m_writer != nullptr)
        return m_writer->WriteAttribute(name, std::string(value));
    m_recording->_Add(ElementRecording::Kind::eAttribute, name, value);
    return true;
}

bool ElementSink::TextElement(char const* tag, std::string_view text)
{
    if (m_writer != nullptr)
        return m_writer->WriteTextElement(tag, text);
    m_recording->_Add(ElementRecording::Kind::eTextElement, tag, text);
    return true;
}

bool ElementSink::TrimmedText(std::string_view text)
{
    if (m_writer != nullptr)
        return m_writer->_WriteTrimmedCharData(std::string(text));
    m_recording->_Add(ElementRecording::Kind::eTrimmedText, nullptr, text);
    return true;
}

bool ElementSink::Text(std::string const& text)
{
    if (m_writer != nullptr)
        return m_writer->WriteValue(text);
    m_recording->_Add(ElementRecording::Kind::eText, nullptr, text);
    return true;
}

bool ElementSink::Number(double value)
{
    if (m_writer != nullptr)
        return m_writer->WriteValue(value);
    m_recording->_Add(ElementRecording::Kind::eDouble, nullptr, {});
    // _Add has just appended the call, so back() is the one it made.
    m_recording->m_calls.back().m_double = value;
    return true;
}

bool ElementSink::Content(TrevAM::FileContent const& content)
{
    if (m_writer != nullptr)
        return TrevAM::FileContentWrite(content).Write(*m_writer);
    m_recording->_Add(ElementRecording::Kind::eFileContent, nullptr, {});
    m_recording->m_calls.back().m_content = &content;
    return true;
}

} // namespace ManagedBPParameters
