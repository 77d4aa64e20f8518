#include "fileio/sax/Base64.h"

#include "fileio/sax/MSAXBinaryStream.h"

namespace TrevSAX
{
namespace
{

char const kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for characters outside the alphabet, 64 for the padding character.
int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 64;
    return -1;
}

void EncodeGroup(unsigned char b0, unsigned char b1, unsigned char b2, std::size_t bytes, std::string& out)
{
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += bytes > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out += bytes > 2 ? kAlphabet[b2 & 63] : '=';
}

// A stream that collects bytes in memory.
class VectorStream : public MSAXStreamBinaryOut
{
public:
    explicit VectorStream(std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    using MSAXStreamBinaryOut::WriteBuffer;
    int WriteBuffer(char const* data, int size) override
    {
        m_bytes.insert(m_bytes.end(), data, data + size);
        return size;
    }
    void StartWritingBits() override {}
    void StopWritingBits() override {}
    void WriteBit(bool) override {}

private:
    std::vector<unsigned char>& m_bytes;
};

} // namespace

void Base64Encoder::Add(unsigned char const* data, std::size_t size, std::string& out)
{
    std::size_t i = 0;
    out.reserve(out.size() + (size + m_count) / 3 * 4 + 4);
    while (m_count > 0 && m_count < 3 && i < size)
    {
        if (m_count == 2)
        {
            EncodeGroup(m_pending[0], m_pending[1], data[i++], 3, out);
            m_count = 0;
            break;
        }
        m_pending[m_count++] = data[i++];
    }
    for (; i + 3 <= size; i += 3)
        EncodeGroup(data[i], data[i + 1], data[i + 2], 3, out);
    for (; i < size; ++i)
        m_pending[m_count++] = data[i];
}

void Base64Encoder::Finish(std::string& out)
{
    if (m_count == 0)
        return;
    EncodeGroup(m_pending[0], m_count > 1 ? m_pending[1] : 0, 0, m_count, out);
    m_count = 0;
}

std::string Base64Encoder::Encode(unsigned char const* data, std::size_t size)
{
    Base64Encoder encoder;
    std::string text;
    encoder.Add(data, size, text);
    encoder.Finish(text);
    return text;
}

bool Base64Decoder::_Emit(unsigned char byte)
{
    char const c = static_cast<char>(byte);
    if (m_out.WriteBuffer(&c, 1) != 1)
        m_ok = false;
    return m_ok;
}

bool Base64Decoder::Add(char const* text, std::size_t size)
{
    for (std::size_t i = 0; i < size && !m_finished; ++i)
    {
        if (ValueOf(text[i]) < 0)
            continue;
        m_group[m_count++] = text[i];
        if (m_count < 4)
            continue;
        m_count = 0;
        auto value = [](char c) { return static_cast<unsigned>(ValueOf(c) & 63); };
        unsigned const a = value(m_group[0]), b = value(m_group[1]), c = value(m_group[2]),
                       d = value(m_group[3]);
        _Emit(static_cast<unsigned char>((a << 2) | (b >> 4)));
        if (m_group[2] == '=')
        {
            m_finished = true;
            break;
        }
        _Emit(static_cast<unsigned char>(((b << 4) | (c >> 2)) & 0xFF));
        if (m_group[3] == '=')
        {
            m_finished = true;
            break;
        }
        _Emit(static_cast<unsigned char>(((c << 6) | d) & 0xFF));
    }
    return m_ok;
}

std::vector<unsigned char> Base64Decoder::Decode(std::string const& text)
{
    std::vector<unsigned char> bytes;
    VectorStream stream(bytes);
    Base64Decoder decoder(stream);
    decoder.Add(text.data(), text.size());
    return bytes;
}

} // namespace TrevSAX
