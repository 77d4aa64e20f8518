#pragma once
// The failure of opening a project archive for reading, told apart by its cause.

#include <string>

namespace TrevSAX
{

/// Throws MSAXError::MFileOpenRead when the file at `path` cannot be opened for reading, and an
/// MSAXError::MGenericRead of code 527 that says the file is damaged or no project archive when it can
/// be read but not as a zip archive.
[[noreturn]] void ThrowArchiveOpenRead(std::string const& path);

} // namespace TrevSAX
