#pragma once

#include "MSAXReaderImpBase.h"
#include "MSAXReaderOnCore.h"
#include "MSAXWriterOnXML.h"
#include "fileio/sax/Base64.h"
#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MFileStreamBinary.h"
#include "fileio/sax/MXMLWriter.h"

#include <map>
#include <memory>
#include <string>

namespace TrevSAX
{

/// A blob of the XML container being written, staged in a temporary file.
class MXMLBlobWrite : public ISAXBlobWrite
{
public:
    /// `name` identifies the blob; the bytes go to a new file in the process's
    /// temporary folder.
    explicit MXMLBlobWrite(std::string name);
    /// Closes the stream and removes the staging file.
    ~MXMLBlobWrite() override;
    bool Close() override;
    MSAXStreamBinaryOut* GetOutputStream() override { return &m_stream; }
    std::string const& GetFileName() override { return m_name; }
    int GetBlobPosition() override;
    int GetBlobSize() override;
    /// Writes "TrevBase64Data" with the base64 text of the staged bytes;
    /// false when the file cannot be read or the writer fails.
    bool WriteToXML(MXMLWriterBase& writer);

private:
    std::string m_path;
    std::string m_name;
    MFileStreamBinaryOut m_stream;
};

/// A decoded blob of the XML container being read.
class MXMLBlobRead : public ISAXBlobRead
{
public:
    /// Throws MFileOpenRead when the file cannot be opened.
    explicit MXMLBlobRead(std::string const& path) : m_stream(path) {}
    MSAXStreamBinaryIn* GetInputStream() override { return &m_stream; }

private:
    MFileStreamBinaryIn m_stream;
};

/// The XML container's writer: one plain XML document, blobs embedded as
/// base64 text. The document is written under a temporary name beside the
/// target and renamed over it when Close succeeds.
class MSAXWriterXMLImp : public MSAXWriterOnXML
{
public:
    explicit MSAXWriterXMLImp(EXMLEncoding encoding);
    ~MSAXWriterXMLImp() override;

    bool Open(char const* path) override;
    bool Close() override;
    bool DoesBlobExist(std::string const& name) override;
    ISAXBlobWrite* GetBlob() override;
    ISAXBlobWrite* GetBlob(std::string const& name) override;
    /// Throws std::logic_error("Not implemented yet").
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override;
    /// Throws std::logic_error("Not implemented yet").
    void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e) override;
    bool SkipBlob(std::string const& name) override;
    bool KeepBlob(std::string const& name) override;
    bool WriteValue(std::string const& text) override;
    bool WriteValue(char const* tag, ISAXBlobWrite*& blob) override;

private:
    MXMLWriterBase* _XMLWriter() override { return m_xml.get(); }
    void _Discard();

    EXMLEncoding m_encoding;
    std::unique_ptr<MXMLWriter> m_xml;
    std::map<std::string, std::unique_ptr<MXMLBlobWrite>> m_pending;
    std::string m_path;
    std::string m_temp_path;
};

/// The element reader core with the callbacks of the XML container: the
/// content of "TrevBase64Data" is decoded into a temporary file.
class MSAXReaderXMLCore : public MSAXReaderImpBase
{
public:
    MSAXReaderXMLCore(MSAXReader& reader, MReadReferences& references);
    ~MSAXReaderXMLCore() override;
    /// Reads the document at `path` into `root`; MFileOpenRead, MParse.
    void ParseFile(std::string const& path, ISAXPersistBase* root);
    /// Begins reading a document handed over in pieces into `root`.
    void BeginPieces(ISAXPersistBase* root);
    /// Parses the next piece of the document begun; MParse on a parser error,
    /// and what handlers throw (references resolved first after MStopParsing).
    void ParsePiece(char const* data, std::size_t size);
    /// Ends the document begun: MParse when it is not whole; then resolves references.
    void EndPieces();
    std::string const& GetBlobPath() const { return m_blob_path; }

protected:
    bool _HandleTag(std::string const& tag) override;
    /// Not inside an embedded blob; each element taken counts twice, as _HandleTag counts it.
    std::size_t _OfferLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) override;

private:
    static void _Start(void* user, char const* name, char const** attributes);
    static void _End(void* user, char const* name);
    static void _Chars(void* user, char const* data, int length);
    void _EndBlob();
    /// Makes a parser for a new document into `root`.
    void _BeginParse(ISAXPersistBase* root);

    /// Frees the parser and the blob state when a document's parse ends, also by an exception.
    struct ParseEnd
    {
        MSAXReaderXMLCore& self;
        ~ParseEnd();
    };

    std::string m_blob_path;
    int m_base64_depth = 0;
    std::unique_ptr<MFileStreamBinaryOut> m_blob_file;
    std::unique_ptr<Base64Decoder> m_decoder;
};

/// The XML container's reader.
class MSAXReaderXMLImp : public MSAXReaderOnCore<MSAXReaderXMLCore>
{
public:
    MSAXReaderXMLImp(MSAXReader& reader, MReadReferences& references);
    ~MSAXReaderXMLImp() override;

    void Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header) override;
    /// A document handed over in pieces: see MSAXReaderXMLCore.
    void BeginPieces(ISAXPersistBase* root);
    void ParsePiece(char const* data, std::size_t size) { m_core.ParsePiece(data, size); }
    void EndPieces() { m_core.EndPieces(); }
    /// See MXMLExpat::SetParallelElements.
    void SetParallelElements(std::vector<std::string> names,
                             std::shared_ptr<IXMLLeafConverter const> converter)
    {
        m_core.SetParallelElements(std::move(names), std::move(converter));
    }
    /// See MXMLExpat::SetRefuseDocumentType.
    void SetRefuseDocumentType(bool refuse) { m_core.SetRefuseDocumentType(refuse); }
    /// Not supported: throws MParse.
    void ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    bool GetFileInfoEncryption(std::string& name) override;
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override;
    void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d) override;
    std::string GetArchiveFileName() override;

private:
    std::unique_ptr<MXMLBlobRead> m_blob;
};

} // namespace TrevSAX
