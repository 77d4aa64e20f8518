#pragma once

#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/SAXContexts.h"
#include "fileio/sax/SAXReferences.h"
#include "fileio/sax/XMLLeafValues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TrevSAX
{

/// The reader front's implementation: the reference table and one container
/// reader, chosen per file from its first bytes.
class SAXReaderBase
{
public:
    SAXReaderBase(MSAXReader& reader, std::shared_ptr<SAXContexts::ISAXContext> context,
                  std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor);
    virtual ~SAXReaderBase();
    SAXReaderBase(SAXReaderBase const&) = delete;
    SAXReaderBase& operator=(SAXReaderBase const&) = delete;

    /// Reads the file into `root` (see SAXReader::Parse).
    void Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header);
    /// Reads a plain XML document handed over in pieces (see SAXReader::BeginPieces).
    void BeginPieces(ISAXPersistBase* root);
    void ParsePiece(char const* data, std::size_t size);
    void EndPieces();
    /// Parses element-stream text held in memory with the current container.
    void ParseXMLBuffer(std::vector<signed char> const& bytes, ISAXPersistBase* root);
    virtual void PushTagHandler(ISAXPersistBase* handler);
    virtual void PushTagHandlerHelper(ISAXPersistHelper* helper);
    virtual bool GetFileInfoEncryption(std::string& name);

    void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context) { m_context = context; }
    void InitHelpersAfterLoading();
    std::string GetCurrentTag();
    std::uint64_t GetNumberOfTags(unsigned long level);
    /// A copy of the id-to-object map of the reference table.
    std::map<unsigned int, ISAXReference*> GetReferences() const { return m_references.GetReferences(); }
    void SetHandleIDsOurselves(bool handle);
    /// See SAXReader::SetParallelElements.
    void SetParallelElements(std::vector<std::string> names,
                             std::shared_ptr<IXMLLeafConverter const> converter)
    {
        m_parallel = std::move(names);
        m_parallel_converter = std::move(converter);
    }
    /// See SAXReader::SetRefuseDocumentType.
    void SetRefuseDocumentType(bool refuse) { m_refuse_doctype = refuse; }
    MReadReferences& GetReferenceTable() { return m_references; }
    ISAXReaderImp& GetImplementation() { return *m_implementation; }

private:
    enum class EKind
    {
        Zip,
        Xml,
        Database
    };

    MReadReferences m_references;
    std::shared_ptr<SAXContexts::ISAXContext> m_context;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> m_decryptor;
    std::unique_ptr<ISAXReaderImp> m_implementation;
    EKind m_kind = EKind::Zip;
    MSAXReader& m_reader;
    bool m_handle_ids = true;
    std::vector<std::string> m_parallel;
    std::shared_ptr<IXMLLeafConverter const> m_parallel_converter;
    bool m_refuse_doctype = false;
};

/// The reader of structured files in every container. Parse recognises the
/// container from the first bytes: "PK" or "QX" a zip archive, the SQLite
/// header a database, anything else plain XML.
class SAXReader : public MSAXReader
{
public:
    using MSAXReader::ReadValue;

    /// An empty context is allowed (plain files).
    explicit SAXReader(std::shared_ptr<SAXContexts::ISAXContext> const& context);
    /// Reads zip and database files with `decryptor` instead of the one a file names.
    SAXReader(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor,
              std::shared_ptr<SAXContexts::ISAXContext> const& context);
    ~SAXReader() override;

    /// Throws MFileOpenRead when the path cannot be opened, MNotATrevProjectFile,
    /// MParse, MDecrypt, MDeflate and what handlers throw.
    void Parse(char const* path, ISAXPersistBase* root) override;
    /// Reads a plain XML document (no container) into `root` as its text is
    /// handed over: BeginPieces, ParsePiece for each piece in order (any
    /// sizes), then EndPieces. ParsePiece throws MParse on a parser error and
    /// what handlers throw; EndPieces throws MParse when the document is not
    /// whole. After an exception the document is abandoned: begin again.
    void BeginPieces(ISAXPersistBase* root);
    void ParsePiece(char const* data, std::size_t size);
    void EndPieces();
    /// Plain XML documents read from now on have the content of the elements of these names parsed
    /// on worker threads (see MXMLExpat::SetParallelElements): the same events, faster. With a
    /// `converter`, handlers that take values of leaf elements (ISAXLeafValueTaker) get those instead.
    void SetParallelElements(std::vector<std::string> names,
                             std::shared_ptr<IXMLLeafConverter const> converter = nullptr);
    /// Plain XML documents read from now on end with MSAXError::MDocumentType (a MParse) at a document
    /// type declaration, before anything it declares is read (see MXMLExpat::SetRefuseDocumentType).
    void SetRefuseDocumentType(bool refuse);
    void InitHelpersAfterLoading() override;
    void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context) override;
    void PushTagHandler(ISAXPersistBase* handler) override;
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override;
    void AddToReferenceResolver(ISAXPersistBase* object) override;
    void SetReferenceForIndex(unsigned id, ISAXReference* object) override;
    bool ReadValue(std::string& value) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    std::map<std::string, std::string> GetCurrentAttributes() override;
    std::string GetParentTag(int level) override;
    int GetNumParentTags() override;
    bool GetFileInfoEncryption(std::string& name) override;
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override;
    void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d) override;
    std::string GetArchiveFileName() override;
    long GetCurrentPosition() override;
    bool _ForceReferenceForIndex(ISAXReference* id, ISAXReference* object) override;
    bool _ResolveReference(ISAXReference*& reference) override;
    bool _ResolveReference(ISAXReference*& reference, unsigned id) override;
    std::string _GetCurrentData() override;
    std::string _GetAttribute(std::string const& name) override;
    std::string_view _CurrentDataView() override;
    std::string_view _ParentTagView(int level) override;
    std::string_view _AttributeView(std::string_view name) override;

    /// Writes the decrypted element stream of the zip archive at `archive` to
    /// `output`; see TrevSAXUtilities::ExtractXMLHeader.
    static bool ExtractXMLHeader(std::string const& archive, std::string const& output);

    SAXReaderBase& GetBase() { return *m_base; }

private:
    std::unique_ptr<SAXReaderBase> m_base;
};

} // namespace TrevSAX
