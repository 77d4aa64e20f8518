/*
 * Parses a project archive: Parse opens it, picks a decryptor, and feeds the header entry to the
 * XML core, whose handlers may ask for blobs through ReadValue while the parse runs. Blobs come
 * from MSAXBlobFiles, which opens the same file a second time and keeps one entry open between
 * requests. The blob files, the path and the settings archive last for one Parse, and a cleanup
 * object releases them in a fixed order. ParseXMLBuffer parses text from memory instead.
 */
#include "ZipContainer.h"

#include "ArchiveOpenRead.h"

#include "common/zip/ZipEntryNames.h"
#include "fileio/sax/MSAXError.h"

#include <algorithm>

namespace TrevSAX
{
namespace
{

// Also serves as the end test in _ParseHeader: a chunk shorter than this is the last one.
constexpr unsigned long kHeaderChunk = 81920;

} // namespace

// --- Blob entries of a parse -----------------------------------------------------

MSAXBlobFileInfo* MSAXBlobFiles::GetSAXBlob(
    std::string const& name, int offset, int size,
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor)
{
    // Opened at the first blob, as a separate archive object, because the header entry is still
    // being read through the one in Parse.
    if (!m_archive)
    {
        auto archive = std::make_unique<MZipArchive>(false);
        if (!archive->OpenArchiveRead(m_path.c_str()))
            TrevSAX::ThrowArchiveOpenRead(m_path);
        m_archive = std::move(archive);
    }
    // Consecutive blobs of one entry share the open object, which also keeps the decryptor it was
    // opened with; the one passed in counts when an entry is opened.
    if (!m_current || m_current->GetFileName() != name)
    {
        // Ends the old entry before the new one is opened on the same archive; otherwise both
        // would be open for a moment. If opening throws, no stale entry is left behind.
        m_current.reset();
        m_current = std::make_unique<MSAXBlobFileInfo>(*m_archive, name, decryptor);
    }
    if (!m_current->Initialise(offset, size))
        return nullptr;
    return m_current.get();
}

void MSAXBlobFiles::CloseLastIfEmpty()
{
    if (m_current && m_current->IsEndOfFile())
    {
        // Finish is called explicitly because the destructor ignores failures, and a wrong CRC
        // would go unnoticed.
        bool const ok = m_current->Finish();
        m_current.reset();
        if (!ok)
            throw TrevSDK::FileIO::MSAXError::MDeflate("Damaged blob entry");
    }
}

// --- Reader ----------------------------------------------------------------------

MSAXReaderImp::MSAXReaderImp(MSAXReader& reader, MReadReferences& references)
    : MSAXReaderOnCore(reader, references,
                       [this] {
                           // There are no blob files outside Parse, for instance when text is
                           // parsed from memory.
                           if (m_blobs)
                               m_blobs->CloseLastIfEmpty();
                       }),
      m_settings_archive(false)
{
}

MSAXReaderImp::MSAXReaderImp(MSAXReader& reader, MReadReferences& references,
                             std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor)
    : MSAXReaderImp(reader, references)
{
    m_decryptor = decryptor;
    // A null decryptor counts as none given, so Parse then creates one for each file.
    m_decryptor_given = static_cast<bool>(decryptor);
}

MSAXReaderImp::~MSAXReaderImp() = default;

void MSAXReaderImp::Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>*)
{
    std::string const file = path != nullptr ? path : "";
    m_blobs = std::make_unique<MSAXBlobFiles>(file);
    MZipArchive archive(false);
    if (!archive.OpenArchiveRead(file.c_str()))
    {
        m_blobs.reset();
        TrevSAX::ThrowArchiveOpenRead(file);
    }
    // Entries are found by name: with two of one name the reader could not tell which is meant.
    std::string const repeated = FindRepeatedEntryName(archive);
    if (!repeated.empty())
    {
        m_blobs.reset();
        throw TrevSDK::FileIO::MSAXError::MGenericRead(
            "The project archive holds two entries named \"" + repeated + "\".", 527);
    }
    // Every file is read with its own decryptor unless the caller chose one.
    if (!m_decryptor_given)
    {
        // Stays open until the cleanup, as the decryptor was created from it and may still read
        // from it.
        if (!m_settings_archive.OpenArchiveRead(file.c_str()))
        {
            m_blobs.reset();
            TrevSAX::ThrowArchiveOpenRead(file);
        }
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> created;
        try
        {
            created.reset(TrevSDK::FileIO::Encryption::CreateNewDecryptor(m_settings_archive));
        }
        catch (...)
        {
            m_settings_archive.CloseArchive();
            m_blobs.reset();
            throw;
        }
        m_decryptor = created;
    }
    m_path = file;
    struct Cleanup
    {
        // Runs on every way out from here on, exceptions included; the earlier exits have to reset
        // m_blobs themselves. The last blob handle refers to an entry that m_blobs owns, so it is
        // deleted before m_blobs.
        MSAXReaderImp& self;
        ~Cleanup()
        {
            self.m_core.FreeParserHandle();
            self.m_settings_archive.CloseArchive();
            self.m_core.DeleteLastBlob();
            self.m_blobs.reset();
            self.m_path.clear();
        }
    } cleanup{*this};

    MZipArchive::MZipFileInfo info;
    if (!archive.GetFileInfo(g_file_name_header, info))
        throw TrevSDK::FileIO::MSAXError::MNotATrevProjectFile();
    m_core.InitializeParser(root);
    try
    {
        _ParseHeader(archive);
    }
    catch (MZipArchiveError::MInflate const&)
    {
        throw TrevSDK::FileIO::MSAXError::MInflate(file, g_file_name_header);
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        // Also a blob entry that the element stream names and the directory lacks: the archive is damaged.
        throw TrevSDK::FileIO::MSAXError::MDeflate(error.GetMessage() + " " + error.GetDetail());
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        // A handler stopped the parse on purpose, so what was read is still linked up before the
        // caller is told.
        m_core.ResolveReferences();
        throw;
    }
    m_core.ResolveReferences();
}

void MSAXReaderImp::_ParseHeader(MZipArchive& archive)
{
    // A handler may replace the decryptor for later blobs; the element stream
    // keeps the one it started with.
    auto const decryptor = m_decryptor;
    // Such a decryptor cannot work chunk by chunk, so the entry is read and decrypted whole before
    // parsing.
    if (decryptor->DoesNeedFullBuffer())
    {
        std::string encrypted;
        ReadWholeEntry(archive, g_file_name_header, encrypted);
        std::string text;
        if (!decryptor->DecryptBuffer(text, encrypted))
            throw TrevSDK::FileIO::MSAXError::MDecrypt();
        m_core.ParseXMLThrow(text);
        return;
    }
    MZipFile entry = archive.FileOpenRead(g_file_name_header);
    std::vector<unsigned char> chunk(kHeaderChunk);
    for (;;)
    {
        unsigned long count = 0;
        // One extract call may return less than asked for, so the chunk is filled until it is full
        // or nothing more comes; a short read is not mistaken for the end. A header of 200000
        // bytes gives chunks of 81920, 81920 and 36160, the last being final. At exactly 163840
        // bytes a third, empty chunk ends the parse.
        while (count < kHeaderChunk)
        {
            unsigned long const n =
                archive.FileExtractBuffer(entry, chunk.data() + count, kHeaderChunk - count);
            if (n == 0)
                break;
            count += n;
        }
        bool const final = count < kHeaderChunk;
        // Closing reports a damaged entry, so it comes before the last chunk reaches the parser;
        // earlier chunks have been parsed by then.
        if (final && archive.FileCloseRead(entry) != 0)
            throw TrevSDK::FileIO::MSAXError::MDeflate("Damaged entry: header.xml");
        if (!decryptor->DecryptBuffer(chunk.data(), count))
            throw TrevSDK::FileIO::MSAXError::MDecrypt();
        if (!m_core.ParseXMLBuffer(reinterpret_cast<char const*>(chunk.data()), static_cast<int>(count),
                                   final))
            throw TrevSDK::FileIO::MSAXError::MParse();
        if (final)
            break;
    }
}

void MSAXReaderImp::ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root)
{
    m_core.InitializeParser(root);
    try
    {
        m_core.ParseXMLThrow(std::string(reinterpret_cast<char const*>(text.data()), text.size()));
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing&)
    {
        m_core.FreeParserHandle();
        m_core.ResolveReferences();
        throw;
    }
    catch (...)
    {
        m_core.FreeParserHandle();
        throw;
    }
    m_core.FreeParserHandle();
}

// Gives false and a null blob when the element has no blob information, no Parse is running, or
// the entry cannot be positioned on the blob.
bool MSAXReaderImp::ReadValue(ISAXBlobRead*& blob)
{
    int offset = 0;
    int size = 0;
    std::string name;
    if (!m_core.ReadBlobInfo(offset, size, name) || !m_blobs)
    {
        blob = nullptr;
        return false;
    }
    MSAXBlobFileInfo* const entry = m_blobs->GetSAXBlob(name, offset, size, m_decryptor);
    if (entry == nullptr)
    {
        blob = nullptr;
        return false;
    }
    auto* const handle = new MSAXBlobRead(entry);
    // The core keeps the handle and deletes it, at the latest in the cleanup of Parse, so the
    // caller must neither delete it nor use it after that.
    m_core.SetLastBlob(handle);
    blob = handle;
    return true;
}

std::string MSAXReaderImp::GetArchiveFileName()
{
    // Empty except while Parse runs.
    return m_path;
}

bool MSAXReaderImp::GetFileInfoEncryption(std::string& name)
{
    return TrevSDK::FileIO::Encryption::GetEncryptionLevelName(GetFileInfoEncryption(), name);
}

TrevSDK::FileIO::Encryption::EEncryptionLevel MSAXReaderImp::GetFileInfoEncryption()
{
    return m_decryptor ? m_decryptor->GetLevel() : TrevSDK::FileIO::Encryption::eEncryptionNone;
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> MSAXReaderImp::GetCurrentBlobDecryptor()
{
    return m_decryptor;
}

void MSAXReaderImp::SetCurrentBlobDecryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d)
{
    m_decryptor = d;
    // Later calls of Parse keep this decryptor instead of creating their own; passing null brings
    // that back.
    m_decryptor_given = static_cast<bool>(d);
}

} // namespace TrevSAX
