#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// Locating the record signatures of a zip archive on disk, so that the
// alternative signature form ("QX" in place of "PK" on the local, central and
// end records) can be written and read while minizip does the zip work on the
// standard form, and finding the sizes and offsets that central headers leave to
// Zip64 extra fields. Positions are absolute byte offsets in the file.
namespace ZipRecordSites
{

// The layout of an archive on disk does not make sense.
class LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The Zip64 records of an archive are damaged: a size or offset they hold is missing, truncated or
// lies outside the file. Such an archive is not read.
class Zip64Error : public LayoutError
{
public:
    using LayoutError::LayoutError;
};

// One four-byte record signature in the file.
struct Site
{
    std::uint64_t position = 0; // offset of the signature's first byte
    bool alternative = false;   // true when it begins with "QX", false for "PK"
};

// A 32-bit size or offset field of a central header that holds 0xFFFFFFFF, with the value its
// Zip64 extra field gives.
struct DeferredField
{
    std::uint64_t position = 0; // offset of the field's first byte
    std::uint64_t value = 0;
};

// Every record whose signature the two forms spell differently, and every field left to Zip64.
struct Sites
{
    Site endRecord;                      // the end-of-central-directory record
    std::vector<Site> central;           // central directory headers, in directory order
    std::vector<Site> local;             // local headers, in directory order
    std::vector<DeferredField> deferred; // in directory order
};

// Reads the layout of the archive in the open file `fd` (which is not moved:
// positioned reads only). Accepts either letter pair on each record. Every
// count and offset read is checked against the file's size before use.
// Throws Zip64Error when its Zip64 records are damaged (a deferred field
// without its value, a Zip64 offset outside the file, a Zip64 compressed size
// past the end of the file) and LayoutError when the file is otherwise not a
// readable archive.
Sites Scan(int fd);

// Rewrites every standard signature of the archive in `fd` to the alternative
// form. Throws LayoutError on a damaged layout or a failed write.
void RewriteToAlternative(int fd);

} // namespace ZipRecordSites
