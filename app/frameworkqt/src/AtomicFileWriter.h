#pragma once

#include <cstddef>
#include <string>

/// Writes a file that replaces `path` only when complete: the bytes go to a
/// new temporary file beside it, which Commit renames over the path. Every
/// write and the close are checked; until Commit succeeds an earlier file at
/// the path stays as it was. The destructor discards what was not committed.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter const&) = delete;
    AtomicFileWriter& operator=(AtomicFileWriter const&) = delete;

    /// Makes the temporary file (discarding an earlier one); false when it
    /// cannot be made.
    bool Open(std::string const& path);
    /// Appends the bytes; false (and every later call false) when a write fails.
    bool Write(char const* data, std::size_t size);
    /// Closes the file and renames it over the path; false when anything failed.
    bool Commit();
    /// Removes the temporary file.
    void Discard();

private:
    std::string _path;
    std::string _temporary;
    int _fd = -1;
    bool _failed = false;
};
