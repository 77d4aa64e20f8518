#pragma once

#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXTypes.h"

#include "common/filesystem/WriteBack.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace TrevSAX
{

/// An XML text writer onto an abstract sink: escaping, handling of
/// characters XML cannot carry, UTF-8 or UTF-16 (little-endian, byte-order
/// mark) output and an encryptor. No indentation and no line breaks; an
/// element without content is a start tag directly followed by its end tag.
/// The writer keeps no element stack: end tags are written with the name
/// given. Inputs are UTF-8 byte strings.
///
/// Failures: every operation returns false when its output could not be
/// written or its text is not valid UTF-8 (nothing of that fragment is
/// written); the failure is remembered and Close returns false too. A control
/// character without a replacement throws MSAXError::MInvalidXMLChar.
class MXMLWriterBase
{
public:
    /// A writer with the level-0 encryptor.
    explicit MXMLWriterBase(EXMLEncoding encoding);
    /// A writer with a shared encryptor (must not be null).
    MXMLWriterBase(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor,
                   EXMLEncoding encoding);
    virtual ~MXMLWriterBase();

    /// The byte-order mark (UTF-16) and the XML declaration.
    bool WriteXMLHeader();
    /// "<" + tag (closing a pending start tag first).
    bool WriteStartTag(char const* tag);
    /// ` name="value"` with the value escaped; write right after the start tag.
    bool WriteAttribute(char const* name, char const* value);
    /// The escaped text, closing a pending start tag first.
    bool WriteCharacterData(std::string_view text);
    /// The end tag (closing a pending start tag first).
    bool WriteEndTag(char const* tag);
    /// A whole element: the same bytes and result as WriteStartTag,
    /// WriteCharacterData and WriteEndTag, the result being the text's. Text
    /// with nothing to escape or check goes out as one fragment.
    bool WriteTextElement(char const* tag, std::string_view text);
    /// A whole element holding the escaped text.
    bool WriteTaggedCharacterData(char const* tag, std::string const& text);
    /// "<!--" + escaped text + "-->".
    bool WriteComment(std::string const& text);
    /// Raw text, not escaped (still checked for valid UTF-8).
    bool WriteDirect(std::string const& text);
    /// Whole elements the caller laid out, written as they are (still checked for valid UTF-8), closing
    /// a pending start tag first.
    bool WriteMarkup(std::string_view markup);
    /// From now on characters XML cannot carry are written as the low byte of
    /// `c`. Throws MInvalidXMLChar when `c` itself is no valid XML character
    /// (0 included).
    void SubstituteInvalidXMLChars(char32_t c);
    /// Hands an encryptor that needs the whole text its encrypted form; false
    /// when this or any earlier write failed.
    virtual bool Close();

    /// True once any write failed.
    bool HasFailed() const { return m_failed; }
    EXMLEncoding GetEncoding() const { return m_encoding; }

    /// False for surrogates, 0xFFFE, 0xFFFF and control characters other than
    /// tab, line feed and carriage return.
    static bool IsValidXMLChar(char32_t c);
    /// True when `high` is a high surrogate and `low` a low surrogate.
    static bool IsValidUTF16SurrogatePair(char16_t high, char16_t low);

protected:
    /// The sink: writes `size` bytes; returns success.
    virtual bool _WriteData(void const* data, std::size_t size) = 0;

    bool _WriteDirect(std::string_view text);
    bool _WriteCharacterData(std::string_view text, bool close_start_tag);
    bool _WriteXMLHeader();
    bool _IsValidTag(char const* tag) const { return tag != nullptr; }

private:
    bool _Emit(void const* data, std::size_t size);
    void _Escape(std::string_view text, std::string& out) const;

    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> m_encryptor;
    bool m_needs_full_buffer; ///< the encryptor's answer, asked once: it takes the text whole or in pieces
    bool m_start_tag_open = false;
    EXMLEncoding m_encoding;
    unsigned char m_replacement = 0;
    std::string m_full_buffer;
    std::string m_fragment; ///< the markup of the fragment being written
    std::string m_encoded; ///< a fragment's UTF-16 bytes, kept between fragments to spare allocations
    bool m_failed = false;
};

/// The XML writer onto a file (bytes written unchanged).
class MXMLWriter : public MXMLWriterBase
{
public:
    explicit MXMLWriter(EXMLEncoding encoding);
    MXMLWriter(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor, EXMLEncoding encoding);
    /// Closes an open file as Close does.
    ~MXMLWriter() override;

    /// Creates or truncates `path` and writes the XML header; false when a file
    /// is already open, the file cannot be created or the header not written.
    bool Open(char const* path);
    /// Finishes the document, flushes and closes the file; false when any
    /// write, the flush or the close failed.
    bool Close() override;
    bool IsOpen() const { return m_file != nullptr; }
    /// For the open file that will be renamed over `target`: when something stands there, hands the bytes
    /// written to the disk while writing (see FileSystem::WriteBehind).
    void WriteBehindFor(std::string const& target) { m_writeBehind.Start(target); }

protected:
    bool _WriteData(void const* data, std::size_t size) override;

private:
    bool _Flush();
    bool _Hand(void const* data, std::size_t size);

    std::FILE* m_file = nullptr;
    std::string m_pending; ///< written fragments not yet handed to the stream
    long long m_handed = 0; ///< bytes handed to the stream
    TrevSDK::FileIO::FileSystem::WriteBehind m_writeBehind;
};

} // namespace TrevSAX
