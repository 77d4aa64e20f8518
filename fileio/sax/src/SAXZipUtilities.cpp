/*
 * Works on saved archives as a whole: it extracts the header as plain text, replaces the header,
 * or moves every entry to another encryption. The header and the encryption settings are special
 * entries, and the rest are treated as blobs. Both rewriting functions build a second archive
 * entry by entry and write fresh settings and a header after the blobs. ReplaceHeaderFile works
 * beside the original and swaps the result in at the end, while ChangeProjectEncryption writes to
 * a target path given by the caller. Some failures return false and others throw, so callers have
 * to handle both.
 */
#include "fileio/sax/SAXUtilities.h"

#include "ArchiveOpenRead.h"

#include "FileHelpers.h"
#include "ZipContainer.h"
#include "fileio/sax/MSAXError.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/progress/ProgressReporters.h"

#include <boost/format.hpp>

namespace TrevSAXUtilities
{
namespace
{

using TrevSDK::FileIO::Encryption::ISAXDecryptor;
using TrevSDK::FileIO::Encryption::ISAXEncryptor;

constexpr unsigned long kMoveChunk = 81920;

std::string NewTemporaryPath()
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
}

bool WriteFile(std::string const& path, std::string const& bytes)
{
    TrevSAX::FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    bool const written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The close comes first in the expression because it flushes the buffer; bytes accepted by
    // fwrite can still fail there.
    return std::fclose(file.release()) == 0 && written;
}

bool ReadFile(std::string const& path, std::string& bytes)
{
    TrevSAX::FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    bytes.clear();
    char chunk[65536];
    for (;;)
    {
        std::size_t const n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.append(chunk, n);
        // A short read means either the end of the file or an error, and ferror tells the two
        // apart. An empty file gives empty bytes and true.
        if (n < sizeof chunk)
            return !std::ferror(file.get());
    }
}

// Writes a whole entry from memory. Empty data still produces an entry, and a failed close is
// turned into an exception.
void WriteEntry(MZipArchive& archive, std::string const& name, int level, std::string& bytes)
{
    MZipFile entry = archive.FileOpenWrite(name.c_str(), level);
    if (!bytes.empty())
        archive.FileWriteBuffer(entry, reinterpret_cast<unsigned char*>(bytes.data()),
                                static_cast<unsigned long>(bytes.size()));
    if (archive.FileCloseWrite(entry) != 0)
        throw MZipArchiveError::MInflate(name);
}

// The encryptor's settings as entry "blob_0000"; MInflate on failure.
void AddSettings(MZipArchive& archive, std::string const& archive_path, ISAXEncryptor& encryptor, int level)
{
    std::string const settings = NewTemporaryPath();
    bool const ok = encryptor.WriteSettings(settings.c_str()) &&
                    archive.AddFile(settings.c_str(), TrevSAX::g_file_name_encryption_info, level, nullptr);
    // Removed before the result is looked at, so the temporary settings file does not stay behind
    // when writing or adding it failed.
    TrevSAX::RemoveFileQuietly(settings);
    if (!ok)
        throw TrevSDK::FileIO::MSAXError::MInflate(archive_path, settings);
}

} // namespace

// Throws if the archive cannot be opened, and returns false if the output cannot be opened or
// written or the decryption reports failure.
bool ExtractXMLHeader(std::string const& archive_path, std::string const& output,
                      std::shared_ptr<ISAXDecryptor> decryptor)
{
    MZipArchive archive(false);
    if (!archive.OpenArchiveRead(archive_path.c_str()))
        TrevSAX::ThrowArchiveOpenRead(archive_path);
    // A caller without a decryptor gets one made from the archive itself.
    if (!decryptor)
        decryptor.reset(TrevSDK::FileIO::Encryption::CreateNewDecryptor(archive));
    std::string encrypted;
    TrevSAX::ReadWholeEntry(archive, TrevSAX::g_file_name_header, encrypted);
    TrevSAX::FilePtr file(std::fopen(output.c_str(), "wb"));
    if (!file)
        return false;
    std::string text;
    if (!decryptor->DecryptBuffer(text, encrypted))
        return false;
    bool const written = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return std::fclose(file.release()) == 0 && written;
}

// Blobs are copied without being decrypted; only the header and the settings are made anew, at the
// encryption level the archive already has. The original stays in place until the new archive has
// been closed successfully.
bool ReplaceHeaderFile(std::string const& archive_path, std::string const& new_header)
{
    MZipArchive source(false);
    if (!source.OpenArchiveRead(archive_path.c_str()))
        return false;
    // Needed only for its level, which the new encryptor further down takes over.
    std::unique_ptr<ISAXDecryptor> decryptor(TrevSDK::FileIO::Encryption::CreateNewDecryptor(source));

    std::string const temp_archive = TrevSAX::MakeSiblingTemporaryPath(archive_path);
    MZipArchive target(false);
    if (!target.OpenArchiveWrite(temp_archive.c_str(), false))
        return false;
    // Closes the unfinished archive before deleting its file, since an open file cannot be deleted
    // on some platforms.
    auto abandon = [&] {
        target.CloseArchive();
        TrevSAX::RemoveFileQuietly(temp_archive);
    };

    // Copy the blob entries; a failed copy fails the whole replacement.
    bool ok = true;
    std::vector<MZipArchive::MZipFileInfo> const entries = source.GetDirectory();
    std::vector<unsigned char> chunk(kMoveChunk);
    for (auto const& info : entries)
    {
        // Both entries are written again after the loop; copying them here would put them into the
        // new archive twice.
        if (info.name == TrevSAX::g_file_name_header || info.name == TrevSAX::g_file_name_encryption_info)
            continue;
        try
        {
            MZipFile in = source.FileOpenRead(info.name.c_str());
            MZipFile out = target.FileOpenWrite(info.name.c_str(), -1);
            for (;;)
            {
                unsigned long const n = source.FileExtractBuffer(in, chunk.data(), kMoveChunk);
                if (n == 0)
                    break;
                target.FileWriteBuffer(out, chunk.data(), n);
            }
            // The close calls stand left of the "&& ok", so the target entry is closed even if
            // closing the source entry failed.
            ok = source.FileCloseRead(in) == 0 && ok;
            ok = target.FileCloseWrite(out) == 0 && ok;
        }
        catch (MZipArchiveError::MGeneric const&)
        {
            // An archive error becomes an ordinary failure here, so the caller gets false and not
            // an exception for a blob that could not be copied.
            ok = false;
        }
        if (!ok)
        {
            abandon();
            return false;
        }
    }

    std::unique_ptr<ISAXEncryptor> encryptor(
        TrevSDK::FileIO::Encryption::CreateNewEncryptor(decryptor->GetLevel()));
    if (!encryptor)
    {
        abandon();
        return false;
    }
    std::string header;
    if (!ReadFile(new_header, header))
    {
        abandon();
        throw TrevSDK::FileIO::MSAXError::MEncryptOpen(TrevSAX::g_file_name_header);
    }
    // A full-buffer level encrypts the whole text; the others word by word,
    // which gives the same bytes as chunked encryption.
    std::string encrypted;
    // The second branch encrypts in place, so it first copies the header into encrypted and leaves
    // the plain text as it was.
    bool const encrypted_ok =
        encryptor->DoesNeedFullBuffer()
            ? encryptor->EncryptBuffer(encrypted, header)
            : (encrypted = header, encryptor->EncryptBuffer(
                                       reinterpret_cast<unsigned char*>(encrypted.data()), encrypted.size()));
    if (!encrypted_ok)
    {
        abandon();
        return false;
    }
    try
    {
        AddSettings(target, temp_archive, *encryptor, -1);
        std::string const header_file = NewTemporaryPath();
        bool const added = WriteFile(header_file, encrypted) &&
                           target.AddFile(header_file.c_str(), TrevSAX::g_file_name_header, -1, nullptr);
        TrevSAX::RemoveFileQuietly(header_file);
        if (!added)
            throw TrevSDK::FileIO::MSAXError::MInflate(temp_archive, header_file);
    }
    catch (...)
    {
        // Covers the MInflate thrown just above as well as errors from the helpers: the temporary
        // archive goes, and the same exception travels on.
        abandon();
        throw;
    }
    // Both archives are closed before the swap, because some platforms do not replace a file that
    // is still open.
    source.CloseArchive();
    if (!target.CloseArchive())
    {
        TrevSAX::RemoveFileQuietly(temp_archive);
        return false;
    }
    if (!TrevSAX::ReplaceFile(temp_archive, archive_path))
    {
        TrevSAX::RemoveFileQuietly(temp_archive);
        return false;
    }
    return true;
}

// Copies an archive to target_path under a new encryption. The two flags apply to the blobs alone;
// the header is encrypted in either case. Archive, encryption and cancellation problems are
// thrown, while an unreadable new header or a failed final close gives false.
bool ChangeProjectEncryption(std::string const& source_path, std::string const& target_path,
                             std::shared_ptr<ISAXDecryptor> const& decryptor,
                             std::shared_ptr<ISAXEncryptor> const& encryptor, char const* new_header,
                             ESAXCompressionLevel level, bool decrypt_blobs, bool encrypt_blobs,
                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    MZipArchive source(false);
    if (!source.OpenArchiveRead(source_path.c_str()))
        TrevSAX::ThrowArchiveOpenRead(source_path);
    MZipArchive target(false);
    if (!target.OpenArchiveWrite(target_path.c_str(), false))
        throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(target_path);

    std::vector<MZipArchive::MZipFileInfo> const entries = source.GetDirectory();
    // The step count is the number of source entries: with 8 blobs, settings and header that is
    // 10, matched by 8 steps in the loop and one each for the settings and the header.
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, (boost::format("Processing %d files") % entries.size()).str(), entries.size(), true);

    // Holds one entry in memory at a time and decrypts before it encrypts. With both flags false
    // the content passes through unchanged and is only stored again at the requested compression
    // level.
    auto reencrypt = [&](std::string const& name, bool decrypt, bool encrypt) {
        std::string bytes;
        TrevSAX::ReadWholeEntry(source, name, bytes);
        if (decrypt)
        {
            std::string plain;
            if (!decryptor->DecryptBuffer(plain, bytes))
                throw TrevSDK::FileIO::MSAXError::MDecrypt();
            // Swapping hands over the buffer without copying what may be a large blob.
            bytes.swap(plain);
        }
        if (encrypt)
        {
            std::string sealed;
            if (!encryptor->EncryptBuffer(sealed, bytes))
                throw TrevSDK::FileIO::MSAXError::MInflate(target_path, name);
            bytes.swap(sealed);
        }
        WriteEntry(target, name, level, bytes);
    };

    for (auto const& info : entries)
    {
        // Cancellation is checked once per entry, so an entry already begun is finished first.
        if (reporter.IsCancelled())
            throw user_cancelled();
        if (info.name == TrevSAX::g_file_name_header || info.name == TrevSAX::g_file_name_encryption_info)
            continue;
        reencrypt(info.name, decrypt_blobs, encrypt_blobs);
        ++reporter;
    }
    AddSettings(target, target_path, *encryptor, level);
    ++reporter;
    if (new_header != nullptr)
    {
        // A new header arrives as plain text and needs only encrypting.
        std::string header;
        if (!ReadFile(new_header, header))
            return false;
        std::string sealed;
        if (!encryptor->EncryptBuffer(sealed, header))
            throw TrevSDK::FileIO::MSAXError::MInflate(target_path, TrevSAX::g_file_name_header);
        WriteEntry(target, TrevSAX::g_file_name_header, level, sealed);
    }
    else
    {
        // The old header is decrypted and encrypted again whatever the blob flags say, because it
        // has to match the settings just written.
        reencrypt(TrevSAX::g_file_name_header, true, true);
    }
    ++reporter;
    // Closing completes the archive, so its result decides the answer of the whole function.
    return target.CloseArchive();
}

} // namespace TrevSAXUtilities
