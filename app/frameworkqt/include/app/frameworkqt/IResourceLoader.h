#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

/// Reads files compiled into the program as Qt resources (path without the
/// leading ":/"). Stateless; usable from any thread.
class IResourceLoader
{
public:
    virtual ~IResourceLoader() = default;
    /// A stream over the resource's bytes, owned by the caller; null when the
    /// resource is missing, empty or cannot be read.
    virtual std::unique_ptr<std::istream> Load(std::string const& path) = 0;
    /// Replaces the contents of `data` with the resource's bytes; false (and
    /// `data` empty) when the resource is missing, empty or cannot be read whole.
    virtual bool Load(std::string const& path, std::vector<unsigned char>& data) = 0;
};

std::unique_ptr<IResourceLoader> CreateResourceLoader();
