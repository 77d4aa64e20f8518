#pragma once

#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXContexts.h"
#include "fileio/sax/SAXProjectTag.h"
#include "fileio/sax/SAXReferences.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace TrevSAX
{

/// The writer front's implementation: the write reference table, the project
/// element settings and one container writer.
class SAXWriterBase
{
public:
    explicit SAXWriterBase(std::shared_ptr<SAXContexts::ISAXContext> context);
    virtual ~SAXWriterBase();
    SAXWriterBase(SAXWriterBase const&) = delete;
    SAXWriterBase& operator=(SAXWriterBase const&) = delete;

    /// Opens a zip container at `path` with the level's encryptor; false when
    /// no encryptor exists for the level or the container cannot be opened.
    virtual bool Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
                      ESAXCompressionLevel compression, bool variant_signature,
                      std::map<unsigned int, ISAXReference*> const* initial_references);
    /// The same with a ready encryptor; false for an empty one.
    virtual bool Open(char const* path,
                      std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                      ESAXCompressionLevel compression, bool variant_signature,
                      std::map<unsigned int, ISAXReference*> const* initial_references);
    /// Opens a plain XML container with base64 blobs; false when it cannot be created.
    bool OpenXMLBase64(char const* path);
    virtual void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context)
    {
        m_context = context;
    }
    virtual std::shared_ptr<SAXContexts::ISAXContext> GetSAXContext() { return m_context; }
    /// Closes the container; false when none is open or it failed.
    virtual bool Close();
    /// Drops the open container without finishing it; an existing target keeps
    /// its content.
    void Abandon();
    virtual bool WriteStartTag(char const* tag);
    virtual bool WriteEndTag(char const* tag);
    virtual bool _WriteProjectOpenTag();
    virtual bool _WriteProjectCloseTag();

    /// A whole element holding `value` as trimmed text.
    template <class T> bool WriteValue(char const* tag, T const& value)
    {
        MStreamTextOut out;
        out << value;
        bool ok = WriteStartTag(tag);
        ok = WriteCharData(out.str(), true) && ok;
        return WriteEndTag(tag) && ok;
    }

    /// `value` as MStreamTextOut writes it (with its trailing separator):
    /// `precision` significant digits, digits after the point when `fixed`,
    /// always with a decimal point. Meant for trimmed element text.
    static std::string FormatNumber(double value, int precision, bool fixed);

    bool WriteAttribute(char const* name, char const* value);
    bool WriteCharData(std::string const& text, bool trimmed);
    /// Start tag, text (trimmed when `trimmed`) and end tag; the result of the text.
    bool WriteTextElement(char const* tag, std::string_view text, bool trimmed);
    /// True while open onto a container that writes markup as it is.
    bool CanWriteMarkup();
    bool WriteMarkup(std::string_view markup);
    bool WriteValue(std::string const& text);
    ISAXBlobWrite* GetBlob();
    ISAXBlobWrite* GetBlob(std::string const& name);
    bool WriteValue(char const* tag, ISAXBlobWrite*& blob);
    bool DoesBlobExist(std::string const& name);
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor();
    void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor);
    void SubstituteInvalidXMLChars(char32_t replacement);

    ProjectTagData GetProjectTagData() const;
    /// True when the context's kind code is exactly 2 (database).
    bool DoesSupportIncremetalSave() const;
    bool SkipBlob(std::string const& name);
    bool KeepBlob(std::string const& name);
    /// Installs `container` (replacing the previous one), opens it on `path`
    /// and writes the project start tag; false when opening fails.
    bool _Open(std::unique_ptr<ISAXWriterImp> container, char const* path);

    MWriteReferences& GetReferences() { return m_references; }
    /// True once any container was created (the settings are fixed from then on).
    bool HasImplementation() const { return m_ever_opened; }
    void SetXMLEncoding(EXMLEncoding encoding) { m_encoding = encoding; }
    void SetProjectTag(std::string tag) { m_project_tag = std::move(tag); }
    void SetProjectNamespaceName(std::string name) { m_namespace_name = std::move(name); }
    void SetProjectNamespaceValue(std::string value) { m_namespace_value = std::move(value); }

private:
    std::unique_ptr<ISAXWriterImp> m_implementation;
    EXMLEncoding m_encoding = eXMLEncodingUTF16;
    char32_t m_replacement = 0;
    MWriteReferences m_references;
    std::shared_ptr<SAXContexts::ISAXContext> m_context;
    std::string m_project_tag;
    std::string m_namespace_name;
    std::string m_namespace_value;
    bool m_open = false;
    bool m_ever_opened = false;
};

/// The writer of structured files. Open writes a zip container (a database
/// container with a database context), OpenXMLBase64 a plain XML file.
class SAXWriter : public MSAXWriter
{
public:
    using MSAXWriter::WriteAttribute;
    using MSAXWriter::WriteValue;

    /// An empty context is allowed (plain files).
    explicit SAXWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context);
    ~SAXWriter() override;

    /// Effective only before the first Open or OpenXMLBase64.
    void SetXMLEncoding(EXMLEncoding encoding) override;
    void SetProjectTag(std::string tag) override;
    void SetProjectNamespaceName(std::string name) override;
    void SetProjectNamespaceValue(std::string value) override;
    /// Throws MWrongContextForSimpleSAXSave for an incremental context; false
    /// when an existing file cannot be opened for appending, the level has no
    /// encryptor or the container cannot be created.
    bool Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
              ESAXCompressionLevel compression, bool variant_signature) override;
    bool Open(char const* path, std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
              ESAXCompressionLevel compression, bool variant_signature) override;
    void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context) override;
    std::shared_ptr<SAXContexts::ISAXContext> GetSAXContext() override;
    std::string GetFilename() override { return m_file_name; }
    bool OpenXMLBase64(char const* path) override;
    /// Ends the project element and closes the container; throws
    /// MMissingReference when an object was referenced but never registered;
    /// false when anything failed (the target then keeps its old content).
    bool Close() override;
    bool WriteStartTag(char const* tag) override;
    bool WriteEndTag(char const* tag) override;
    bool WriteValue(float value, int precision, bool fixed) override;
    bool WriteValue(double value, int precision, bool fixed) override;
    /// The whole element goes to the container in one piece, as WriteTextElement puts it out.
    bool WriteValue(char const* tag, float value, int precision, bool fixed) override;
    bool WriteValue(char const* tag, double value, int precision, bool fixed) override;
    bool WriteAttribute(char const* name, std::string value) override;
    bool _WriteTrimmedCharData(std::string value) override;
    bool WriteTextElement(char const* tag, std::string_view text) override;
    bool CanWriteMarkup() override;
    bool WriteMarkup(std::string_view markup) override;
    bool WriteReference(char const* tag, ISAXReference const* object) override;
    bool RegisterReference(ISAXReference const* object) override;
    void GetReferenceID(ISAXReference const* object, unsigned& id) override;
    ISAXBlobWrite* GetBlob() override;
    ISAXBlobWrite* GetBlob(std::string name) override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override;
    void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e) override;
    bool WriteValue(std::string value) override;
    bool WriteValue(char const* tag, std::string value) override;
    bool WriteValue(char const* tag, ISAXBlobWrite*& blob) override;
    void SubstituteInvalidXMLChars(char replacement) override;

    virtual bool _WriteProjectOpenTag();
    virtual bool _WriteProjectCloseTag();
    bool DoesBlobExist(std::string const& name);
    SAXWriterBase& GetBase() { return *m_base; }

private:
    bool _CheckContextAndSetFileName(char const* path);

    std::unique_ptr<SAXWriterBase> m_base;
    std::string m_file_name;
    std::string m_written_path;
    bool m_pending_move = false;
};

} // namespace TrevSAX
