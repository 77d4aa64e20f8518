#pragma once

#include "slices/slicedata/M2DSliceSax.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SliceSax
{
// Throws the reader's format error.
[[noreturn]] void FormatError(std::string const& what);
// Logs a failed write.
void LogWriteFailure(std::string const& what);
// The current element's text without surrounding blanks.
std::string Text(MSAXReader& reader);

template <class T> bool Parse(std::string const& text, T& value)
{
    if (text.empty())
        return false;
    char const* end = text.data() + text.size();
    auto const r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}
template <class T> bool ReadNumber(MSAXReader& reader, T& value) { return Parse(Text(reader), value); }
bool ReadBool(MSAXReader& reader, bool& value);
bool WriteNumber(MSAXWriter& writer, char const* tag, long long value);
bool WriteBool(MSAXWriter& writer, char const* tag, bool value);

// Writes the coordinate element `tag` with the values (perEntry values an entry) to the named blob (a
// new one when empty). False, nothing written, when a value does not fit 32 bits.
bool WriteCoordinates(MSAXWriter& writer, char const* tag, int dim, int perEntry, std::vector<std::int64_t> const& values,
                      std::string const& blobName);

// One child of a coordinate element; empty when the tag is not the element's or one of its children.
// `store` gets the values read from "Data" (count × perEntry of them).
std::optional<bool> HandleCoordinates(std::string const& tag, MSAXReader& reader, char const* coordTag, int dim,
                                      int perEntry, M2DSliceSaxCoordinates& coords,
                                      std::function<void(std::vector<std::int64_t> const&)> const& store);

char const* NameOrNull(std::string const& name);
} // namespace SliceSax
