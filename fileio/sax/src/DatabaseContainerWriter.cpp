// The database container: the writer side (element stream, data blobs, one
// transaction per save) and the shared helpers.

#include "DatabaseContainer.h"
#include "FileHelpers.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MStreamText.h"
#include "fileio/sax/SAXUtilities.h"

#include "fileio/sqlite/SQLiteError.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace TrevSAX
{

namespace
{

char const* const kHeaderBlob = "header.xml";
char const* const kSettingsBlob = "blob_0000";
constexpr std::size_t kReserve = 1048576;
// SQLite's result code for a file that is not a database (SQLITE_NOTADB).
constexpr int kNotADatabase = 26;

using FileIO::SQLite::SQLiteConnections::SQLiteConnection;

} // namespace

namespace Database
{

// Goes through the caller's context if there is one, which may hand back a connection already in
// use; otherwise opens a new connection.
std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> ConnectDatabase(
    std::shared_ptr<IDatabaseContext> const& context, std::string const& path,
    FileIO::SQLite::SQLiteConnections::EOpenMode mode)
{
    if (context)
        return context->GetDatabaseConnection(path, mode);
    return std::make_shared<SQLiteConnection>(path, mode, SQLiteConnection::SharedAccess);
}

} // namespace Database

// Levels 0 to 3 are looked up by name; any other level, such as 4 or -1, yields "Invalid" and
// false.
bool EncryptionSettings::GetFileInfoEncryption(std::string& name) const
{
    if (m_level >= 0 && m_level <= 3)
        return TrevSDK::FileIO::Encryption::GetEncryptionLevelName(m_level, name);
    name = "Invalid";
    return false;
}

namespace Database
{

// --- Blob storages -------------------------------------------------------------------

MSAXBlobInfoDBReadImp::MSAXBlobInfoDBReadImp(FileIO::SQLite::SQLiteReader& reader, std::string const& name,
                                             TrevSDK::FileIO::Encryption::ISAXDecryptor* decryptor)
    : m_name(name)
{
    FileIO::SQLite::SQLiteReader::DecodeFunction decode;
    // decode stays empty unless the decryptor works on full buffers. It captures a raw pointer, so
    // the decryptor has to outlive the ReadBlob call below, which loads the whole blob into m_data
    // at once.
    if (decryptor != nullptr && decryptor->DoesNeedFullBuffer())
    {
        decode = [decryptor](signed char const* data, std::size_t size) {
            std::vector<signed char> result;
            if (size == 0)
                return result;
            std::string const in(reinterpret_cast<char const*>(data), size);
            std::string out;
            if (!decryptor->DecryptBuffer(out, in))
                throw TrevSDK::FileIO::MSAXError::MDecrypt();
            result.assign(out.begin(), out.end());
            return result;
        };
    }
    m_data = reader.ReadBlob(name, decode);
}

bool MSAXBlobInfoDBReadImp::Initialise(int offset, int size)
{
    // offset may equal the data size, which leaves nothing to read: with 100 bytes stored, 100 is
    // accepted and 101 refused. The sign is tested first because the cast would turn -1 into a
    // huge value.
    if (offset < 0 || size < 0 || static_cast<std::size_t>(offset) > m_data.size())
        return false;
    m_file_offset = static_cast<std::size_t>(offset);
    m_position = m_file_offset;
    m_size = size;
    return true;
}

int MSAXBlobInfoDBReadImp::ReadBuffer(void* data, int size)
{
    if (size <= 0 || m_position >= m_data.size())
        return 0;
    std::size_t const n = std::min(static_cast<std::size_t>(size), m_data.size() - m_position);
    std::memcpy(data, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<int>(n);
}

MSAXBlobInfoDBWriteImp::MSAXBlobInfoDBWriteImp(
    FileIO::SQLite::SQLiteWriter& writer, std::string name, bool asynchronous,
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor)
    : m_writer(writer), m_name(std::move(name)), m_asynchronous(asynchronous)
{
    m_data.reserve(kReserve);
    // The function holds the encryptor by shared pointer, so the encryptor lives as long as a copy
    // of m_preparation does, even when the write is queued and this storage is already gone.
    if (encryptor && encryptor->DoesNeedFullBuffer())
    {
        // Each part gets its own encryption (and its own random IV).
        m_preparation = [encryptor](std::vector<signed char>& part) {
            std::string const in(reinterpret_cast<char const*>(part.data()), part.size());
            std::string out;
            if (!encryptor->EncryptBuffer(out, in))
                throw std::runtime_error("Encryption of a blob part failed");
            part.assign(out.begin(), out.end());
            return false;
        };
    }
}

// The blob is handed to the writer here and nowhere else; WriteBuffer only collects bytes in
// m_data. Dropping the storage is therefore what writes it, and m_writer has to outlive this
// object. An exception must not leave a destructor, so errors are caught.
MSAXBlobInfoDBWriteImp::~MSAXBlobInfoDBWriteImp()
{
    try
    {
        if (m_asynchronous)
            m_writer.AsyncWriteBlob(std::string(m_name), std::move(m_data),
                                    FileIO::SQLite::SQLiteWriter::Overwrite, m_preparation);
        else
            m_writer.WriteBlob(m_name, m_data, FileIO::SQLite::SQLiteWriter::Overwrite, m_preparation);
    }
    catch (...)
    {
        m_failed = true;
    }
}

bool MSAXBlobInfoDBWriteImp::Initialise()
{
    // Marks the start of a new part inside the same blob: after 300 bytes written, the next part
    // begins at offset 300.
    m_blob_offset = m_data.size();
    return true;
}

int MSAXBlobInfoDBWriteImp::WriteBuffer(void const* data, int size)
{
    if (size <= 0)
        return 0;
    // Offsets in blob references are 32-bit signed.
    if (m_data.size() + static_cast<std::size_t>(size) > static_cast<std::size_t>(INT32_MAX))
        return 0;
    auto const* bytes = static_cast<signed char const*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
    return size;
}

// --- Element stream -------------------------------------------------------------------

MXMLWriterDB::MXMLWriterDB(FileIO::SQLite::SQLiteWriter& writer,
                           std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                           EXMLEncoding encoding)
    : MXMLWriterBase(encryptor, encoding), m_writer(writer), m_encryptor(encryptor)
{
    m_data.reserve(kReserve);
    WriteXMLHeader();
}

bool MXMLWriterDB::_WriteData(void const* data, std::size_t size)
{
    auto const* bytes = static_cast<signed char const*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
    return true;
}

// Closes the XML, encrypts it and queues the two reserved blobs. Encryption has to come before
// m_data is moved away, and at this point it applies only to encryptors that work in place. The
// settings record is what MSAXReaderDBImp::_Decrypt reads first. True means queued, not written;
// MSAXWriterDBImp::Close waits for the writes and checks them.
bool MXMLWriterDB::FinishWriting()
{
    if (!Close())
        return false;
    if (!m_encryptor->DoesNeedFullBuffer() &&
        !m_encryptor->EncryptBuffer(reinterpret_cast<unsigned char*>(m_data.data()), m_data.size()))
        return false;
    m_writer.AsyncWriteBlob(kHeaderBlob, std::move(m_data), FileIO::SQLite::SQLiteWriter::Overwrite);
    std::vector<unsigned char> const record = m_encryptor->WriteSettings();
    m_writer.AsyncWriteBlob(kSettingsBlob, std::vector<signed char>(record.begin(), record.end()),
                            FileIO::SQLite::SQLiteWriter::Overwrite);
    return true;
}

// --- Writer -----------------------------------------------------------------------------

MSAXWriterDBImp::MSAXWriterDBImp(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                                 ESAXCompressionLevel level, EXMLEncoding encoding,
                                 std::shared_ptr<IDatabaseContext> context)
    : m_encryptor(encryptor), m_level(level), m_encoding(encoding),
      m_size_hint(context ? context->GetSizeHint() : 1024),
      m_chunk_size(context ? context->GetChunkSize() : 1024), m_context(std::move(context))
{
    // m_encryptor is not null after this, which FinishWriting relies on when it calls through it
    // unchecked.
    if (!m_encryptor)
        m_encryptor.reset(
            TrevSDK::FileIO::Encryption::CreateNewEncryptor(TrevSDK::FileIO::Encryption::eEncryptionNone));
}

MSAXWriterDBImp::~MSAXWriterDBImp()
{
    _Release();
}

// Drops everything that belongs to the current save. m_current goes first, as its destructor still
// hands data to m_writer, and the writer must finish its queue before the rollback. After a
// successful Close no transaction is open, so only the handles are let go.
void MSAXWriterDBImp::_Release()
{
    // Without Close nothing of this save is committed: the queued writes end,
    // then the transaction is rolled back.
    try
    {
        m_current.reset();
        m_xml.reset();
        if (m_writer)
        {
            m_writer->WaitForEndOfWriting();
            if (m_in_transaction)
                m_writer->RollbackTransaction();
        }
    }
    catch (...)
    {
    }
    m_in_transaction = false;
    m_writer.reset();
    m_reader.reset();
    m_connection.reset();
    // A replacement that did not reach the end of Close goes; the file it was to replace stays.
    if (!m_replacement.empty())
        RemoveFileQuietly(m_replacement);
    m_replacement.clear();
}

// Returns a connection to path or, when SQLite reports that the file is no database, to a
// temporary sibling whose name goes into m_replacement. A non-empty m_replacement tells Close and
// _Release that there is a file to move or remove. Other SQLite errors pass to Open, which returns
// false.
std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> MSAXWriterDBImp::_Connect(
    std::string const& path)
{
    try
    {
        return ConnectDatabase(m_context, path, FileIO::SQLite::SQLiteConnections::OpenOrCreate);
    }
    catch (FileIO::SQLite::SQLiteError const& error)
    {
        if (error.GetErrorCode() != kNotADatabase)
            throw;
    }
    // The path holds a file of another kind (a zip container, say). It is not removed: the new
    // database is written beside it and put in its place once Close has committed it.
    m_replacement = MakeSiblingTemporaryPath(path);
    return std::make_shared<SQLiteConnection>(m_replacement, FileIO::SQLite::SQLiteConnections::OpenOrCreate,
                                              SQLiteConnection::SharedAccess);
}

bool MSAXWriterDBImp::_PutReplacementInPlace()
{
    if (m_replacement.empty())
        return true;
    // The database is closed before it moves, so that no handle or journal is left on the old name.
    m_writer.reset();
    m_reader.reset();
    m_connection.reset();
    bool const moved = ReplaceFile(m_replacement, m_path);
    if (!moved)
        RemoveFileQuietly(m_replacement);
    m_replacement.clear();
    return moved;
}

// Starts a new save. An unfinished one is discarded first, even if path then turns out to be null
// or empty. The writer must exist before m_xml, which refers to it, and the transaction must begin
// before the caller writes, since it is what makes a failed save reversible.
bool MSAXWriterDBImp::Open(char const* path)
{
    _Release();
    if (path == nullptr || *path == '\0')
        return false;
    try
    {
        m_connection = _Connect(path);
        m_writer = std::make_unique<FileIO::SQLite::SQLiteWriter>(m_connection);
        m_writer->SetCompressionLevel(m_level);
        m_reader = std::make_unique<FileIO::SQLite::SQLiteReader>(m_connection);
        m_path = path;
        m_xml = std::make_unique<MXMLWriterDB>(*m_writer, m_encryptor, m_encoding);
        m_writer->BeginTransaction(static_cast<unsigned long>(m_size_hint),
                                   static_cast<unsigned long>(m_chunk_size));
        m_in_transaction = true;
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        _Release();
        return false;
    }
    // m_kept lists the blobs that survive Close. It starts with the two reserved names, which
    // FinishWriting writes itself; GetBlob and KeepBlob add the rest.
    m_kept.clear();
    m_kept.insert(kSettingsBlob);
    m_kept.insert(kHeaderBlob);
    m_current_name.clear();
    m_failed = false;
    return true;
}

// Commits the save. Dropping the open blob queues its data, the XML and settings follow, and
// stored blobs missing from m_kept are deleted. Only when the queue has drained can GetError speak
// for all writes, so the commit or rollback comes last. m_xml is gone afterwards, so a second call
// returns false until the next Open.
bool MSAXWriterDBImp::Close()
{
    if (!m_writer || !m_xml)
        return false;
    bool ok = true;
    try
    {
        if (m_current)
        {
            m_current.reset();
            m_current_name.clear();
        }
        ok = m_xml->FinishWriting();
        m_xml.reset();
        if (ok && !m_failed)
        {
            // Blobs from an earlier save go unless this one wrote or kept them: with blob_1 and
            // blob_2 stored and only blob_2 in m_kept, blob_1 is deleted. A failed save skips
            // this.
            for (auto const& name : m_reader->GetBlobList())
                if (m_kept.count(name) == 0)
                    m_writer->DeleteBlob(name);
        }
        m_writer->WaitForEndOfWriting();
        if (!ok || m_failed || m_writer->GetError())
        {
            m_writer->RollbackTransaction();
            m_in_transaction = false;
            m_reader.reset();
            if (!m_replacement.empty())
                _Release();
            return false;
        }
        m_writer->EndTransaction();
        m_in_transaction = false;
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        _Release();
        return false;
    }
    m_reader.reset();
    return _PutReplacementInPlace();
}

bool MSAXWriterDBImp::WriteValue(std::string const& text)
{
    MStreamTextOut out;
    out << text;
    return WriteCharData(out.str(), false);
}

// A kept name counts as present without asking the database, since its write may still be queued.
// A database error counts as absent.
bool MSAXWriterDBImp::DoesBlobExist(std::string const& name)
{
    if (m_kept.count(name) != 0)
        return true;
    try
    {
        return m_reader && m_reader->DoesBlobExist(name);
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        return false;
    }
}

// Picks an unused name, starting after the number in the last stored one and stepping past names
// stored or kept. With blob_10 and blob_9 stored, blob_9 sorts last, blob_10 is taken and blob_11
// results. The binary search needs GetBlobList to be sorted.
ISAXBlobWrite* MSAXWriterDBImp::GetBlob()
{
    if (!m_reader)
        return nullptr;
    std::vector<std::string> stored;
    try
    {
        stored = m_reader->GetBlobList();
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        return nullptr;
    }
    unsigned long long n = 0;
    // A last name without a number, such as header.xml, leaves n at 0, so the search begins with
    // blob_1; an empty database begins with blob_0.
    if (!stored.empty() && stored.back().size() > 5)
    {
        unsigned long long parsed = 0;
        if (std::sscanf(stored.back().c_str(), "blob_%llu", &parsed) == 1)
            n = parsed;
        ++n;
    }
    std::string candidate;
    do
        candidate = "blob_" + std::to_string(n++);
    while (std::binary_search(stored.begin(), stored.end(), candidate) || m_kept.count(candidate) != 0);
    return GetBlob(candidate);
}

ISAXBlobWrite* MSAXWriterDBImp::GetBlob(std::string const& name)
{
    // The reserved names belong to FinishWriting, which would overwrite them.
    if (!m_writer || name.empty() || name == kHeaderBlob || name == kSettingsBlob)
        return nullptr;
    // The same name as last time starts another part behind the data already collected, so several
    // values share one blob. Another name writes out the former blob and destroys its storage, so
    // a handle on that one has to be finished with WriteValue before.
    if (m_current && name == m_current_name)
    {
        m_current->Initialise();
    }
    else
    {
        if (m_current)
        {
            m_current.reset();
        }
        bool const asynchronous = m_context ? m_context->GetAsyncWriteBlobs() : true;
        m_current = std::make_unique<MSAXBlobInfoDBWriteImp>(*m_writer, name, asynchronous, m_encryptor);
        m_current->Initialise();
        m_current_name = name;
        m_kept.insert(name);
    }
    return new MSAXBlobWrite(m_current.get());
}

// Ends a blob part and writes its reference as an element holding offset, size and name: 300 bytes
// starting at 120 in blob_1 become "120 300 blob_1". The handle is deleted and set to null on
// success and failure alike.
bool MSAXWriterDBImp::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    auto* const own = dynamic_cast<MSAXBlobWrite*>(blob);
    if (own == nullptr)
    {
        delete blob;
        blob = nullptr;
        return false;
    }
    bool ok = own->Close();
    MStreamTextOut text;
    text << own->GetBlobPosition() << " " << own->GetBlobSize() << " " << own->GetFileName();
    ok = WriteStartTag(tag) && ok;
    ok = WriteCharData(text.str(), true) && ok;
    ok = WriteEndTag(tag) && ok;
    delete blob;
    blob = nullptr;
    // m_failed stays set until the next Open and makes Close roll back, because the XML may now
    // lack a valid reference.
    if (!ok)
        m_failed = true;
    return ok;
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> MSAXWriterDBImp::GetCurrentBlobEncryptor()
{
    throw std::logic_error("Not implemented yet");
}

void MSAXWriterDBImp::SetCurrentBlobEncryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const&)
{
    throw std::logic_error("Not implemented yet");
}

bool MSAXWriterDBImp::SkipBlob(std::string const&)
{
    return false;
}

// Spares a stored blob from the deletion in Close without rewriting it. The name is not checked
// against the database.
bool MSAXWriterDBImp::KeepBlob(std::string const& name)
{
    m_kept.insert(name);
    return true;
}

} // namespace Database
} // namespace TrevSAX
