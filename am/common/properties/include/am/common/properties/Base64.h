#pragma once

#include <string>

namespace TrevAM
{

/// `out` becomes the standard Base64 text of `bytes` ("=" padding, no line
/// breaks); no bytes give the empty text.
void EncodeBase64(std::string& out, std::string const& bytes);

/// `out` becomes the bytes of `text`. Characters outside the alphabet (line
/// breaks, blanks) are skipped; the first group holding "=" ends the data; a
/// last group of fewer than four characters is dropped.
void DecodeBase64(std::string const& text, std::string& out);

/// `out` becomes the Base64 text of the whole file at `path`. Throws
/// std::runtime_error("File not found") when there is no file or it cannot be read.
void EncodeFileBase64(std::string& out, std::string const& path);

/// Decodes `text` into the file at `path`, creating its parent folders. The
/// bytes go to a temporary file beside the target, which then replaces it, so
/// an existing file stays whole when anything fails. Throws
/// std::runtime_error("File not found") for an empty path or a file that
/// cannot be written, and Boost's filesystem_error when the folders cannot be made.
void DecodeBase64(std::string const& text, std::string const& path);

} // namespace TrevAM
