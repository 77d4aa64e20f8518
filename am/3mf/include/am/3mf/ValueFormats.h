#pragma once

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MMTransformMatrix;

/// The attribute texts of 3MF parts: resource ids, prefixed names, transforms and GUIDs.
namespace Format_3MF
{

/// A resource id of a model part; -1 means not assigned.
using tReferenceID = std::int32_t;

/// `name` when `prefix` is empty, otherwise `prefix` + ":" + `name`.
std::string TagWithPrefix(std::string const& name, std::string const& prefix);

/// The attribute `name` of the current element into `out` (empty when absent); when that is empty
/// and `prefix` is given, the attribute TagWithPrefix(name, *prefix). True when a non-empty text was
/// found.
bool ReadAttribute(MSAXReader& reader, std::string const& name, std::string& out, std::string const* prefix);
/// The same lookup without a copy: a view of the reader's text, valid while the element is handled.
std::string_view AttributeView(MSAXReader& reader, std::string const& name, std::string const* prefix);

/// The same two-step lookup for a number (stream extraction of the reader: a text that does not begin
/// with a number gives 0, one beyond the type's range its nearest limit). True when a text was found;
/// `out` is unchanged otherwise.
template <class T>
bool ReadAttribute(MSAXReader& reader, std::string const& name, T& out, std::string const* prefix)
{
    if (reader.ReadAttribute(out, name))
        return true;
    return prefix != nullptr && reader.ReadAttribute(out, TagWithPrefix(name, *prefix));
}

/// A resource id: the text is converted to a 32-bit signed integer (0 when it is no number, the
/// nearest limit beyond the range). True when the text was found, also when it does not convert.
bool ReadAttribute(MSAXReader& reader, std::string const& name, tReferenceID& out, std::string const* prefix);

/// The whitespace-separated integers of the text appended to `out`, up to the end or the first word
/// that is no integer. False, `out` unchanged, when the text is missing.
bool ReadAttribute(MSAXReader& reader, std::string const& name, std::vector<tReferenceID>& out,
                   std::string const* prefix);

/// The id in decimal ("-1" when not assigned).
std::string FormatID(tReferenceID const& id);

/// The twelve numbers of a 3MF transform: column by column (rows 0 to 2 within a column), the
/// translation last, each with eight decimals, separated by single spaces.
std::string FormatTransformation(MMTransformMatrix const& matrix);

/// The matrix of a 3MF transform text; the identity for an empty text or one that does not start
/// with twelve numbers. Text after the twelfth number is ignored.
MMTransformMatrix ParseTransformation(std::string const& text);

/// ParseTransformation, telling in `problem` what was wrong with a text that is not exactly twelve
/// numbers (what the reader warns of): empty for an empty text or twelve numbers; otherwise, for
/// instance, "a transform of 11 numbers instead of 12: the identity is used".
MMTransformMatrix ParseTransformation(std::string const& text, std::string& problem);

/// A 36-character GUID in lower case; a 38-character one in braces without them, in lower case; any
/// other text unchanged.
std::string FormatGUID(std::string const& text);
/// The text unchanged.
std::string ParseGUID(std::string const& text);

/// An element named prefix + ":" + tag, open while the object lives.
class MSAXTagWriterNS
{
public:
    MSAXTagWriterNS(MSAXWriter& writer, char const* tag, std::string const& prefix);

private:
    std::string _name;
    std::unique_ptr<MSAXTagWriter> _tag;
};

} // namespace Format_3MF
