#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// Locating the record signatures of a zip archive on disk, so that the
// alternative signature form ("QX" in place of "PK" on the local, central and
// end records) can be written and read while minizip does the zip work on the
// standard form. Positions are absolute byte offsets in the file.
namespace ZipRecordSites
{

// The layout of an archive on disk does not make sense.
class LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One four-byte record signature in the file.
struct Site
{
    std::uint64_t position = 0; // offset of the signature's first byte
    bool alternative = false;   // true when it begins with "QX", false for "PK"
};

// Every record whose signature the two forms spell differently.
struct Sites
{
    Site endRecord;            // the end-of-central-directory record
    std::vector<Site> central; // central directory headers, in directory order
    std::vector<Site> local;   // local headers, in directory order
};

// Reads the layout of the archive in the open file `fd` (which is not moved:
// positioned reads only). Accepts either letter pair on each record. Every
// count and offset read is checked against the file's size before use.
// Throws LayoutError when the file is not a readable archive.
Sites Scan(int fd);

// Sorted positions of the signatures that begin with "QX".
std::vector<std::uint64_t> AlternativePositions(Sites const& sites);

// Rewrites every standard signature of the archive in `fd` to the alternative
// form. Throws LayoutError on a damaged layout or a failed write.
void RewriteToAlternative(int fd);

// Makes the bytes [position, position + n) just read into `data` show "PK"
// wherever they overlap the first two bytes of a signature listed in
// `alternativePositions` (sorted).
void TranslateRead(std::vector<std::uint64_t> const& alternativePositions, std::uint64_t position,
                   unsigned char* data, std::size_t n);

} // namespace ZipRecordSites
