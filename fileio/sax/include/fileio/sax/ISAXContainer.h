#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ISAXBlobRead;
class ISAXBlobWrite;

namespace TrevSAX
{

/// What a reader container (zip, plain XML, database) implements; the SAX
/// reader front forwards nearly every call to it. Failures are MSAXError
/// exceptions.
class ISAXReaderImp
{
public:
    virtual ~ISAXReaderImp() = default;
    virtual void InitializeHelpersAfterLoading() = 0;
    /// Reads the file into `root`; a non-null `header` receives the decrypted
    /// header text where the container supports it.
    virtual void Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header) = 0;
    /// Parses header text held in memory into `root`.
    virtual void ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root) = 0;
    virtual void PushTagHandler(ISAXPersistBase* handler) = 0;
    virtual void PushTagHandlerHelper(ISAXPersistHelper* helper) = 0;
    virtual std::string GetCurrentData() = 0;
    /// The current element's text and one of its attributes (empty when absent), viewed: valid
    /// until the parser moves on to another element.
    virtual std::string_view GetCurrentDataView() = 0;
    virtual std::string_view GetAttributeView(std::string_view name) = 0;
    virtual std::string GetCurrentTag() = 0;
    /// Ordinal (from 1, document order) of the open element `level` out from
    /// the innermost; 0 when there is none.
    virtual std::uint64_t GetNumberOfTags(unsigned long level) = 0;
    virtual long GetCurrentPosition() = 0;
    virtual std::string GetAttribute(std::string const& name) = 0;
    virtual std::map<std::string, std::string> GetCurrentAttributes() = 0;
    virtual bool ReadValue(ISAXBlobRead*& blob) = 0;
    virtual std::string GetParentTag(int level) = 0;
    virtual std::string_view GetParentTagView(int level) = 0;
    virtual int GetNumParentTags() = 0;
    virtual bool GetFileInfoEncryption(std::string& name) = 0;
    virtual TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() = 0;
    virtual std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() = 0;
    virtual void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor) = 0;
    virtual std::string GetArchiveFileName() = 0;
    virtual void SetHandleIDsOurselves(bool handle) = 0;
};

/// What a writer container implements; every operation returns false when
/// the underlying write fails.
class ISAXWriterImp
{
public:
    virtual ~ISAXWriterImp() = default;
    virtual bool Open(char const* path) = 0;
    /// Finishes the container; false when any write, flush or close failed.
    virtual bool Close() = 0;
    virtual bool WriteStartTag(char const* tag) = 0;
    virtual bool WriteAttribute(char const* name, char const* value) = 0;
    virtual bool WriteCharData(std::string const& text, bool trimmed) = 0;
    virtual bool WriteEndTag(char const* tag) = 0;
    /// Start tag, text (trimmed when `trimmed`, none when empty) and end tag;
    /// the result of the text.
    virtual bool WriteTextElement(char const* tag, std::string_view text, bool trimmed)
    {
        WriteStartTag(tag);
        bool const ok = text.empty() || WriteCharData(std::string(text), trimmed);
        WriteEndTag(tag);
        return ok;
    }
    /// True when WriteMarkup puts markup out as it is; containers that are not XML text refuse it.
    virtual bool CanWriteMarkup() { return false; }
    /// Whole elements laid out by the caller, written unchanged (closing a pending start tag first).
    virtual bool WriteMarkup(std::string_view /*markup*/) { return false; }
    virtual bool DoesBlobExist(std::string const& name) = 0;
    virtual ISAXBlobWrite* GetBlob() = 0;
    virtual ISAXBlobWrite* GetBlob(std::string const& name) = 0;
    virtual std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() = 0;
    virtual void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor) = 0;
    virtual bool SkipBlob(std::string const& name) = 0;
    virtual bool KeepBlob(std::string const& name) = 0;
    virtual bool WriteValue(std::string const& text) = 0;
    virtual bool WriteValue(char const* tag, ISAXBlobWrite*& blob) = 0;
    virtual void SubstituteInvalidXMLChars(char32_t replacement) = 0;
};

} // namespace TrevSAX
