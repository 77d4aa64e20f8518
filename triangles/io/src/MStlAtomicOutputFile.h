#pragma once

#include "common/filesystem/MFile.h"

#include <memory>
#include <string>

// A file written under a temporary name in the target's folder and renamed over the target only when
// it is committed after every write succeeded; otherwise the temporary is removed and an existing
// target stays as it was.
class MStlAtomicOutputFile
{
public:
    explicit MStlAtomicOutputFile(std::string target) : _target(std::move(target)) {}
    // Discards an uncommitted file.
    ~MStlAtomicOutputFile();
    MStlAtomicOutputFile(MStlAtomicOutputFile const&) = delete;
    MStlAtomicOutputFile& operator=(MStlAtomicOutputFile const&) = delete;

    // Creates the temporary file for binary or text writing with a 256 KiB buffer; false when it
    // cannot be created.
    bool Open(bool text);
    // The open file.
    MFile& File() { return _file; }
    // Closes the file and renames it over the target; false (temporary removed) when the close or the
    // rename failed.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    std::string _target;
    std::string _temporary;
    MFile _file{MFile::DefaultBufferSize};
    bool _open = false;
};
