#pragma once
// A writer that keeps nothing and fails every call that names one element (its start tag, its end tag or
// a whole element of that name), as a container does that cannot take that element; every other call
// succeeds.

#include "NullSaxWriter.h"

#include <string>
#include <utility>

namespace saxtest
{
class FailingTagWriter : public trevtest::NullSaxWriter
{
public:
    enum class At
    {
        Start,
        End,
        Element
    };
    FailingTagWriter(std::string tag, At at) : m_tag(std::move(tag)), m_at(at) {}

    bool WriteStartTag(char const* tag) override { return !(m_at == At::Start && m_tag == tag); }
    bool WriteEndTag(char const* tag) override { return !(m_at == At::End && m_tag == tag); }
    using NullSaxWriter::WriteValue;
    bool WriteValue(char const* tag, std::string) override { return !(m_at == At::Element && m_tag == tag); }

private:
    std::string m_tag;
    At m_at;
};
} // namespace saxtest
