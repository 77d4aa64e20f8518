/*
 * Keeps the bytes of an embedded file in a temporary file, next to a file name and the path they
 * came from. The temporary file is held through a shared pointer and deleted with its last holder.
 * New content from Base64 text or from a source file goes into a new TempFile, so others that
 * share the earlier one keep their bytes.
 */
#include "am/common/properties/FileContent.h"

#include "AtomicFile.h"
#include "am/common/properties/Base64.h"

#include "common/filesystem/TemporaryDirectory.h"

#include <boost/filesystem.hpp>

#include <fstream>

namespace TrevAM
{

TempFile::TempFile() : m_path(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath()) {}

TempFile::~TempFile()
{
    // With an error code, remove does not throw out of the destructor, even if the file cannot be
    // deleted.
    boost::system::error_code ignored;
    boost::filesystem::remove(m_path, ignored);
}

void FileContent::RegisterPropertyCreator() {}

// Without `force` an existing temporary file is kept, which lets a reader append block after
// block. With it the content starts again on a new one.
void FileContent::CreateTempFile(bool force)
{
    if (m_temp_file != nullptr && !force)
        return;
    m_temp_file = std::make_shared<TempFile>();
}

std::string FileContent::GetContentBase64() const
{
    if (m_temp_file == nullptr)
        throw std::runtime_error("File not found");
    std::string text;
    EncodeFileBase64(text, m_temp_file->GetPath());
    return text;
}

void FileContent::SetContentBase64(std::string const& text)
{
    // Only the bytes are replaced; file name and source path stay as they are.
    CreateTempFile(true);
    DecodeBase64(text, m_temp_file->GetPath());
}

// An existing target is replaced only by the Commit at the end. Each earlier return leaves it
// alone, and AtomicFile removes its partial copy.
bool FileContent::CopyContentTo(std::string const& path) const
{
    if (m_temp_file == nullptr || path.empty())
        return false;
    if (!Detail::CreateParentFolders(path))
        return false;
    std::ifstream source(m_temp_file->GetPath(), std::ios::binary);
    if (!source)
        return false;
    Detail::AtomicFile target(path);
    if (!target.IsOpen())
        return false;
    char block[65536];
    while (source)
    {
        // The last read hits the end and sets the fail state but still delivers bytes: a file of
        // 70000 bytes comes as 65536 and then 4464. Hence gcount is used before the stream is
        // tested again.
        source.read(block, sizeof block);
        std::streamsize const got = source.gcount();
        if (got > 0 && !target.Write(block, static_cast<std::size_t>(got)))
            return false;
    }
    if (source.bad())
        return false;
    return target.Commit();
}

// Without `embedNow` the content becomes a mere link: the path is kept and the embedded bytes are
// let go.
void FileContent::SetSourcePath(std::string const& path, bool embedNow)
{
    m_source_path = path;
    if (embedNow)
        _UpdateContent(path);
    else
        m_temp_file.reset();
}

void FileContent::SetContent(std::string const& path, bool forgetSource)
{
    m_source_path = path;
    _UpdateContent(path);
    if (forgetSource)
        m_source_path.clear();
}

// When the source is gone or unreadable, the result is false and the embedded bytes stay.
bool FileContent::SynchWithOriginalSource()
{
    if (m_source_path.empty())
        return false;
    return _UpdateContent(m_source_path);
}

bool FileContent::_UpdateContent(std::string const& path)
{
    if (path.empty())
        return false;
    boost::system::error_code error;
    // Only a regular file is embedded; a folder or a device would leave the
    // content without its bytes.
    if (!boost::filesystem::is_regular_file(path, error) || error)
        return false;
    // Copy into a new temporary file first: the bytes held so far stay until
    // the copy is complete.
    auto replacement = std::make_shared<TempFile>();
    boost::filesystem::copy_file(path, replacement->GetPath(), boost::filesystem::copy_option::overwrite_if_exists,
                                 error);
    if (error)
        return false;
    // Bytes and name change together, and only after a complete copy. On the returns above,
    // `replacement` deletes its own file.
    m_temp_file = std::move(replacement);
    m_file_name = boost::filesystem::path(path).filename().string();
    return true;
}

} // namespace TrevAM
