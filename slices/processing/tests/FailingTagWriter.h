/*
 * Lets code that writes XML run into a refused element without any file behind it. The constructor
 * fixes a tag name and a kind of call; three overrides compare their call with both and return
 * false on a match, while the others give constant answers. Nothing changes after construction, so
 * the order of calls does not matter and the refusal repeats each time the name comes up.
 */
#pragma once
// A writer that keeps nothing and fails every call that names one element (its start tag, its end tag or
// a whole element of that name), as a container does that cannot take that element; every other call
// succeeds.

#include "fileio/sax/MSAXWriter.h"

#include <string>
#include <utility>

namespace saxtest
{
class FailingTagWriter : public MSAXWriter
{
public:
    // One object fails one kind of call only: with End, the start tag of the same name still
    // succeeds, so the caller fails on leaving the element.
    enum class At
    {
        Start,
        End,
        Element
    };
    FailingTagWriter(std::string tag, At at) : m_tag(std::move(tag)), m_at(at) {}

    // m_tag is a std::string, so this compares the text and not the pointers; tag must not be null
    // once the kind matches.
    bool WriteStartTag(char const* tag) override { return !(m_at == At::Start && m_tag == tag); }
    bool WriteEndTag(char const* tag) override { return !(m_at == At::End && m_tag == tag); }
    bool WriteValue(float, int, bool) override { return true; }
    bool WriteValue(double, int, bool) override { return true; }
    bool WriteAttribute(char const*, std::string) override { return true; }
    bool _WriteTrimmedCharData(std::string) override { return true; }
    void SetXMLEncoding(TrevSAX::EXMLEncoding) override {}
    void SetProjectTag(std::string) override {}
    void SetProjectNamespaceName(std::string) override {}
    void SetProjectNamespaceValue(std::string) override {}
    bool Open(char const*, TrevSDK::FileIO::Encryption::EEncryptionLevel, ESAXCompressionLevel, bool) override
    {
        return true;
    }
    bool Open(char const*, std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&,
              ESAXCompressionLevel, bool) override
    {
        return true;
    }
    void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const&) override {}
    std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> GetSAXContext() override { return nullptr; }
    std::string GetFilename() override { return {}; }
    bool OpenXMLBase64(char const*) override { return true; }
    bool Close() override { return true; }
    bool WriteReference(char const*, ISAXReference const*) override { return true; }
    bool RegisterReference(ISAXReference const*) override { return true; }
    // Every reference gets the id 0, so ids cannot tell references apart here.
    void GetReferenceID(ISAXReference const*, unsigned& id) override { id = 0; }
    ISAXBlobWrite* GetBlob() override { return nullptr; }
    ISAXBlobWrite* GetBlob(std::string) override { return nullptr; }
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override
    {
        return nullptr;
    }
    void SetCurrentBlobEncryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&) override
    {
    }
    bool WriteValue(std::string) override { return true; }
    bool WriteValue(char const* tag, std::string) override { return !(m_at == At::Element && m_tag == tag); }
    // Ignores its tag, so Element does not affect blobs, and leaves the caller's pointer as it
    // was.
    bool WriteValue(char const*, ISAXBlobWrite*&) override { return true; }
    void SubstituteInvalidXMLChars(char) override {}

private:
    std::string m_tag;
    At m_at;
};
} // namespace saxtest
