/*
 * Writes a container as a zip archive of blob entries plus an XML header. Between Open and Close,
 * elements collect in a temporary header file while blobs go into a temporary archive, one entry
 * at a time; WriteValue links the two by writing a blob's position, size and entry name as an
 * element. Close adds the encryption settings and the header, and only then replaces the target
 * file. Until that step a failure, or destruction without Close, ends in _Abandon and leaves the
 * target as it was.
 */
#include "ZipContainer.h"

#include "FileHelpers.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MStreamText.h"
#include "fileio/sax/SAXUtilities.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/string/StringConversion.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace TrevSAX
{

char const* const g_file_name_header = "header.xml";
// GetBlob numbers its entries from 1, so it never generates this name itself, and it refuses it
// when a caller asks for it.
char const* const g_file_name_encryption_info = "blob_0000";

namespace
{

constexpr std::size_t kEncryptChunk = 16384;

} // namespace

MSAXWriterImp::MSAXWriterImp(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                             ESAXCompressionLevel level, EXMLEncoding encoding, bool variant_signature)
    : m_archive(variant_signature), m_level(level), m_encoding(encoding), m_encryptor(encryptor)
{
    // Replacing null by the "none" encryptor lets the other methods use m_encryptor without a
    // check.
    if (!m_encryptor)
        m_encryptor.reset(
            TrevSDK::FileIO::Encryption::CreateNewEncryptor(TrevSDK::FileIO::Encryption::eEncryptionNone));
}

MSAXWriterImp::~MSAXWriterImp()
{
    if (m_open)
        _Abandon();
}

void MSAXWriterImp::_Abandon()
{
    // The open entry works on the archive, so it goes before the archive is closed, and the files
    // are removed only after their writers are gone.
    m_current.reset();
    m_xml.reset();
    m_archive.CloseArchive();
    RemoveFileQuietly(m_archive_temp_path);
    RemoveFileQuietly(m_header_temp_path);
    m_open = false;
}

int MSAXWriterImp::_EntryLevel() const
{
    // Data that the encryptor has already compressed would gain nothing from a second pass.
    return m_encryptor->DoesCompressBuffer() ? 0 : m_level;
}

bool MSAXWriterImp::Open(char const* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    // Opening again discards an unfinished container; it does not complete it.
    if (m_open)
        _Abandon();
    m_path = path;
    // The temporary archive sits beside the target, where ReplaceFile can later put it in place.
    m_archive_temp_path = MakeSiblingTemporaryPath(m_path);
    m_names.clear();
    m_current_name.clear();
    m_failed = false;
    if (!m_archive.OpenArchiveWrite(m_archive_temp_path.c_str(), false))
        return false;
    m_open = true;
    try
    {
        m_header_temp_path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    }
    catch (std::exception const&)
    {
        _Abandon();
        return false;
    }
    m_xml = std::make_unique<MXMLWriter>(m_encryptor, m_encoding);
    if (!m_xml->Open(m_header_temp_path.c_str()))
    {
        _Abandon();
        return false;
    }
    return true;
}

bool MSAXWriterImp::_CloseCurrentEntry()
{
    bool ok = true;
    if (m_current)
        ok = m_current->Finish();
    m_current.reset();
    m_current_name.clear();
    // Remembered because GetBlob ignores this result; Close reads the flag and reports the
    // failure.
    if (!ok)
        m_failed = true;
    return ok;
}

bool MSAXWriterImp::Close()
{
    if (!m_open)
        return false;
    // The last entry must be finished before more files are added, and the XML writer closed
    // before its file is read back.
    bool ok = _CloseCurrentEntry();
    bool const xml_ok = m_xml->Close();
    m_xml.reset();
    ok = ok && xml_ok && !m_failed;

    // The header is encrypted here piece by piece into a second file. An encryptor that needs the
    // full buffer skips this, and the file goes in as the XML writer left it.
    if (!m_encryptor->DoesNeedFullBuffer())
    {
        std::string const encrypted_path =
            TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
        FilePtr in(std::fopen(m_header_temp_path.c_str(), "rb"));
        FilePtr out(std::fopen(encrypted_path.c_str(), "wb+"));
        if (!in || !out)
        {
            in.reset();
            out.reset();
            RemoveFileQuietly(encrypted_path);
            _Abandon();
            throw TrevSDK::FileIO::MSAXError::MEncryptOpen(g_file_name_header);
        }
        unsigned char chunk[kEncryptChunk];
        for (;;)
        {
            std::size_t const n = std::fread(chunk, 1, sizeof chunk, in.get());
            if (n > 0)
            {
                // EncryptBuffer changes the chunk in place. The call stands left of "&& ok" so
                // that it still runs after an earlier failure.
                ok = m_encryptor->EncryptBuffer(chunk, n) && ok;
                ok = std::fwrite(chunk, 1, n, out.get()) == n && ok;
            }
            // A short read is the end or an error, and ferror tells which. 40000 bytes come as
            // 16384, 16384 and 7232; an exact multiple ends with a read of 0.
            if (n < sizeof chunk)
            {
                ok = !std::ferror(in.get()) && ok;
                break;
            }
        }
        in.reset();
        // Closed by hand because buffered data may fail to reach the disk only now, and a deleter
        // would lose that result.
        ok = std::fclose(out.release()) == 0 && ok;
        RemoveFileQuietly(m_header_temp_path);
        m_header_temp_path = encrypted_path;
    }

    std::string const settings_path =
        TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    bool const settings_written = m_encryptor->WriteSettings(settings_path.c_str());
    if (!settings_written ||
        !m_archive.AddFile(settings_path.c_str(), g_file_name_encryption_info, _EntryLevel(), nullptr))
    {
        RemoveFileQuietly(settings_path);
        std::string const archive = m_path;
        _Abandon();
        throw TrevSDK::FileIO::MSAXError::MInflate(archive, settings_path);
    }
    RemoveFileQuietly(settings_path);
    if (!m_archive.AddFile(m_header_temp_path.c_str(), g_file_name_header, _EntryLevel(), nullptr))
    {
        std::string const archive = m_path;
        std::string const header = m_header_temp_path;
        _Abandon();
        throw TrevSDK::FileIO::MSAXError::MInflate(archive, header);
    }
    RemoveFileQuietly(m_header_temp_path);
    ok = m_archive.CloseArchive() && ok;
    if (!ok || !ReplaceFile(m_archive_temp_path, m_path))
    {
        _Abandon();
        return false;
    }
    m_open = false;
    return true;
}

bool MSAXWriterImp::WriteValue(std::string const& text)
{
    return m_xml && m_xml->WriteCharacterData(text);
}

bool MSAXWriterImp::DoesBlobExist(std::string const& name)
{
    // Knows the names handed out since Open, not the settings and header entries.
    return m_names.count(name) != 0;
}

ISAXBlobWrite* MSAXWriterImp::GetBlob()
{
    std::ostringstream name;
    // Named blobs count too: the first blob is blob_0001, and after two others the next is
    // blob_0003.
    name << "blob_" << std::setw(4) << std::setfill('0') << (m_names.size() + 1);
    return GetBlob(name.str());
}

ISAXBlobWrite* MSAXWriterImp::GetBlob(std::string const& name)
{
    if (!m_open || name.empty())
        return nullptr;
    // Asking again for the entry still open gives a further handle on it. Once another entry has
    // been started, the old name returns null.
    if (m_current && name == m_current_name)
    {
        m_current->Initialise();
    }
    else
    {
        if (m_names.count(name) != 0 || name == g_file_name_encryption_info || name == g_file_name_header)
            return nullptr;
        _CloseCurrentEntry();
        try
        {
            m_current = std::make_unique<MSAXBlobFileInfo>(m_archive, name, _EntryLevel(), m_encryptor);
        }
        catch (MZipArchiveError::MGeneric const&)
        {
            m_failed = true;
            return nullptr;
        }
        m_current->Initialise();
        m_current_name = name;
    }
    m_names.insert(name);
    // The caller owns the handle, normally until WriteValue deletes it. It is built on a raw
    // pointer to m_current, which a request for a new name destroys.
    return new MSAXBlobWrite(m_current.get());
}

bool MSAXWriterImp::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    // The blob is deleted and the caller's pointer nulled on every return, also when the blob is
    // of a foreign type.
    auto* const own = dynamic_cast<MSAXBlobWrite*>(blob);
    if (own == nullptr)
    {
        delete blob;
        blob = nullptr;
        return false;
    }
    // Closed before its position and size are asked for. These make the text that ReadBlobInfo
    // parses; the double blanks, from the number and the " ", do no harm there.
    bool ok = own->Close();
    MStreamTextOut text;
    text << own->GetBlobPosition() << " " << own->GetBlobSize() << " "
         << StringConversion::ConvertMultiByteStringToTrevString(own->GetFileName());
    ok = WriteStartTag(tag) && ok;
    ok = WriteCharData(text.str(), true) && ok;
    ok = WriteEndTag(tag) && ok;
    delete blob;
    blob = nullptr;
    return ok;
}

std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> MSAXWriterImp::GetCurrentBlobEncryptor()
{
    return m_encryptor;
}

void MSAXWriterImp::SetCurrentBlobEncryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e)
{
    // Null is ignored, which keeps m_encryptor usable everywhere. Later entries, the settings and
    // the header step in Close use the new one.
    if (e)
        m_encryptor = e;
}

bool MSAXWriterImp::SkipBlob(std::string const&)
{
    return false;
}
bool MSAXWriterImp::KeepBlob(std::string const&)
{
    return false;
}

} // namespace TrevSAX
