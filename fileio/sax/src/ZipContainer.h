#pragma once

#include "MSAXBlobFileInfo.h"
#include "MSAXReaderImpBase.h"
#include "MSAXReaderOnCore.h"
#include "MSAXWriterOnXML.h"
#include "fileio/sax/ISAXContainer.h"
#include "fileio/sax/MXMLWriter.h"

#include "common/zip/MZipArchive.h"

#include <memory>
#include <set>
#include <string>

namespace TrevSAX
{

/// Entry names of a zip container.
extern char const* const g_file_name_header;
extern char const* const g_file_name_encryption_info;

/// The zip container's writer: the element stream goes to "header.xml", the
/// encryptor's settings to "blob_0000" and blobs to entries of their own. The
/// archive is written under a temporary name beside the target and renamed
/// over it only when Close has succeeded; a failed or abandoned save leaves
/// an existing target untouched.
class MSAXWriterImp : public MSAXWriterOnXML
{
public:
    MSAXWriterImp(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                  ESAXCompressionLevel level, EXMLEncoding encoding, bool variant_signature);
    /// Without Close: removes the temporary archive and element stream.
    ~MSAXWriterImp() override;

    bool Open(char const* path) override;
    /// Throws MEncryptOpen or MInflate as documented for the container.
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
    bool _CloseCurrentEntry();
    void _Abandon();
    int _EntryLevel() const;

    std::string m_path;
    std::string m_archive_temp_path;
    std::string m_header_temp_path;
    MZipArchive m_archive;
    std::set<std::string> m_names;
    std::string m_current_name;
    std::unique_ptr<MSAXBlobFileInfo> m_current;
    std::unique_ptr<MXMLWriter> m_xml;
    int m_level;
    EXMLEncoding m_encoding;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> m_encryptor;
    bool m_open = false;
    bool m_failed = false;
};

/// The blob entries of one parse, read through an archive of their own.
class MSAXBlobFiles
{
public:
    explicit MSAXBlobFiles(std::string path) : m_path(std::move(path)) {}
    /// The entry positioned on the blob; null when the position is impossible.
    /// Throws MFileOpenRead when the archive cannot be opened and
    /// MZipArchiveError::MFileNotFound for a missing entry.
    MSAXBlobFileInfo* GetSAXBlob(
        std::string const& name, int offset, int size,
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor);
    /// Closes the open entry when it has been read to its end; MDeflate when
    /// its CRC does not match.
    void CloseLastIfEmpty();

private:
    std::string m_path;
    std::unique_ptr<MZipArchive> m_archive;
    std::unique_ptr<MSAXBlobFileInfo> m_current;
};

/// The zip container's reader.
class MSAXReaderImp : public MSAXReaderOnCore<MSAXReaderImpBase>
{
public:
    MSAXReaderImp(MSAXReader& reader, MReadReferences& references);
    /// Uses `decryptor` for every file instead of the one the file names.
    MSAXReaderImp(MSAXReader& reader, MReadReferences& references,
                  std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor);
    ~MSAXReaderImp() override;

    void Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header) override;
    void ParseXMLBuffer(std::vector<signed char> const& text, ISAXPersistBase* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    bool GetFileInfoEncryption(std::string& name) override;
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override;
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override;
    void SetCurrentBlobDecryptor(
        std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d) override;
    std::string GetArchiveFileName() override;

private:
    void _ParseHeader(MZipArchive& archive);

    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> m_decryptor;
    bool m_decryptor_given = false;
    std::unique_ptr<MSAXBlobFiles> m_blobs;
    MZipArchive m_settings_archive;
    std::string m_path;
};

} // namespace TrevSAX
