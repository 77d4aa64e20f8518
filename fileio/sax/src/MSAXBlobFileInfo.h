#pragma once

#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/SAXEncryption.h"

#include "common/zip/MZipArchive.h"

#include <memory>
#include <string>

namespace TrevSAX
{

/// Reads an archive entry whole into `out`, refusing entries larger than the
/// cap derived from the entry's compressed size (and 2 GiB); throws
/// MSAXError::MDeflate on a read error, a CRC mismatch or an entry over the cap.
void ReadWholeEntry(MZipArchive& archive, std::string const& name, std::string& out);

/// A buffered reader or writer of one archive entry (16384-byte buffer). In
/// write mode it deflates at the given level, and encrypts the whole entry at
/// its end when the encryptor needs the full buffer; in read mode it positions
/// on blobs by offset and size, decrypting the whole entry first when the
/// decryptor needs the full buffer.
class MSAXBlobFileInfo : public ISAXBlobInfoReadImp, public ISAXBlobInfoWriteImp
{
public:
    static constexpr int kBufferSize = 16384;

    /// Read mode: opens `name`; throws MZipArchiveError::MFileNotFound.
    MSAXBlobFileInfo(MZipArchive& archive, std::string name,
                     std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor);
    /// Write mode: starts `name` at `level`; throws MZipArchiveError::MFileNotCreated.
    MSAXBlobFileInfo(MZipArchive& archive, std::string name, int level,
                     std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor);
    /// Finishes the entry as Finish does, ignoring failures.
    ~MSAXBlobFileInfo() override;
    MSAXBlobFileInfo(MSAXBlobFileInfo const&) = delete;
    MSAXBlobFileInfo& operator=(MSAXBlobFileInfo const&) = delete;

    /// Write mode: passes on the buffer, encrypts a full-buffer entry and
    /// closes it; read mode: closes the entry. False when anything failed
    /// (a read entry read to its end with a wrong CRC included). Idempotent.
    bool Finish();

    // Read interface.
    bool Initialise(int offset, int size) override;
    bool IsEndOfFile() override;
    int GetBlobOffset() override;
    int GetBlobSize() override;
    std::string const& GetFileName() override { return m_name; }
    int GetFileOffset() override { return m_file_offset; }
    int ReadBuffer(void* data, int size) override;
    // Write interface.
    bool Initialise() override;
    int WriteBuffer(void const* data, int size) override;

private:
    void _Refill(bool skipping);
    bool _Dump();
    void _Reopen();

    std::string m_name;
    MZipArchive& m_archive;
    int m_file_offset = 0;
    int m_blob_offset = 0;
    MZipFile m_entry;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned char* m_cursor = nullptr;
    int m_in_buffer = 0;
    int m_remaining = 0;
    // Read mode: the size of the blob last positioned on; stays fixed while
    // it is read, so that readers can check counts against it.
    int m_blob_size = 0;
    int m_free = kBufferSize;
    int m_dumped = 0;
    int m_mode = 0;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> m_decryptor;
    bool m_loaded = false;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> m_encryptor;
    std::string m_full;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace TrevSAX
