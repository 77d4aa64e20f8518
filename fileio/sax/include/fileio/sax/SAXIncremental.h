#pragma once

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXContexts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TrevSAX
{
class SAXWriterBase;
} // namespace TrevSAX

/// Incremental saving of database files: unchanged objects copy their stored
/// elements instead of writing themselves again, and their blobs stay.
namespace TrevSAX::Incremental
{

/// One element of a header: the names from the root down to it, each in
/// "<" ">" and joined by ".", and its ordinal in document order (root 1).
/// Empty tags and index 0 stand for none.
class TagUniqueID
{
public:
    TagUniqueID() = default;
    TagUniqueID(std::string tags, std::uint64_t index) : m_tags(std::move(tags)), m_index(index) {}
    std::pair<std::string, std::uint64_t> GetTags() const { return {m_tags, m_index}; }
    void SetTags(std::string const& tags, std::uint64_t index)
    {
        m_tags = tags;
        m_index = index;
    }
    /// The element's own name (between the last "<" and ">"); empty for none.
    std::string GetTagName() const;

private:
    std::string m_tags;
    std::uint64_t m_index = 0;
};

class ISAXIncrementalReader
{
public:
    virtual ~ISAXIncrementalReader() = default;
    /// The open element `level` steps above the innermost (0 the element being handled).
    virtual TagUniqueID GetTagUniqueID(unsigned long level) = 0;
    virtual std::map<unsigned int, ISAXReference*> GetReferences() = 0;
    /// The XML text of the element with the id's index; false (bytes
    /// untouched) when the index is 0 or beyond the listed elements.
    virtual bool GetXMLDataForTagUniqueID(std::vector<signed char>& bytes, TagUniqueID const& id) = 0;
    /// Lists the elements of the stored header; true when there are any.
    virtual bool CreateTagUniqueIDForXMLHeaderTags() = 0;
    virtual void ClearXMLHeaderBuffer() = 0;
};

/// A reader that keeps the decrypted header of the file it read.
class SAXIncrementalReader : public MSAXReader, public ISAXIncrementalReader
{
public:
    using MSAXReader::ReadValue;

    explicit SAXIncrementalReader(std::shared_ptr<SAXContexts::ISAXContext> const& context);
    ~SAXIncrementalReader() override;

    void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context) override;
    /// Reads the file and keeps its header; stores the file's reference table
    /// in the incremental context the first time the path is read.
    void Parse(char const* path, ISAXPersistBase* root) override;
    /// Parses header text held in memory (no references resolved).
    virtual void ParseXMLBuffer(std::vector<signed char> const& bytes, ISAXPersistBase* root);
    /// Sets whether "id" elements are consumed by the reader.
    void SetHandleIDsOurselves(bool handle);

    TagUniqueID GetTagUniqueID(unsigned long level) override;
    std::map<unsigned int, ISAXReference*> GetReferences() override;
    bool GetXMLDataForTagUniqueID(std::vector<signed char>& bytes, TagUniqueID const& id) override;
    bool CreateTagUniqueIDForXMLHeaderTags() override;
    void ClearXMLHeaderBuffer() override;

    void InitHelpersAfterLoading() override;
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
    /// Throws std::logic_error("Not implemented yet").
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override;
    /// Throws std::logic_error("Not implemented yet").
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

    class SAXIncrementalReaderImpl;

private:
    std::unique_ptr<SAXIncrementalReaderImpl> m_impl;
};

class ISAXIncrementalWriter
{
public:
    virtual ~ISAXIncrementalWriter() = default;
    /// Copies the stored element `id` names into the new file; its new
    /// identifier is given to `id` at Close. `id` must live until then.
    virtual bool SkipTag(TagUniqueID& id) = 0;
    virtual TagUniqueID GetCurrentTagUniqueID() = 0;
    virtual bool KeepBlob(std::string const& name) = 0;
    virtual bool DoesBlobExist(std::string const& name) = 0;
};

class TagsRewriter;

/// The writer of incremental saves into a database file. Every element it
/// writes, those of references, ids, values and blobs included, is counted,
/// so its identifiers agree with the ordinals the reader counts.
class SAXIncrementalWriter : public MSAXWriter, public ISAXIncrementalWriter
{
public:
    using MSAXWriter::WriteAttribute;
    using MSAXWriter::WriteValue;

    SAXIncrementalWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context,
                         std::shared_ptr<MSAXReader> const& reader);
    ~SAXIncrementalWriter() override;

    void SetXMLEncoding(EXMLEncoding encoding) override;
    void SetProjectTag(std::string tag) override;
    void SetProjectNamespaceName(std::string name) override;
    void SetProjectNamespaceValue(std::string value) override;
    /// Throws MWrongContextForIncrementalSave without an incremental database
    /// context, MIncrementalSaveNotSupported when its database part does not
    /// allow it; false when the database cannot be opened.
    bool Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
              ESAXCompressionLevel compression, bool variant_signature) override;
    bool Open(char const* path, std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
              ESAXCompressionLevel compression, bool variant_signature) override;
    void SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context) override;
    std::shared_ptr<SAXContexts::ISAXContext> GetSAXContext() override;
    std::string GetFilename() override { return m_path; }
    /// Always throws MIncrementalSaveNotSupported.
    bool OpenXMLBase64(char const* path) override;
    bool Close() override;
    bool WriteStartTag(char const* tag) override;
    bool WriteEndTag(char const* tag) override;
    bool WriteValue(float value, int precision, bool fixed) override;
    bool WriteValue(double value, int precision, bool fixed) override;
    bool WriteAttribute(char const* name, std::string value) override;
    bool _WriteTrimmedCharData(std::string value) override;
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

    bool SkipTag(TagUniqueID& id) override;
    TagUniqueID GetCurrentTagUniqueID() override;
    bool DoesBlobExist(std::string const& name) override;
    bool KeepBlob(std::string const& name) override;

private:
    bool _WriteId(char const* tag, unsigned id);

    std::unique_ptr<SAXWriterBase> m_base;
    std::unique_ptr<TagsRewriter> m_rewriter;
    std::uint64_t m_count = 0;
    std::string m_path;
    std::vector<std::string> m_tags;
    std::vector<std::pair<std::reference_wrapper<TagUniqueID>, TagUniqueID>> m_recorded;
    std::shared_ptr<SAXContexts::ISAXIncrementalDatabaseContext> m_context;
    bool m_open = false;
};

/// Copies stored elements of a file through a writer.
class TagsRewriter : public ISAXPersist
{
public:
    TagsRewriter(MSAXWriter& writer, std::shared_ptr<MSAXReader> reader);
    /// Copies the stored element `id` of the file at `path`; true when found.
    bool ReWriteTag(TagUniqueID const& id, std::string const& path);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    /// Empties the reader's header buffer.
    void FinishRewriteTags();

private:
    MSAXWriter& m_writer;
    std::shared_ptr<MSAXReader> m_reader;
    TagUniqueID m_target;
    std::string m_target_name;
    bool m_end_written = true;
    bool m_found = false;
};

/// Copies every element it is offered (text or children; no attributes).
class SAXRewriteTagsParserHelper : public ISAXPersistHelper
{
public:
    explicit SAXRewriteTagsParserHelper(MSAXWriter& writer) : m_writer(writer) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;

private:
    MSAXWriter& m_writer;
};

/// Writes a copied value and keeps the blob a blob-referring value names.
void ProcessCopiedValue(MSAXWriter& writer, std::string const& text);

} // namespace TrevSAX::Incremental
