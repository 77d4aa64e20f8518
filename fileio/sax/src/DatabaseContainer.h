#pragma once

#include "MSAXReaderImpBase.h"
#include "MSAXReaderOnCore.h"
#include "MSAXWriterOnXML.h"
#include "fileio/sax/DatabaseContext.h"
#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MXMLWriter.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace TrevSAX
{

/// The encryption level of the database file a reader read last (-1 before).
class EncryptionSettings
{
public:
    void SetEncryptionLevel(TrevSDK::FileIO::Encryption::EEncryptionLevel level) { m_level = level; }
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() const { return m_level; }
    /// The names of levels 0 to 3 and true; "Invalid" and false otherwise.
    bool GetFileInfoEncryption(std::string& name) const;

private:
    TrevSDK::FileIO::Encryption::EEncryptionLevel m_level =
        static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(-1);
};

namespace Database
{

/// A connection to the database at `path`: through the context when there is
/// one, else a new one with shared access. Throws FileIO::SQLite::SQLiteError.
std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> ConnectDatabase(
    std::shared_ptr<IDatabaseContext> const& context, std::string const& path,
    FileIO::SQLite::SQLiteConnections::EOpenMode mode);

/// A data blob being read: read whole when made, then positioned per SAX blob.
class MSAXBlobInfoDBReadImp : public ISAXBlobInfoReadImp
{
public:
    /// Throws SQLiteError, or MDecrypt when a part does not decrypt.
    MSAXBlobInfoDBReadImp(FileIO::SQLite::SQLiteReader& reader, std::string const& name,
                          TrevSDK::FileIO::Encryption::ISAXDecryptor* decryptor);
    /// False when the blob lies outside the data blob.
    bool Initialise(int offset, int size) override;
    bool IsEndOfFile() override { return m_position >= m_data.size(); }
    int GetBlobOffset() override { return static_cast<int>(m_position - m_file_offset); }
    int GetBlobSize() override { return m_size; }
    std::string const& GetFileName() override { return m_name; }
    int GetFileOffset() override { return static_cast<int>(m_file_offset); }
    int ReadBuffer(void* data, int size) override;

private:
    std::string m_name;
    std::vector<signed char> m_data;
    std::size_t m_file_offset = 0;
    std::size_t m_position = 0;
    int m_size = 0;
};

/// A data blob being written: collected in memory, stored when destroyed.
class MSAXBlobInfoDBWriteImp : public ISAXBlobInfoWriteImp
{
public:
    MSAXBlobInfoDBWriteImp(FileIO::SQLite::SQLiteWriter& writer, std::string name, bool asynchronous,
                           std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor);
    /// Stores the data blob; a failure shows in the blob writer's error flag.
    ~MSAXBlobInfoDBWriteImp() override;
    bool Initialise() override;
    bool IsEndOfFile() override { return true; }
    int GetBlobOffset() override { return static_cast<int>(m_blob_offset); }
    int GetBlobSize() override { return static_cast<int>(m_data.size() - m_blob_offset); }
    std::string const& GetFileName() override { return m_name; }
    int GetFileOffset() override { return GetBlobSize(); }
    int WriteBuffer(void const* data, int size) override;
    /// True when storing the data blob synchronously failed.
    bool HasFailed() const { return m_failed; }

private:
    FileIO::SQLite::SQLiteWriter& m_writer;
    std::string m_name;
    std::vector<signed char> m_data;
    std::size_t m_blob_offset = 0;
    FileIO::SQLite::SQLiteWriter::PreparationFunction m_preparation;
    bool m_asynchronous;
    bool m_failed = false;
};

/// Collects the element stream in memory and stores it with the settings.
class MXMLWriterDB : public MXMLWriterBase
{
public:
    MXMLWriterDB(FileIO::SQLite::SQLiteWriter& writer,
                 std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                 EXMLEncoding encoding);
    /// Encrypts the stream and queues "header.xml" and "blob_0000"; false
    /// when writing or encrypting failed.
    bool FinishWriting();

protected:
    bool _WriteData(void const* data, std::size_t size) override;

private:
    FileIO::SQLite::SQLiteWriter& m_writer;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> m_encryptor;
    std::vector<signed char> m_data;
};

/// The database container's writer: one transaction per save; a writer
/// destroyed without Close commits nothing. A file of another kind at the
/// path is replaced only by a complete database: the new one is written
/// beside it and renamed over it by a successful Close.
class MSAXWriterDBImp : public MSAXWriterOnXML
{
public:
    MSAXWriterDBImp(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                    ESAXCompressionLevel level, EXMLEncoding encoding,
                    std::shared_ptr<IDatabaseContext> context);
    ~MSAXWriterDBImp() override;

    bool Open(char const* path) override;
    bool Close() override;
    bool DoesBlobExist(std::string const& name) override;
    ISAXBlobWrite* GetBlob() override;
    ISAXBlobWrite* GetBlob(std::string const& name) override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> GetCurrentBlobEncryptor() override;
    void SetCurrentBlobEncryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e) override;
    bool SkipBlob(std::string const& name) override;
    bool KeepBlob(std::string const& name) override;
    bool WriteValue(std::string const& text) override;
    bool WriteValue(char const* tag, ISAXBlobWrite*& blob) override;

private:
    MXMLWriterBase* _XMLWriter() override { return m_xml.get(); }
    /// Drops the blob writer, reader and connection after rolling back an open
    /// transaction, and removes an unfinished replacement.
    void _Release();
    /// A connection to the database at `path`, or, when `path` holds a file
    /// that is not a database, to a new one at a temporary path beside it
    /// (remembered as the replacement). Throws SQLiteError.
    std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> _Connect(std::string const& path);
    /// Closes the committed replacement and renames it over the path; true
    /// without a replacement. On failure the replacement is removed.
    bool _PutReplacementInPlace();

    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> m_encryptor;
    int m_level;
    EXMLEncoding m_encoding;
    std::uint64_t m_size_hint;
    std::uint64_t m_chunk_size;
    std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> m_connection;
    std::unique_ptr<FileIO::SQLite::SQLiteWriter> m_writer;
    std::unique_ptr<FileIO::SQLite::SQLiteReader> m_reader;
    std::string m_path;
    std::unique_ptr<MXMLWriterDB> m_xml;
    std::unique_ptr<MSAXBlobInfoDBWriteImp> m_current;
    std::string m_current_name;
    std::unordered_set<std::string> m_kept;
    std::shared_ptr<IDatabaseContext> m_context;
    bool m_in_transaction = false;
    bool m_failed = false;
    // The temporary path of a new database that is to replace a file of another kind at m_path.
    std::string m_replacement;
};

/// The database container's reader.
class MSAXReaderDBImp : public MSAXReaderOnCore<MSAXReaderImpBase>
{
public:
    MSAXReaderDBImp(MSAXReader& reader, MReadReferences& references,
                    std::shared_ptr<IDatabaseContext> context,
                    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor);
    ~MSAXReaderDBImp() override;

    void Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header) override;
    void ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    bool GetFileInfoEncryption(std::string& name) override;
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override;
    void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d) override;
    std::string GetArchiveFileName() override;
    /// Ends a parse early: frees the parser and drops the blob state.
    void _StopParsing();

private:
    void _Decrypt(std::vector<signed char>& stream);

    EncryptionSettings m_settings;
    std::unique_ptr<MSAXBlobInfoDBReadImp> m_storage;
    std::unique_ptr<FileIO::SQLite::SQLiteReader> m_reader;
    std::shared_ptr<IDatabaseContext> m_context;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> m_decryptor;
    // The decryptor of the file being read (the caller's or the file's own).
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> m_file_decryptor;
    std::string m_path;
};

} // namespace Database
} // namespace TrevSAX
