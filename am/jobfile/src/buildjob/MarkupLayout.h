#pragma once

// A writer that lays out the elements it is given as XML text in memory, for a writer that takes markup
// (MSAXWriter::WriteMarkup). It takes only what it can lay out exactly as the XML writer would: start
// and end tags, attributes, numbers and text of plain characters (letters, digits, ".", "+", "-", "_";
// text not empty).
// Anything else (other characters, blobs, references, files) it refuses: the caller then writes those
// elements through its own writer instead.

#include "fileio/sax/MSAXWriter.h"

#include <string>
#include <string_view>

namespace TrevAM
{
namespace BuildJob
{

class MarkupLayout : public MSAXWriter
{
public:
    /// Lays out into `markup`, after what it holds.
    explicit MarkupLayout(std::string& markup) : m_markup(markup) {}

    /// Whether a call was refused: the markup is then incomplete and must not be used.
    bool Refused() const { return m_refused; }
    /// Whether the markup holds whole elements only: every start tag ended and none left open.
    bool Whole() const { return !m_refused && m_depth == 0 && !m_startTagOpen; }

    bool WriteStartTag(char const* tag) override;
    bool WriteEndTag(char const* tag) override;
    bool WriteAttribute(char const* name, std::string value) override;
    bool WriteTextElement(char const* tag, std::string_view text) override;
    bool WriteValue(float value, int precision, bool fixed) override;
    bool WriteValue(double value, int precision, bool fixed) override;
    bool WriteValue(char const* tag, float value, int precision, bool fixed) override;
    bool WriteValue(char const* tag, double value, int precision, bool fixed) override;
    bool _WriteTrimmedCharData(std::string value) override;
    /// Text of the open element as it is (not trimmed).
    bool WriteValue(std::string value) override;
    bool WriteValue(char const* tag, std::string value) override;

    // Refused: nothing of these has a plain-text form here.
    bool CanWriteMarkup() override { return false; }
    bool WriteMarkup(std::string_view) override { return _Refuse(); }
    void SetXMLEncoding(TrevSAX::EXMLEncoding) override { m_refused = true; }
    void SetProjectTag(std::string) override { m_refused = true; }
    void SetProjectNamespaceName(std::string) override { m_refused = true; }
    void SetProjectNamespaceValue(std::string) override { m_refused = true; }
    bool Open(char const*, TrevSDK::FileIO::Encryption::EEncryptionLevel, ESAXCompressionLevel, bool) override
    {
        return _Refuse();
    }
    bool Open(char const*, std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&,
              ESAXCompressionLevel, bool) override
    {
        return _Refuse();
    }
    void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const&) override
    {
        m_refused = true;
    }
    std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> GetSAXContext() override
    {
        m_refused = true;
        return nullptr;
    }
    std::string GetFilename() override
    {
        m_refused = true;
        return std::string();
    }
    bool OpenXMLBase64(char const*) override { return _Refuse(); }
    bool Close() override { return _Refuse(); }
    bool WriteReference(char const*, ISAXReference const*) override { return _Refuse(); }
    bool RegisterReference(ISAXReference const*) override { return _Refuse(); }
    void GetReferenceID(ISAXReference const*, unsigned& id) override
    {
        m_refused = true;
        id = 0;
    }
    ISAXBlobWrite* GetBlob() override
    {
        m_refused = true;
        return nullptr;
    }
    ISAXBlobWrite* GetBlob(std::string) override
    {
        m_refused = true;
        return nullptr;
    }
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override
    {
        m_refused = true;
        return nullptr;
    }
    void SetCurrentBlobEncryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&) override
    {
        m_refused = true;
    }
    bool WriteValue(char const*, ISAXBlobWrite*&) override { return _Refuse(); }
    void SubstituteInvalidXMLChars(char) override { m_refused = true; }

private:
    bool _Refuse()
    {
        m_refused = true;
        return false;
    }
    /// The text without the one trailing blank a trimmed text drops; refused unless plain.
    bool _PlainTrimmed(std::string_view& text);
    /// Plain text as the open element's content.
    bool _Text(std::string_view text);

    std::string& m_markup;
    bool m_startTagOpen = false;
    bool m_refused = false;
    int m_depth = 0;
};

} // namespace BuildJob
} // namespace TrevAM
