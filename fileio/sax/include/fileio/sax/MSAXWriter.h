#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MStreamText.h"
#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXTypes.h"

#include <memory>
#include <string>
#include <string_view>

class ISAXBlobWrite;

namespace TrevSAX
{

/// The typed value templates of every writer: a value is written with
/// MStreamTextOut and the `operator<<` of its type.
class ISAXWriter
{
public:
    virtual ~ISAXWriter() = default;

    /// Writes `value` as the trimmed text of the open element; returns the
    /// result of _WriteTrimmedCharData.
    template <class T> bool WriteValue(T const& value)
    {
        MStreamTextOut out;
        out << value;
        return _WriteTrimmedCharData(out.str());
    }

    /// Writes `value` as attribute `name` of the open element, untrimmed
    /// (numbers and flags keep their trailing blank).
    template <class T> bool WriteAttribute(char const* name, T const& value)
    {
        MStreamTextOut out;
        out << value;
        return WriteAttribute(name, out.str());
    }

    /// A whole element holding a number: start tag, value, end tag.
    virtual bool WriteValue(char const* tag, float value, int precision, bool fixed);
    virtual bool WriteValue(char const* tag, double value, int precision, bool fixed);
    /// A whole element holding `text` as trimmed text: the start tag, the text
    /// as _WriteTrimmedCharData writes it (none when empty) and the end tag.
    /// Returns the result of the text. Writers that can put the element out in
    /// one piece override this.
    virtual bool WriteTextElement(char const* tag, std::string_view text);
    /// True when WriteMarkup is taken: the writer puts XML text out as it is. False by default.
    virtual bool CanWriteMarkup() { return false; }
    /// Whole, well-formed elements laid out by the caller (names and attribute values needing no
    /// escaping), written as they are after a pending start tag is closed: the same bytes as writing the
    /// elements one call at a time. False, with nothing written, when the writer cannot take markup.
    virtual bool WriteMarkup(std::string_view /*markup*/) { return false; }

    virtual bool WriteStartTag(char const* tag) = 0;
    virtual bool WriteEndTag(char const* tag) = 0;
    virtual bool WriteValue(float value, int precision, bool fixed) = 0;
    virtual bool WriteValue(double value, int precision, bool fixed) = 0;
    virtual bool WriteAttribute(char const* name, std::string value) = 0;
    /// Text of the open element, trimmed of surrounding white space.
    virtual bool _WriteTrimmedCharData(std::string value) = 0;
};

} // namespace TrevSAX

/// The writer that persistable objects see; passed to every Write. All
/// operations return false when the container reports a failure.
class MSAXWriter : public TrevSAX::ISAXWriter
{
public:
    using TrevSAX::ISAXWriter::WriteAttribute;
    using TrevSAX::ISAXWriter::WriteValue;

    virtual void SetXMLEncoding(TrevSAX::EXMLEncoding encoding) = 0;
    virtual void SetProjectTag(std::string tag) = 0;
    virtual void SetProjectNamespaceName(std::string name) = 0;
    virtual void SetProjectNamespaceValue(std::string value) = 0;
    virtual bool Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
                      ESAXCompressionLevel compression, bool variant_signature) = 0;
    virtual bool Open(char const* path,
                      std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                      ESAXCompressionLevel compression, bool variant_signature) = 0;
    virtual void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const& context) = 0;
    virtual std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> GetSAXContext() = 0;
    virtual std::string GetFilename() = 0;
    virtual bool OpenXMLBase64(char const* path) = 0;
    /// Finishes the file; false when any write, flush or close failed.
    virtual bool Close() = 0;
    /// An element whose value is the id of `object` (0 for null).
    virtual bool WriteReference(char const* tag, ISAXReference const* object) = 0;
    /// Marks `object` as written and writes its "id" element.
    virtual bool RegisterReference(ISAXReference const* object) = 0;
    /// The id of `object` (given on first sight), without writing anything.
    virtual void GetReferenceID(ISAXReference const* object, unsigned& id) = 0;
    /// A new blob (null when a finished blob of that name exists).
    virtual ISAXBlobWrite* GetBlob() = 0;
    virtual ISAXBlobWrite* GetBlob(std::string name) = 0;
    virtual std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() = 0;
    virtual void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor) = 0;
    /// Text of the open element, written unchanged.
    virtual bool WriteValue(std::string value) = 0;
    /// A whole element holding the text.
    virtual bool WriteValue(char const* tag, std::string value) = 0;
    /// An element referring to the finished blob; closes and deletes the blob
    /// handle and sets `blob` to null.
    virtual bool WriteValue(char const* tag, ISAXBlobWrite*& blob) = 0;
    /// From now on characters XML cannot carry are written as `replacement`;
    /// 0 switches substitution off.
    virtual void SubstituteInvalidXMLChars(char replacement) = 0;
};
