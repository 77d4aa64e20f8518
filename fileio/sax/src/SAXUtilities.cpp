/*
 * Small helpers shared by the reading and writing sides: they recognise a file's format from its
 * first bytes, trim and parse element text, check tag names, and copy between files and binary
 * streams. Recognition goes through one prefix reader, so a missing file and a file of another
 * format give the same answer, false. The copy functions return the number of bytes moved, or -1
 * when the file cannot be opened. None of the functions keeps state between calls.
 */
#include "fileio/sax/SAXUtilities.h"

#include "FileHelpers.h"
#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MXMLWriter.h"

#include <cstring>

namespace TrevSAXUtilities
{
namespace
{

constexpr std::size_t kCopyChunk = 1024;

// Succeeds only if all n bytes are there, so a one-byte file is not an archive and a ten-byte file
// is not a database.
bool ReadPrefix(std::string const& path, unsigned char* bytes, std::size_t n)
{
    TrevSAX::FilePtr file(std::fopen(path.c_str(), "rb"));
    return file && std::fread(bytes, 1, n, file.get()) == n;
}

} // namespace

bool IsSAXFileAnArchive(std::string const& path)
{
    unsigned char bytes[2];
    if (!ReadPrefix(path, bytes, sizeof bytes))
        return false;
    return (bytes[0] == 'P' && bytes[1] == 'K') || (bytes[0] == 'Q' && bytes[1] == 'X');
}

bool IsSAXFileADatabase(std::string const& path)
{
    // The closing zero byte is part of the sixteen compared, which is why this is a memcmp over
    // the full size and not a string comparison.
    static char const kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                     'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    unsigned char bytes[16];
    return ReadPrefix(path, bytes, sizeof bytes) && std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

std::string TrimmedElementText(MSAXReader& reader)
{
    std::string text = reader._GetCurrentData();
    auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    std::size_t last = text.size();
    // Stopping at first keeps text that is all blanks from running below it; the result is then
    // empty.
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Accepts the four exact spellings after trimming; "TRUE" or empty text returns false and leaves
// value as the caller set it.
bool ReadFlagElement(MSAXReader& reader, bool& value)
{
    std::string const text = TrimmedElementText(reader);
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
        return false;
    return true;
}

bool WriteFlagElement(MSAXWriter& writer, char const* tag, bool value)
{
    return writer.WriteValue(tag, std::string(value ? "true" : "false"));
}

std::string TrimCharacterData(std::string const& text, bool trim)
{
    // Removes one space at most: "1.5 " becomes "1.5", but two trailing spaces leave one behind.
    if (trim && !text.empty() && text.back() == ' ')
        return text.substr(0, text.size() - 1);
    return text;
}

// The result points into the caller's characters, so it must not outlive them.
std::string_view TrimCharacterData(std::string_view text)
{
    if (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool WriteCharacterData(TrevSAX::MXMLWriterBase& writer, std::string const& text, bool trim)
{
    return writer.WriteCharacterData(trim ? TrimCharacterData(std::string_view(text))
                                          : std::string_view(text));
}

bool IsValidTag(std::string const& tag)
{
    static char const* const kFirst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:";
    return !tag.empty() && std::strchr(kFirst, tag[0]) != nullptr &&
           tag.find_first_of("<> ") == std::string::npos;
}

int CopyFileToStream(std::string const& path, MSAXStreamBinaryOut& out)
{
    TrevSAX::FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    char chunk[kCopyChunk];
    int total = 0;
    for (;;)
    {
        std::size_t const n = std::fread(chunk, 1, sizeof chunk, file.get());
        if (n > 0)
            total += out.WriteBuffer(chunk, static_cast<int>(n));
        // A short read ends the loop. A file of exactly 1024 bytes takes a second pass that reads
        // 0.
        if (n < sizeof chunk)
            break;
    }
    return total;
}

int CopyStreamToFile(MSAXStreamBinaryIn& in, std::string const& path)
{
    TrevSAX::FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    char chunk[kCopyChunk];
    int total = 0;
    for (;;)
    {
        int const n = in.ReadBuffer(chunk, static_cast<int>(sizeof chunk));
        if (n > 0)
            total += static_cast<int>(std::fwrite(chunk, 1, static_cast<std::size_t>(n), file.get()));
        if (n < static_cast<int>(sizeof chunk) || std::ferror(file.get()))
            break;
    }
    // Buffered bytes may fail to reach the disk only at the close, so its result counts. Calling
    // release first keeps the file pointer's owner from closing it again.
    if (std::fclose(file.release()) != 0)
        return -1;
    return total;
}

} // namespace TrevSAXUtilities
