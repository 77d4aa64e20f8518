#pragma once

#include "am/3mf/Exception.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Format_3MF
{

struct PackageReadContext;
struct PackageWriteContext;

/// The name of a part of a package. A leading "/" is allowed; the zip entry is the name with one
/// leading "/" removed.
class PackageFile
{
public:
    virtual ~PackageFile() = default;
    std::string const& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// The zip entry name of the part.
    std::string GetEntryName() const;

private:
    std::string _name;
};

/// Takes the next piece of a part's data.
using PartPieces = std::function<void(unsigned char const*, std::size_t)>;
/// The data of a part handed over as it is read: each call gives every byte, from the first, in
/// order, to the function it is passed (a reader calls it again to look back at the part). It throws
/// when the data cannot be read whole; it hands on every piece first, and what the function it is
/// passed throws goes through.
using PartSource = std::function<void(PartPieces const&)>;

/// A part of a package that the package writer writes and the package reader reads.
class IPackageFile : public PackageFile
{
public:
    /// Whether the part reads its data as it is handed over (ReadPieces) instead of from a file.
    bool ReadsPieces() const { return _OnReadsPieces(); }
    /// Reads the part from the data `source` hands over; throws Exception on a format error.
    void ReadPieces(PartSource const& source, PackageReadContext* ctx) { _OnReadPieces(source, ctx); }
    /// Whether the part's data is a file of its own on disk; stores its path in `path` when given.
    bool FileIsExternal(std::string* path) const { return _OnFileIsExternal(path); }
    /// Reads the part from the file at `path`; throws Exception on a format error.
    void Read(std::string const& path, PackageReadContext* ctx) { _OnRead(path, ctx); }
    /// Writes the part into the file at `path`; false when it could not be written.
    bool Write(std::string const& path, PackageWriteContext* ctx) { return _OnWrite(path, ctx); }

protected:
    virtual bool _OnFileIsExternal(std::string* path) const
    {
        (void)path;
        return false;
    }
    virtual bool _OnReadsPieces() const { return false; }
    /// Only called when _OnReadsPieces answers true; a part that says so and does not read pieces
    /// fails its read rather than reading as empty.
    virtual void _OnReadPieces(PartSource const& source, PackageReadContext* ctx)
    {
        (void)source;
        (void)ctx;
        throw Exception("3mf part \"" + GetName() + "\" cannot be read as it is decompressed");
    }
    virtual void _OnRead(std::string const& path, PackageReadContext* ctx) = 0;
    virtual bool _OnWrite(std::string const& path, PackageWriteContext* ctx) = 0;
};

} // namespace Format_3MF
