#pragma once
// The two failures the file operations report, and the extension test they share.

#include <exception>
#include <string>

namespace TrevBuilder::Operations
{

class InvalidFileExtensionException final : public std::exception
{
public:
    char const* what() const noexcept override { return "Invalid file extension."; }
};

class InvalidFileFormatException final : public std::exception
{
public:
    char const* what() const noexcept override { return "Invalid file format."; }
};

/// True when `path` has at least four characters and ends in `extension` ("." and three letters), in
/// any letter case.
bool HasFileExtension(std::string const& path, std::string const& extension);

} // namespace TrevBuilder::Operations
