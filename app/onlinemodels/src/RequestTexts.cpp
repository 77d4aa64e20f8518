/*
 * Builds the bodies and query strings of the requests as plain text. Free text has to pass through
 * JsonEscape for a body or PercentEncode for an address or form, while numbers are written in
 * decimal as they are.
 */
#include "app/onlinemodels/RequestTexts.h"

#include <cstdio>

namespace ModelHarbor::Requests
{

std::string JsonEscape(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    for (char const c : text)
    {
        // Without the unsigned value, a UTF-8 byte such as 0xC3 could be negative where char is
        // signed, fall below 0x20 and be escaped as a control character. This way bytes from 0x80
        // on pass through unchanged.
        unsigned char const u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        }
        else
            out += c;
    }
    return out;
}

// Encodes byte by byte in the form style, with a plus for a space: "nuts & bolts=1+" becomes
// "nuts+%26+bolts%3D1%2B". A real plus must therefore be encoded. The ranges are spelled out so
// that the result does not depend on the locale.
std::string PercentEncode(std::string const& text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    for (char const c : text)
    {
        unsigned char const u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            out += c;
        else if (c == ' ')
            out += '+';
        else
        {
            out += '%';
            // The high four bits come first: 0xE9 gives index 14 and then 9, hence "%E9".
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// Description, tags and title are escaped, so a title of say "hi" cannot close its string early.
// The client test compares the whole body literally, so order and spacing count.
std::string UploadBody(UploadParameters const& p)
{
    std::string tags;
    for (auto const& tag : p.tags)
        tags += "\"" + JsonEscape(tag) + "\",";
    return "{description:\"" + JsonEscape(p.description) + "\",licenseTypeId:" + std::to_string(p.licenseTypeId) +
           ",measurementUnit:" + std::to_string(p.measurementUnit) + ",tags:[" + tags + "],title:\"" +
           JsonEscape(p.title) + "\",visibilityMode:1}";
}

std::string RepairBody(std::int32_t modelId)
{
    return "{modelId:" + std::to_string(modelId) + ", userTimezoneOffset:0}";
}

std::string ModelsQuery(std::uint64_t page, std::uint64_t pageSize, ESortBy sortBy)
{
    // A value outside the two named orders gives an empty word, and the query then ends in
    // "sortBy=".
    char const* word = sortBy == ESortBy::UploadDate ? "UploadDate" : sortBy == ESortBy::Relevance ? "Relevance" : "";
    return "?pageNumber=" + std::to_string(page) + "&pageSize=" + std::to_string(pageSize) + "1437657815752" +
           "&sortBy=" + word;
}

} // namespace ModelHarbor::Requests
