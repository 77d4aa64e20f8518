#pragma once

#include "am/3mf/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Format_3MF
{

class PackageRead;
class PackageWrite;

/// How a package is written.
struct PackageWriteOptions
{
    struct Unofficial
    {
        /// XML parts in UTF-16 with a byte-order mark instead of UTF-8.
        bool utf16 = false;
        /// Mesh vertices and triangles as binary records in a binary part beside the model part.
        bool binaryMesh = false;
        /// Material-extension attributes written with the material prefix.
        bool materialPrefix = false;
    } unofficial;
    struct Package
    {
    } package;
    struct Thumbnails
    {
        /// A PNG file on disk stored as the package thumbnail; empty for none.
        std::string path;
    } thumbnails;
    struct Objects
    {
        /// Every new object goes into a model part of its own.
        bool separateParts = false;
    } objects;
    struct SliceStacks
    {
        /// Slice stacks are split into related slice model parts.
        bool split = false;
        /// Kept with the options.
        std::int64_t sliceCount = 50;
    } sliceStacks;
    struct Production
    {
        /// Production-extension UUIDs are written.
        bool production = false;
    } production;
    struct PrintTicket
    {
        /// A build-ticket file on disk (empty for none), its extension, content type and relationship type.
        std::string path;
        std::string extension;
        std::string contentType;
        std::string relationType;
        /// Types the ticket at `ticketPath` as this system's build ticket.
        void InitForTrevalisBuildTicket(std::string const& ticketPath);
    } printTicket;
};

/// How a package is read.
struct PackageReadOptions
{
    struct Package
    {
        /// A required extension that the reader does not implement is an error; off, a warning and the
        /// package is read as far as the reader understands it.
        bool strict = true;
    } package;
};

/// Every write option, and the writer while a part is written.
struct PackageWriteContext : PackageWriteOptions
{
    explicit PackageWriteContext(PackageWriteOptions const& options) : PackageWriteOptions(options) {}
    /// The package writer; set before a part's Write.
    PackageWrite* writer = nullptr;
};

/// What every part sees while the package is read, and what reading found.
struct PackageReadContext
{
    explicit PackageReadContext(PackageReadOptions const& options) : strict(options.package.strict) {}
    /// From the read options.
    bool strict = false;
    /// The package reader.
    PackageRead* reader = nullptr;
    /// 0 none, 1 the root model was not found, 2 a required part is missing from the archive.
    std::int32_t errorCode = 0;
    std::vector<Message> errors;
    /// What was read leniently: references that name nothing, repaired or ignored values.
    std::vector<Message> warnings;

    /// Appends a warning.
    void Warn(std::string text) { warnings.push_back({std::move(text)}); }
};

} // namespace Format_3MF
