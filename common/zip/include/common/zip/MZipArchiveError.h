#pragma once

#include <string>

/// Exceptions thrown by the entry operations of MZipArchive. All classes of the
/// family derive from MGeneric; each carries a fixed message and a detail (the
/// entry name concerned).
namespace MZipArchiveError
{

/// Root of the family: any failure of an entry operation.
class MGeneric
{
public:
    /// Stores the message (what went wrong) and the detail (usually the entry name).
    MGeneric(std::string const& message, std::string const& detail);
    virtual ~MGeneric() = default;

    /// The fixed text of the failure kind, e.g. "File not Found".
    std::string const& GetMessage() const { return _message; }
    /// The entry name (or other detail) the failure concerns.
    std::string const& GetDetail() const { return _detail; }

private:
    std::string _message;
    std::string _detail;
};

/// An entry to read or extract is not in the archive or cannot be opened.
/// Message "File not Found".
class MFileNotFound : public MGeneric
{
public:
    explicit MFileNotFound(std::string const& detail);
};

/// A new entry cannot be started in the archive open for writing.
/// Message "Error while creating file".
class MFileNotCreated : public MGeneric
{
public:
    explicit MFileNotCreated(std::string const& detail);
};

/// Reading an entry's data failed, or extracting an entry to disk failed.
/// Message "Error while decompressing".
class MDeflate : public MGeneric
{
public:
    explicit MDeflate(std::string const& detail);
};

/// Writing data into an entry failed. Message "Error while compressing".
class MInflate : public MGeneric
{
public:
    explicit MInflate(std::string const& detail);
};

/// An archive or one of its entries breaks a rule that extraction applies to
/// archives from outside (a duplicate name, overlapping entry data, a size
/// the data does not keep to, an entry that expands too much, the extraction
/// limit or the free space of the target). The message names the rule, the
/// detail the entry.
class MRefused : public MGeneric
{
public:
    MRefused(std::string const& rule, std::string const& detail);
};

} // namespace MZipArchiveError
