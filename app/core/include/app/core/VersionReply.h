#pragma once

#include <optional>
#include <string>

/// What the version-information server announced.
struct VersionReply
{
    std::string uri;     ///< where the new version can be downloaded: an http or https address
    std::string version; ///< "major.minor"
};

/// Reads a reply of the version-information server: a JSON object with the
/// numbers "Info"/"Version"/"Major" and "Minor" and the string "Uri". Nothing
/// when a member is missing or of another type, or when "Uri" is not an http
/// or https address; when the text is no JSON, also the parser's message in `error`.
std::optional<VersionReply> ParseVersionReply(std::string const& bytes, std::string* error = nullptr);
