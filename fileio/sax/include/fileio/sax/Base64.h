#pragma once

#include <cstddef>
#include <string>
#include <vector>

class MSAXStreamBinaryOut;

namespace TrevSAX
{

/// Base64 text of blob bytes (standard alphabet, "=" padding, no line
/// breaks), produced piece by piece so that large blobs stream through.
class Base64Encoder
{
public:
    /// Appends the characters of every complete group of three bytes to `out`
    /// and keeps up to two bytes for the next call.
    void Add(unsigned char const* data, std::size_t size, std::string& out);
    /// Appends the last, padded group (nothing when no byte is pending).
    void Finish(std::string& out);

    /// The whole text of `data`.
    static std::string Encode(unsigned char const* data, std::size_t size);

private:
    unsigned char m_pending[2] = {};
    std::size_t m_count = 0;
};

/// Decodes base64 text into a blob stream. Characters outside the alphabet
/// (line breaks, blanks) are skipped; decoding ends at the first "=" of a
/// group and later characters are ignored; an unfinished group at the end is
/// dropped.
class Base64Decoder
{
public:
    explicit Base64Decoder(MSAXStreamBinaryOut& out) : m_out(out) {}

    /// Decodes `size` characters; false once a write to the stream came up short.
    bool Add(char const* text, std::size_t size);
    /// True after the padding that ends the data was seen.
    bool IsFinished() const { return m_finished; }

    /// The bytes of a whole text.
    static std::vector<unsigned char> Decode(std::string const& text);

private:
    bool _Emit(unsigned char byte);

    MSAXStreamBinaryOut& m_out;
    char m_group[4] = {};
    std::size_t m_count = 0;
    bool m_finished = false;
    bool m_ok = true;
};

} // namespace TrevSAX
