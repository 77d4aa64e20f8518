// The database container: the reader side.

#include "DatabaseContainer.h"

#include "fileio/sax/MSAXError.h"

#include "fileio/sqlite/SQLiteError.h"

#include <stdexcept>

namespace TrevSAX::Database
{

namespace
{

// The two reserved blobs: the XML element stream, and the record from which _Decrypt learns the
// encryption level and settings.
char const* const kHeaderBlob = "header.xml";
char const* const kSettingsBlob = "blob_0000";

} // namespace

// --- Reader -----------------------------------------------------------------------------

MSAXReaderDBImp::MSAXReaderDBImp(MSAXReader& reader, MReadReferences& references,
                                 std::shared_ptr<IDatabaseContext> context,
                                 std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor)
    : MSAXReaderOnCore(reader, references, [] {}), m_context(std::move(context)),
      m_decryptor(std::move(decryptor))
{
}

MSAXReaderDBImp::~MSAXReaderDBImp() = default;

// Ends one parse in dependency order: the last blob handle reads through m_storage, so it goes
// before the storage does. m_path and m_settings are left alone, which lets the file info getters
// answer after Parse has returned.
void MSAXReaderDBImp::_StopParsing()
{
    m_core.FreeParserHandle();
    m_core.DeleteLastBlob();
    m_storage.reset();
    m_reader.reset();
}

void MSAXReaderDBImp::_Decrypt(std::vector<signed char>& stream)
{
    std::vector<signed char> const record = m_reader->ReadBlob(kSettingsBlob);
    // The level takes the first four bytes, so a shorter record cannot be decoded.
    if (record.size() < 4)
        throw TrevSDK::FileIO::MSAXError::MDecrypt();
    auto const* bytes = reinterpret_cast<unsigned char const*>(record.data());
    // The level is stored little-endian: bytes 02 00 00 00 give 2, and 00 01 00 00 would give 256.
    // Widening each byte to unsigned 32 bits first keeps the shift by 24 out of the sign bit of an
    // int.
    auto const level = static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24)));
    m_settings.SetEncryptionLevel(level);
    // A decryptor from the caller takes precedence; otherwise one is made for the level found in
    // the file.
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor = m_decryptor;
    if (!decryptor)
        decryptor.reset(TrevSDK::FileIO::Encryption::CreateNewDecryptor(level));
    if (!decryptor->ReadSettings(bytes, record.size()))
        throw TrevSDK::FileIO::MSAXError::MDecrypt();
    // The string form builds a new buffer whose size may differ from the input, so stream is
    // refilled from it. The other form changes stream in place and keeps its length.
    if (m_decryptor || decryptor->DoesNeedFullBuffer())
    {
        std::string out;
        if (!decryptor->DecryptBuffer(
                out, std::string(reinterpret_cast<char const*>(stream.data()), stream.size())))
            throw TrevSDK::FileIO::MSAXError::MDecrypt();
        stream.assign(out.begin(), out.end());
    }
    else if (!decryptor->DecryptBuffer(reinterpret_cast<unsigned char*>(stream.data()), stream.size()))
    {
        throw TrevSDK::FileIO::MSAXError::MDecrypt();
    }
    // Set once the header has been decrypted; ReadValue passes it on to the blob storages.
    m_file_decryptor = decryptor;
}

void MSAXReaderDBImp::Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header)
{
    std::string const file = path != nullptr ? path : "";
    // Runs _StopParsing on every way out of Parse, exceptions included, so m_reader and m_storage
    // do not outlive the call.
    struct Cleanup
    {
        MSAXReaderDBImp& self;
        ~Cleanup() { self._StopParsing(); }
    } cleanup{*this};
    m_path = file;
    try
    {
        m_reader = std::make_unique<FileIO::SQLite::SQLiteReader>(
            ConnectDatabase(m_context, file, FileIO::SQLite::SQLiteConnections::OpenExisting));
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        throw TrevSDK::FileIO::MSAXError::MFileOpenRead(file);
    }
    try
    {
        std::vector<signed char> stream = m_reader->ReadBlob(kHeaderBlob);
        m_core.InitializeParser(root);
        _Decrypt(stream);
        if (!m_core.ParseXMLBuffer(reinterpret_cast<char const*>(stream.data()),
                                   static_cast<int>(stream.size()), true))
            throw TrevSDK::FileIO::MSAXError::MParse();
        // The caller gets the decrypted XML, and only when parsing succeeded.
        if (header != nullptr)
            *header = std::move(stream);
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        throw TrevSDK::FileIO::MSAXError::MParse();
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        // A stop requested through MStopParsing still gets the references read so far resolved
        // before the exception goes on to the caller. Other failures skip this step.
        m_core.ResolveReferences();
        throw;
    }
    m_core.ResolveReferences();
}

// Parses XML held in memory. No reader is opened here, and ReadValue refuses blob references while
// m_reader is null. The parser handle is freed on each path out, since there is no Cleanup object
// to do it.
void MSAXReaderDBImp::ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root)
{
    m_core.InitializeParser(root);
    try
    {
        m_core.ParseXMLThrow(std::string(reinterpret_cast<char const*>(text.data()), text.size()));
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        m_core.ResolveReferences();
        m_core.FreeParserHandle();
        throw;
    }
    catch (...)
    {
        m_core.FreeParserHandle();
        throw;
    }
    m_core.FreeParserHandle();
}

bool MSAXReaderDBImp::ReadValue(ISAXBlobRead*& blob)
{
    int offset = 0;
    int size = 0;
    std::string name;
    if (!m_core.ReadBlobInfo(offset, size, name) || !m_reader)
    {
        blob = nullptr;
        return false;
    }
    try
    {
        // References to the same blob in a row share one storage, so three parts of blob_1 cost a
        // single ReadBlob call.
        if (!m_storage || m_storage->GetFileName() != name)
        {
            m_storage.reset();
            // Blobs are read with the decryptor of the file being read, so a
            // level-7 file opens without a decryptor from the caller.
            m_storage = std::make_unique<MSAXBlobInfoDBReadImp>(*m_reader, name, m_file_decryptor.get());
        }
    }
    catch (FileIO::SQLite::SQLiteError const&)
    {
        m_storage.reset();
        blob = nullptr;
        throw;
    }
    if (!m_storage->Initialise(offset, size))
    {
        blob = nullptr;
        return false;
    }
    // The handle only points at m_storage. m_core is given it as the last blob, and _StopParsing
    // has that deleted before the storage goes.
    auto* const handle = new MSAXBlobRead(m_storage.get());
    m_core.SetLastBlob(handle);
    blob = handle;
    return true;
}

std::string MSAXReaderDBImp::GetArchiveFileName()
{
    return m_path;
}
bool MSAXReaderDBImp::GetFileInfoEncryption(std::string& name)
{
    return m_settings.GetFileInfoEncryption(name);
}
TrevSDK::FileIO::Encryption::EEncryptionLevel MSAXReaderDBImp::GetFileInfoEncryption()
{
    return m_settings.GetFileInfoEncryption();
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> MSAXReaderDBImp::GetCurrentBlobDecryptor()
{
    throw std::logic_error("Not implemented yet");
}

void MSAXReaderDBImp::SetCurrentBlobDecryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const&)
{
    throw std::logic_error("Not implemented yet");
}

} // namespace TrevSAX::Database
