/*
 * Writes XML as a stream of small fragments, from tags and escaped text down to buffered file
 * writes. The Write methods build a fragment in m_fragment, _WriteDirect checks it and encodes it
 * as UTF-8 or UTF-16, and _Emit passes it to _WriteData or gathers it for an encryptor that needs
 * the whole document. A start tag is left without its '>' so that attributes can follow;
 * m_start_tag_open makes the next content call supply it. Write failures are remembered in
 * m_failed, and Close has to run last to push out what is buffered and report them.
 */
#include "fileio/sax/MXMLWriter.h"

#include "fileio/sax/MSAXError.h"

#include <utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace TrevSAX
{
namespace
{

using namespace std::string_view_literals;

bool IsControlToReplace(unsigned char c)
{
    return c >= 0x01 && c <= 0x1F && c != 0x09 && c != 0x0A && c != 0x0D;
}

// True when every byte is ASCII (always valid UTF-8). Eight bytes are looked at in one word: most
// fragments are markup and numbers, checked by the million.
bool IsAscii(std::string_view text)
{
    char const* it = text.data();
    std::size_t left = text.size();
    std::uint64_t bits = 0;
    for (; left >= 8; left -= 8, it += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, it, 8);
        // The words are only OR-ed together, so a top bit set in one byte survives to the single
        // test at the end. The last 0 to 7 bytes land in the lowest byte, which the mask covers
        // too.
        bits |= word;
    }
    for (; left > 0; --left, ++it)
        bits |= static_cast<unsigned char>(*it);
    return (bits & 0x8080808080808080ull) == 0;
}

// `out` becomes the pieces one after the other, laid out in its buffer without a temporary.
void Compose(std::string& out, std::initializer_list<std::string_view> pieces)
{
    // No piece may point into out, because the resize can move or cut its buffer before the
    // copying starts.
    std::size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    out.resize(size);
    char* at = out.data();
    for (std::string_view piece : pieces)
    {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    }
}

// True when the byte needs a look by the escaper: markup characters, control characters and the
// lead byte of U+FFFE/U+FFFF.
bool NeedsEscaping(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '&' || c == '<' || c == '>' || c == 0xEF;
}

// True when the text goes out as it is: ASCII without anything to escape.
bool IsPlainText(std::string_view text)
{
    for (char c : text)
    {
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || NeedsEscaping(byte))
            return false;
    }
    return true;
}

// The size of the next output buffer flush: a document is written in many small fragments.
constexpr std::size_t kOutputBuffer = 1 << 16;

} // namespace

// Members are initialised in the order of their declaration, so m_encryptor must be declared
// before m_needs_full_buffer, which reads it.
MXMLWriterBase::MXMLWriterBase(EXMLEncoding encoding)
    : m_encryptor(
          TrevSDK::FileIO::Encryption::CreateNewEncryptor(TrevSDK::FileIO::Encryption::eEncryptionNone)),
      m_needs_full_buffer(m_encryptor->DoesNeedFullBuffer()), m_encoding(encoding)
{
}

MXMLWriterBase::MXMLWriterBase(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor,
                               EXMLEncoding encoding)
    : m_encryptor(std::move(encryptor)), m_encoding(encoding)
{
    // A null encryptor is replaced first; the flag below is read from whichever encryptor is then
    // in use.
    if (!m_encryptor)
        m_encryptor.reset(
            TrevSDK::FileIO::Encryption::CreateNewEncryptor(TrevSDK::FileIO::Encryption::eEncryptionNone));
    m_needs_full_buffer = m_encryptor->DoesNeedFullBuffer();
}

MXMLWriterBase::~MXMLWriterBase() = default;

// With an encryptor that needs the full document this only gathers bytes, so file errors do not
// show before Close.
bool MXMLWriterBase::_Emit(void const* data, std::size_t size)
{
    bool ok = true;
    if (m_needs_full_buffer)
        m_full_buffer.append(static_cast<char const*>(data), size);
    else
        ok = _WriteData(data, size);
    if (!ok)
        m_failed = true;
    return ok;
}

// Expects UTF-8 whatever the output encoding. A refused fragment is left out whole, as _Emit is
// reached only after all of it has been checked.
bool MXMLWriterBase::_WriteDirect(std::string_view text)
{
    if (text.empty())
        return true;
    // Bytes that are not UTF-8 would make a file the reader rejects: refuse
    // the fragment instead of copying or dropping them silently.
    if (m_encoding == eXMLEncodingUTF8)
    {
        if (!IsAscii(text) && !utf8::is_valid(text.begin(), text.end()))
        {
            m_failed = true;
            return false;
        }
        return _Emit(text.data(), text.size());
    }
    if (m_encoding == eXMLEncodingUTF16)
    {
        // Little-endian code units, decoded in one pass: markup and numbers are ASCII, the rest goes
        // through the checked decoder, which refuses every invalid form.
        // Each UTF-8 byte gives at most two bytes of UTF-16.
        m_encoded.resize(text.size() * 2);
        char* out = m_encoded.data();
        char const* it = text.data();
        char const* const end = it + text.size();
        try
        {
            while (it != end)
            {
                auto const c = static_cast<unsigned char>(*it);
                if (c < 0x80)
                {
                    out[0] = static_cast<char>(c);
                    out[1] = '\0';
                    out += 2;
                    ++it;
                    continue;
                }
                std::uint32_t const code = utf8::next(it, end);
                auto const put = [&out](std::uint32_t unit) {
                    out[0] = static_cast<char>(unit & 0xFF);
                    out[1] = static_cast<char>(unit >> 8);
                    out += 2;
                };
                if (code < 0x10000)
                {
                    put(code);
                }
                else
                {
                    // Splits a code point above U+FFFF into a surrogate pair; 0xD7C0 is 0xD800
                    // less 0x10000 >> 10. U+1F600 gives 0x7D + 0xD7C0 = 0xD83D and 0x200 | 0xDC00
                    // = 0xDE00.
                    put((code >> 10) + 0xD7C0);
                    put((code & 0x3FF) | 0xDC00);
                }
            }
        }
        catch (utf8::exception const&)
        {
            m_failed = true;
            return false;
        }
        return _Emit(m_encoded.data(), static_cast<std::size_t>(out - m_encoded.data()));
    }
    m_failed = true;
    return false;
}

// Appends to out and leaves its content in place, which lets callers put '>' or an attribute name
// in front. For "a<b" the plain run is 1 byte, and the loop then adds "&lt;" and "b".
void MXMLWriterBase::_Escape(std::string_view text, std::string& out) const
{
    // Most text (numbers, names) holds nothing to escape: it is copied in one piece.
    std::size_t plain = 0;
    while (plain < text.size() && !NeedsEscaping(static_cast<unsigned char>(text[plain])))
        ++plain;
    out.append(text.data(), plain);
    if (plain == text.size())
        return;
    out.reserve(out.size() + text.size() + text.size() / 8);
    for (std::size_t i = plain; i < text.size(); ++i)
    {
        auto const c = static_cast<unsigned char>(text[i]);
        switch (c)
        {
        case '"':
            out += "&quot;";
            continue;
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        default:
            break;
        }
        bool invalid = IsControlToReplace(c);
        std::size_t length = 1;
        // U+FFFE and U+FFFF are valid UTF-8 but no XML characters.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
             static_cast<unsigned char>(text[i + 2]) == 0xBF))
        {
            invalid = true;
            length = 3;
        }
        if (!invalid)
        {
            out += static_cast<char>(c);
            continue;
        }
        // A value of 0 means that no replacement was set. The throw comes before anything of the
        // fragment is emitted.
        if (m_replacement == 0)
            throw TrevSDK::FileIO::MSAXError::MInvalidXMLChar();
        out += static_cast<char>(m_replacement);
        // The three bytes of U+FFFE or U+FFFF become one replacement: this skips two of them and
        // the loop steps over the third.
        i += length - 1;
    }
}

bool MXMLWriterBase::_WriteCharacterData(std::string_view text, bool close_start_tag)
{
    m_fragment.clear();
    if (close_start_tag)
        m_fragment.push_back('>');
    _Escape(text, m_fragment);
    return _WriteDirect(m_fragment);
}

bool MXMLWriterBase::_WriteXMLHeader()
{
    return _WriteDirect(m_encoding == eXMLEncodingUTF8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                                                       : "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>");
}

bool MXMLWriterBase::WriteXMLHeader()
{
    if (m_encoding == eXMLEncodingUTF16)
    {
        // The byte order mark of little-endian UTF-16. It goes through _Emit because _WriteDirect
        // would take the two bytes for UTF-8 text and refuse them.
        unsigned char const bom[2] = {0xFF, 0xFE};
        if (!_Emit(bom, 2))
            return false;
    }
    return _WriteXMLHeader();
}

// Leaves the tag open. Start a, attribute x with value 1, start b, end b goes out as <a, then
// x="1" after a space, then ><b, then ></b>.
bool MXMLWriterBase::WriteStartTag(char const* tag)
{
    if (!_IsValidTag(tag))
        return false;
    Compose(m_fragment, {m_start_tag_open ? "><"sv : "<"sv, tag});
    bool const ok = _WriteDirect(m_fragment);
    m_start_tag_open = true;
    return ok;
}

// Belongs directly after WriteStartTag or another attribute, while the tag is still open. A null
// value is written as an empty one; the name is not escaped.
bool MXMLWriterBase::WriteAttribute(char const* name, char const* value)
{
    if (name == nullptr)
        return false;
    // Name, value and quotes go out as one fragment, so an attribute is written whole or not at all.
    Compose(m_fragment, {" "sv, name, "=\""sv});
    if (value != nullptr)
        _Escape(value, m_fragment);
    m_fragment += '"';
    return _WriteDirect(m_fragment);
}

// Even an empty text closes an open start tag, since the fragment then holds the '>'.
bool MXMLWriterBase::WriteCharacterData(std::string_view text)
{
    bool const ok = _WriteCharacterData(text, m_start_tag_open);
    m_start_tag_open = false;
    return ok;
}

// An element without content comes out as <a></a>, not in the short form. The tag is not compared
// with the one that was started, so the caller keeps the nesting right.
bool MXMLWriterBase::WriteEndTag(char const* tag)
{
    if (!_IsValidTag(tag))
        return false;
    Compose(m_fragment, {m_start_tag_open ? "></"sv : "</"sv, tag, ">"sv});
    bool const ok = _WriteDirect(m_fragment);
    m_start_tag_open = false;
    return ok;
}

bool MXMLWriterBase::WriteTextElement(char const* tag, std::string_view text)
{
    // The tag is tested before the view is made, because a string_view must not be built from a
    // null pointer. A null data pointer then marks a refused tag.
    std::string_view const name = _IsValidTag(tag) ? std::string_view(tag) : std::string_view();
    if (name.data() == nullptr || !IsAscii(name) || !IsPlainText(text))
    {
        WriteStartTag(tag);
        bool const ok = WriteCharacterData(text);
        WriteEndTag(tag);
        return ok;
    }
    // "><" or "<", the name, ">", the text, "</", the name, ">": laid out in one go.
    std::size_t const open = m_start_tag_open ? 1 : 0;
    // The 5 counts the fixed characters of <, >, </ and >. Tag "v" with text "12" needs 2 + 2 + 5
    // = 9 bytes, plus one if an earlier start tag must be closed.
    m_fragment.resize(open + 2 * name.size() + text.size() + 5);
    char* out = m_fragment.data();
    if (open != 0)
        *out++ = '>';
    *out++ = '<';
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '>';
    out = std::copy(text.begin(), text.end(), out);
    *out++ = '<';
    *out++ = '/';
    out = std::copy(name.begin(), name.end(), out);
    *out = '>';
    m_start_tag_open = false;
    // Plain ASCII is valid UTF-8 as it is.
    if (m_encoding == eXMLEncodingUTF8)
        return _Emit(m_fragment.data(), m_fragment.size());
    return _WriteDirect(m_fragment);
}

bool MXMLWriterBase::WriteTaggedCharacterData(char const* tag, std::string const& text)
{
    if (!WriteStartTag(tag))
        return false;
    // The '>' is requested explicitly through the true below, so the flag is cleared here to keep
    // the next call from writing it again.
    m_start_tag_open = false;
    if (!_WriteCharacterData(text, true))
        return false;
    Compose(m_fragment, {"</"sv, tag, ">"sv});
    return _WriteDirect(m_fragment);
}

bool MXMLWriterBase::WriteComment(std::string const& text)
{
    // An open start tag is closed first, or the comment would land inside the tag.
    bool const close = m_start_tag_open;
    m_start_tag_open = false;
    if (!_WriteDirect(close ? "><!--" : "<!--"))
        return false;
    if (!_WriteCharacterData(text, false))
        return false;
    return _WriteDirect("-->");
}

// Leaves m_start_tag_open alone and adds no '>', unlike WriteMarkup. The text must fit the point
// the output has reached.
bool MXMLWriterBase::WriteDirect(std::string const& text)
{
    return _WriteDirect(text);
}

bool MXMLWriterBase::WriteMarkup(std::string_view markup)
{
    bool const close = m_start_tag_open;
    m_start_tag_open = false;
    bool const closed = !close || _WriteDirect(">");
    // The markup is written even if closing the tag failed; the result is true only if both went
    // out. It is not escaped, so it has to be finished XML.
    return _WriteDirect(markup) && closed;
}

void MXMLWriterBase::SubstituteInvalidXMLChars(char32_t c)
{
    // Throws before m_replacement changes, so an earlier choice stays in force.
    if (!IsValidXMLChar(c))
        throw TrevSDK::FileIO::MSAXError::MInvalidXMLChar();
    m_replacement = static_cast<unsigned char>(c & 0xFF);
}

bool MXMLWriterBase::Close()
{
    // Encryption happens here in one step, so nothing reaches _WriteData earlier in this mode. The
    // swap frees the memory of the plain text, which clear() need not do.
    if (m_needs_full_buffer)
    {
        std::string encrypted;
        bool const encrypted_ok = m_encryptor->EncryptBuffer(encrypted, m_full_buffer);
        std::string().swap(m_full_buffer);
        if (!encrypted_ok || !_WriteData(encrypted.data(), encrypted.size()))
            m_failed = true;
    }
    return !m_failed;
}

bool MXMLWriterBase::IsValidXMLChar(char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    if (c <= 0x1F)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return true;
}

bool MXMLWriterBase::IsValidUTF16SurrogatePair(char16_t high, char16_t low)
{
    // The mask keeps the top six bits, so 0xD800 to 0xDBFF pass as high half: 0xD83D & 0xFC00 is
    // 0xD800.
    return (high & 0xFC00) == 0xD800 && low >= 0xDC00 && low <= 0xDFFF;
}

MXMLWriter::MXMLWriter(EXMLEncoding encoding) : MXMLWriterBase(encoding) {}

MXMLWriter::MXMLWriter(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor,
                       EXMLEncoding encoding)
    : MXMLWriterBase(std::move(encryptor), encoding)
{
}

// Closing has to happen here, as _WriteData of this class can no longer be reached from the base
// destructor. The result is lost, so call Close directly to learn of failures.
MXMLWriter::~MXMLWriter()
{
    if (m_file != nullptr)
        Close();
}

// Refuses a second file while one is open. An existing file is emptied. If only the header fails,
// the file stays open until Close.
bool MXMLWriter::Open(char const* path)
{
    if (m_file != nullptr || path == nullptr)
        return false;
    m_file = std::fopen(path, "wb");
    if (m_file == nullptr)
        return false;
    m_handed = 0;
    m_writeBehind.Stop();
    // Fragments are gathered in a buffer of this writer's own and handed to the stream in large writes.
    m_pending.reserve(kOutputBuffer);
    return WriteXMLHeader();
}

bool MXMLWriter::_WriteData(void const* data, std::size_t size)
{
    if (m_file == nullptr)
        return false;
    // With 65000 bytes waiting, 1000 more would exceed 65536, so the buffer is flushed first. A
    // fragment of buffer size or more bypasses the buffer, and the order holds because waiting
    // bytes have gone out by then.
    if (m_pending.size() + size > kOutputBuffer && !_Flush())
        return false;
    if (size >= kOutputBuffer)
        return _Hand(data, size);
    m_pending.append(static_cast<char const*>(data), size);
    return true;
}

bool MXMLWriter::_Flush()
{
    bool const ok = m_pending.empty() || _Hand(m_pending.data(), m_pending.size());
    m_pending.clear();
    return ok;
}

bool MXMLWriter::_Hand(void const* data, std::size_t size)
{
    if (std::fwrite(data, 1, size, m_file) != size || std::ferror(m_file) != 0)
        return false;
    m_handed += static_cast<long long>(size);
    if (!m_writeBehind.IsDue(m_handed))
        return true;
    // stdio may still hold some of the counted bytes. They must reach the descriptor before it is
    // passed on together with m_handed.
    if (std::fflush(m_file) != 0)
        return false;
    m_writeBehind.HandOver(::fileno(m_file), m_handed);
    return true;
}

bool MXMLWriter::Close()
{
    if (m_file == nullptr)
        return !HasFailed();
    // The base goes first because it may still write the encrypted document into m_pending. Each
    // later step stands left of && so that it runs even after a failure, and the file is closed in
    // any case. A repeated call only reports the remembered state.
    bool ok = MXMLWriterBase::Close();
    ok = _Flush() && ok;
    ok = std::fflush(m_file) == 0 && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

} // namespace TrevSAX
