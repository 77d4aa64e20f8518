/*
 * Converts between the text of XML attributes and the values behind them: names with prefixes,
 * ids, transforms and GUIDs. The readers share AttributeView for the lookup, and the typed ones go
 * through the string overload of ReadAttribute before they parse. Transforms are written and
 * parsed with the same element order, so the two functions must change together.
 */
#include "am/3mf/ValueFormats.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace Format_3MF
{

std::string TagWithPrefix(std::string const& name, std::string const& prefix)
{
    // "path" with prefix "p" gives "p:path"; an empty prefix adds no colon.
    return prefix.empty() ? name : prefix + ":" + name;
}

std::string_view AttributeView(MSAXReader& reader, std::string const& name, std::string const* prefix)
{
    std::string_view const plain = reader._AttributeView(name);
    // The plain name wins, and an attribute that is present but empty counts as missing, so the
    // prefixed name is tried then too.
    if (!plain.empty() || prefix == nullptr)
        return plain;
    return reader._AttributeView(TagWithPrefix(name, *prefix));
}

bool ReadAttribute(MSAXReader& reader, std::string const& name, std::string& out, std::string const* prefix)
{
    // A missing attribute also empties `out`.
    out.assign(AttributeView(reader, name, prefix));
    return !out.empty();
}

// Leaves `out` alone when the attribute is missing or empty. True means that there was text, not
// that it was a number: text without a leading number gives 0.
bool ReadAttribute(MSAXReader& reader, std::string const& name, tReferenceID& out, std::string const* prefix)
{
    std::string text;
    if (!ReadAttribute(reader, name, text, prefix))
        return false;
    std::istringstream in(text);
    tReferenceID value = 0;
    in >> value;
    out = value;
    return true;
}

bool ReadAttribute(MSAXReader& reader, std::string const& name, std::vector<tReferenceID>& out,
                   std::string const* prefix)
{
    std::string text;
    if (!ReadAttribute(reader, name, text, prefix))
        return false;
    std::istringstream in(text);
    tReferenceID value = 0;
    // Appends without clearing `out` and stops at the first text that is no number: "1 2 ? 3" adds
    // 1 and 2.
    while (in >> value)
        out.push_back(value);
    return true;
}

std::string FormatID(tReferenceID const& id)
{
    return std::to_string(id);
}

std::string FormatTransformation(MMTransformMatrix const& matrix)
{
    std::string text;
    char number[64];
    for (unsigned short k = 0; k < 12; ++k)
    {
        // The first index runs fastest: k = 0, 1, 2 give (0,0), (1,0), (2,0), and k = 9 to 11 give
        // the elements with second index 3.
        std::snprintf(number, sizeof number, "%.8f", matrix.GetElement(k % 3, k / 3, false));
        if (k > 0)
            text += ' ';
        text += number;
    }
    return text;
}

MMTransformMatrix ParseTransformation(std::string const& text)
{
    std::string problem;
    return ParseTransformation(text, problem);
}

// Always returns a usable matrix; `problem` stays empty when there is nothing to report. Empty
// text counts as no transform and is not a problem.
MMTransformMatrix ParseTransformation(std::string const& text, std::string& problem)
{
    problem.clear();
    MMTransformMatrix matrix;
    if (text.empty())
        return matrix;
    std::istringstream in(text);
    // The numbers are collected first, so a text that fails halfway leaves no partly filled
    // matrix.
    double values[12];
    int read = 0;
    for (double& value : values)
    {
        if (!(in >> value))
        {
            // Out-of-range and non-finite texts ("nan", "1e400") do not extract either.
            in.clear();
            // With the error state cleared, a second extraction tells bad text from missing text.
            // "1 0 ?" reports number 3 as "?", while "1 0" has nothing left and reports 2 numbers.
            std::string rest;
            problem = in >> rest ? "a transform whose number " + std::to_string(read + 1) + " (\"" + rest +
                                       "\") is no finite number: the identity is used"
                                 : "a transform of " + std::to_string(read) +
                                       " numbers instead of 12: the identity is used";
            return MMTransformMatrix();
        }
        ++read;
    }
    std::string rest;
    // Any text after the twelfth number is reported, but the matrix is still used.
    if (in >> rest)
        problem = "a transform of more than 12 numbers: the first 12 are used";
    for (unsigned short k = 0; k < 12; ++k)
        matrix.SetElement(k % 3, k / 3, values[k], false);
    // The elements were set one by one, so the class and the inverse are worked out once all
    // twelve are in place.
    matrix.VerifyAndSetClass();
    matrix.ComputeInverse();
    return matrix;
}

// Accepts the bare form of 36 characters and the braced form of 38, dropping the braces. Only
// length and braces are checked; other text comes back unchanged, its case included.
std::string FormatGUID(std::string const& text)
{
    auto lower = [](std::string value) {
        // tolower is undefined for negative values, so each character passes through unsigned
        // char.
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value;
    };
    if (text.size() == 36)
        return lower(text);
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        return lower(text.substr(1, 36));
    return text;
}

std::string ParseGUID(std::string const& text)
{
    return text;
}

// `_tag` is built from `_name`, so the class has to declare `_name` first.
MSAXTagWriterNS::MSAXTagWriterNS(MSAXWriter& writer, char const* tag, std::string const& prefix)
    : _name(prefix + ":" + tag), _tag(std::make_unique<MSAXTagWriter>(writer, _name.c_str()))
{
}

} // namespace Format_3MF
