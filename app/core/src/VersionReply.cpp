/*
 * Turns the bytes of a JSON version reply into an address and a "major.minor" text, or nullopt.
 * Parsing, the type checks and the scheme check follow in that order, and of the three failures
 * only the parse fills in the error text.
 */
#include "app/core/VersionReply.h"

#include "app/core/JsonTree.h"

#include <cctype>
#include <stdexcept>

namespace
{
bool StartsWithNoCase(std::string const& text, std::string const& prefix)
{
    if (text.size() <= prefix.size())
        return false;
    // Only text is lowered, so prefix must be passed in lower case.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}
} // namespace

std::optional<VersionReply> ParseVersionReply(std::string const& bytes, std::string* error)
{
    JsonTree root;
    try
    {
        root = JsonTree::Parse(bytes);
    }
    catch (std::runtime_error const& e)
    {
        if (error != nullptr)
            *error = e.what();
        return std::nullopt;
    }
    JsonTree const version = root.GetMember("Info").GetMember("Version");
    JsonTree const major = version.GetMember("Major");
    JsonTree const minor = version.GetMember("Minor");
    JsonTree const address = root.GetMember("Uri");
    if (!major.IsNumber() || !minor.IsNumber() || !address.IsString())
        return std::nullopt;
    std::string uri = address.GetString();
    if (!StartsWithNoCase(uri, "http://") && !StartsWithNoCase(uri, "https://"))
        return std::nullopt;
    return VersionReply{std::move(uri), std::to_string(major.GetInteger()) + "." + std::to_string(minor.GetInteger())};
}
