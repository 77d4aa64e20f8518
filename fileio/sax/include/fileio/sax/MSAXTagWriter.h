#pragma once

#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MStreamText.h"

#include <string>

/// A scoped element: writes the start tag on construction and the end tag
/// when it goes out of scope; the value operations write its text in between.
/// The tag text is not copied and must outlive the tag writer. A failed write
/// is reported by the value operations and, for the end tag, by the writer's
/// Close.
class MSAXTagWriter
{
public:
    MSAXTagWriter(MSAXWriter& writer, char const* tag);
    ~MSAXTagWriter();
    MSAXTagWriter(MSAXTagWriter const&) = delete;
    MSAXTagWriter& operator=(MSAXTagWriter const&) = delete;

    /// The text, trimmed; false when the writer failed.
    bool WriteValue(std::string const& text);
    /// The number with `precision` digits, in fixed notation when `fixed`.
    bool WriteValue(float const& value, int precision, bool fixed);
    bool WriteValue(double const& value, int precision, bool fixed);
    /// Any other value through MStreamTextOut and its `operator<<`.
    template <class T> bool WriteValue(T const& value)
    {
        MStreamTextOut out;
        out << value;
        return WriteValue(out.str());
    }

    /// True once a value was written.
    bool IsValueWritten() const { return m_value_written; }

private:
    char const* m_tag;
    MSAXWriter& m_writer;
    bool m_value_written = false;
};
