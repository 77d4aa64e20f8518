/*
 * Answers the writer interface with inline stubs that hold no state, so calls may come in any
 * order, even before Open or after Close. Calls that report an outcome return true, and those that
 * hand out a context, blob or encryptor return null, so code under test has to cope with null
 * there. A derived writer that overrides one WriteValue hides the other overloads and needs a
 * using declaration to keep them callable by name, as FailingTagWriter has.
 */
#pragma once
// A SAX writer that keeps nothing and takes every call as done: the base of the tests' own writers, which
// override what they record or refuse.

#include "fileio/sax/MSAXWriter.h"

#include <memory>
#include <string>

namespace trevtest
{
class NullSaxWriter : public MSAXWriter
{
public:
    bool WriteStartTag(char const*) override { return true; }
    bool WriteEndTag(char const*) override { return true; }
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
    // Every reference gets the number 0, so ids from this writer cannot tell references apart.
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
    bool WriteValue(char const*, std::string) override { return true; }
    // Reports success but leaves the caller's pointer as it was, so a caller that reads it
    // afterwards has to have set it beforehand.
    bool WriteValue(char const*, ISAXBlobWrite*&) override { return true; }
    void SubstituteInvalidXMLChars(char) override {}
};
} // namespace trevtest
