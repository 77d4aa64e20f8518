/*
 * Saves and loads a FileContent in two forms. In structured files the bytes travel as a series of
 * Base64 blocks or as one blob. In undo records they follow inline, or are replaced by an id from
 * FileContentRegistry. FileContentWrite and FileContentRead do the work on a content they only
 * point to, and the value functions near the end connect them to the property system, choosing the
 * id form for undo.
 */
#include "am/common/properties/Base64.h"
#include "am/common/properties/FileContent.h"

#include "common/filesystem/MFile.h"
#include "common/string/StringConversion.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace TrevAM
{
namespace
{

// unique_ptr does not call its deleter for a null pointer, so a failed fopen needs no special
// case.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

FilePointer OpenFile(std::string const& path, char const* mode)
{
    return FilePointer(std::fopen(path.c_str(), mode));
}

// Closes an output file; false when a write or the close failed.
bool CloseWritten(FilePointer& file)
{
    // The error flag has to be read before fclose ends the stream. The close is tested too, since
    // buffered bytes may reach the disk only then. release() keeps the deleter from closing again.
    bool const ok = std::ferror(file.get()) == 0;
    return std::fclose(file.release()) == 0 && ok;
}

} // namespace

FileContentWrite::FileContentWrite(FileContent const& content) : m_content(&content) {}

FileContentWrite::FileContentWrite(FileContent const& content, FileContentWriteContext const& context)
    : m_content(&content)
{
    m_context.m_use_blob = context.m_use_blob;
}

bool FileContentWrite::Write(MSAXWriter& writer) const
{
    // A writer object that is also a FileContentWriteContext decides between blob and Base64
    // itself; the context given to the constructor counts only for other writers.
    auto const* writerContext = dynamic_cast<FileContentWriteContext const*>(&writer);
    bool const useBlob = writerContext != nullptr ? writerContext->m_use_blob : m_context.m_use_blob;

    bool ok = writer.WriteValue("Filename", m_content->GetFileName());
    // An empty path writes no tag. The call stands before `&& ok` so that an earlier failure does
    // not skip it; the same order is used for the tags below.
    if (!m_content->GetSourcePath().empty())
        ok = writer.WriteValue("Filepath", m_content->GetSourcePath()) && ok;
    if (!m_content->HasEmbeddedContent())
        return ok;

    // Embedded bytes that cannot be read are a failure, not an empty content.
    FilePointer file = OpenFile(m_content->GetTempFile()->GetPath(), "rb");
    if (file == nullptr)
        return false;
    std::vector<char> block(m_block_size);
    if (useBlob)
    {
        ISAXBlobWrite* blob = writer.GetBlob();
        if (blob == nullptr)
            return false;
        MSAXStreamBinaryOut* stream = blob->GetOutputStream();
        std::size_t got = 0;
        while (stream != nullptr && (got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
        {
            if (stream->WriteBuffer(block.data(), static_cast<int>(got)) != static_cast<int>(got))
                ok = false;
        }
        if (stream == nullptr || std::ferror(file.get()) != 0)
            ok = false;
        // The blob is filled first and then written under its tag. After a read error the tag is
        // still written, and the result alone reports the loss.
        ok = writer.WriteValue("Content", blob) && ok;
        return ok;
    }
    std::string encoded;
    std::string bytes;
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
    {
        bytes.assign(block.data(), got);
        // Each block is encoded by itself and may end in padding. The reader likewise decodes each
        // ContentBlock separately and appends the bytes; joining the texts before decoding would
        // not be equivalent.
        EncodeBase64(encoded, bytes);
        ok = writer.WriteValue("ContentBlock", StringConversion::ConvertMultiByteStringToTrevString(encoded)) && ok;
    }
    return std::ferror(file.get()) == 0 && ok;
}

// The record is the name, the source path, one reference byte, and then either a 4-byte id or an
// 8-byte length with the bytes. With the name "a.txt" and no source path, the id form takes
// 2+5+2+1+4 = 14 bytes, and three inline bytes take 2+5+2+1+8+3 = 21.
bool FileContentWrite::Write(MFile& file, bool byReference)
{
    unsigned char const reference = byReference ? 1 : 0;
    if (!UndoForm::WriteString(file, m_content->GetFileName()) || !UndoForm::WriteString(file, m_content->GetSourcePath())
        || file.WRITE(&reference, 1) != 1)
        return false;
    if (byReference)
    {
        // The registry holds on to the temporary file, so the record can restore it after the
        // content has changed. The id means something only within this process. A null pointer
        // gets an id as well and reads back as null.
        int const id = FileContentRegistry::RegisterTempFile(m_content->GetTempFile());
        return file.WriteInt32(&id, 1) == 4;
    }

    unsigned long long length = 0;
    FilePointer source;
    bool ok = true;
    if (m_content->HasEmbeddedContent())
    {
        std::string const& path = m_content->GetTempFile()->GetPath();
        source = OpenFile(path, "rb");
        boost::system::error_code error;
        if (source != nullptr)
            length = boost::filesystem::file_size(path, error);
        if (source == nullptr || error)
        {
            // The record stays well-formed (no bytes follow), but the loss is reported.
            source.reset();
            length = 0;
            ok = false;
        }
    }
    if (file.WriteInt64(&length, 1) != 8)
        return false;
    std::vector<char> block(m_block_size);
    // `source` is null only when the length is 0, so the loop never reads from a null file.
    unsigned long long left = length;
    while (left > 0)
    {
        std::size_t const want = static_cast<std::size_t>(std::min<unsigned long long>(block.size(), left));
        std::size_t got = std::fread(block.data(), 1, want, source.get());
        // The length is already written, so exactly that many bytes must follow. If the file now
        // ends after 4 of 10 bytes, six zero bytes complete the record.
        if (got < want)
        {
            // The file shrank under us: keep the record's length and report the loss.
            std::fill(block.begin() + static_cast<long>(got), block.begin() + static_cast<long>(want), 0);
            ok = false;
            got = want;
        }
        if (file.WRITE(block.data(), got) != got)
            return false;
        left -= got;
    }
    return ok && file.GET_RESULT() == 0;
}

FileContentRead::FileContentRead(FileContent& content) : m_content(&content) {}

// Has to come before the first ContentBlock: that tag appends to an existing temporary file, so
// bytes held earlier would end up in front of the new ones.
void FileContentRead::SetDefaults()
{
    m_content->SetTempFile(nullptr);
}

bool FileContentRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Filename" || tag == "Filepath")
    {
        std::string text;
        bool const ok = reader.ReadValue(text);
        // SetSourcePath would not do for the path here: it either embeds the file at that path or
        // drops the temporary file.
        if (tag == "Filename")
            m_content->SetFileName(text);
        else
            m_content->_SetSourcePathOnly(text);
        return ok;
    }
    if (tag == "ContentBlock")
    {
        // Keeps the file of the previous block, and "ab" appends to it. The blocks therefore add
        // up in the order of their tags.
        m_content->CreateTempFile(false);
        if (!reader.ReadValue(m_block))
            return false;
        std::string const& path = m_content->GetTempFile()->GetPath();
        FilePointer file = OpenFile(path, "ab");
        if (file == nullptr)
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(path);
        m_converted = StringConversion::ConvertNativeToUTF8(m_block);
        DecodeBase64(m_converted, m_decoded);
        std::fwrite(m_decoded.data(), 1, m_decoded.size(), file.get());
        if (!CloseWritten(file))
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(path);
        return true;
    }
    if (tag == "Content")
    {
        // One tag carries the whole content, so it starts on a new file instead of adding to the
        // present one.
        m_content->CreateTempFile(true);
        std::string const& path = m_content->GetTempFile()->GetPath();
        FilePointer file = OpenFile(path, "ab");
        if (file == nullptr)
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(path);
        ISAXBlobRead* blob = nullptr;
        if (reader.ReadValue(blob) && blob != nullptr)
        {
            MSAXStreamBinaryIn* stream = blob->GetInputStream();
            char block[1024];
            int got = 0;
            while (stream != nullptr && (got = stream->ReadBuffer(block, static_cast<int>(sizeof block))) > 0)
                std::fwrite(block, 1, static_cast<std::size_t>(got), file.get());
        }
        if (!CloseWritten(file))
            throw TrevSDK::FileIO::MSAXError::MFileOpenWrite(path);
        return true;
    }
    return false;
}

// Reads both forms that FileContentWrite produces, told apart by the reference byte. The content
// is not touched until both strings and that byte have been read.
bool FileContentRead::Read(MFile& file)
{
    std::string name;
    std::string source;
    unsigned char reference = 0;
    if (!UndoForm::ReadString(file, name) || !UndoForm::ReadString(file, source) || file.READ(&reference, 1) != 1)
        return false;
    m_content->SetFileName(name);
    m_content->_SetSourcePathOnly(source);
    if (reference != 0)
    {
        int id = 0;
        if (file.ReadInt32(&id, 1) != 4)
            return false;
        // An id the registry does not know gives null, which leaves the content without a
        // temporary file; the read still counts as successful.
        m_content->SetTempFile(FileContentRegistry::GetTempFile(id));
        return true;
    }

    unsigned long long length = 0;
    if (file.ReadInt64(&length, 1) != 8)
        return false;
    // Checked before the present content is replaced: a length of 500 with 200 bytes left is
    // refused, and the temporary file held so far stays.
    if (length > UndoForm::RemainingBytes(file))
        return false;
    // A new file is needed because the present one may be shared with the registry, and appending
    // would change what earlier undo records restore.
    m_content->CreateTempFile(true);
    std::string const& path = m_content->GetTempFile()->GetPath();
    FilePointer target = OpenFile(path, "ab");
    if (target == nullptr)
    {
        // Step over the bytes so that the records after this one stay readable.
        file.SEEK(static_cast<long long>(length), 1);
        return false;
    }
    char block[1024];
    unsigned long long left = length;
    bool ok = true;
    while (left > 0)
    {
        unsigned long const want = static_cast<unsigned long>(std::min<unsigned long long>(sizeof block, left));
        unsigned long const got = file.READ(block, want);
        // Without this exit a record that ends early would loop forever, since `left` would no
        // longer shrink.
        if (got == 0)
        {
            ok = false;
            break;
        }
        // A failed write does not end the loop: the remaining bytes are still consumed, so the
        // next record starts at the right place.
        if (std::fwrite(block, 1, got, target.get()) != got)
            ok = false;
        left -= got;
    }
    // CloseWritten stands first so that the file is closed and checked even if `ok` is already
    // false.
    return CloseWritten(target) && ok;
}

IPersistentProperty* PersistentPropertySaxHandlerFileContent::CreateProperty(std::string const& type) const
{
    // Must equal the name that GetTypeOfProperty returns for FileContent, or saved values are not
    // recognized on loading. Other types give null; a created property belongs to the caller.
    if (type != "FileContent")
        return nullptr;
    return new PersistentProperty<FileContent>();
}

bool WriteValueOfProperty(FileContent const& value, MSAXWriter& writer)
{
    return FileContentWrite(value).Write(writer);
}

bool HandleValueOfProperty(FileContent& value, MSAXReader& reader)
{
    // Returns before `value` is filled. The pushed handler keeps a pointer to it and fills it as
    // the nested tags arrive, so `value` must stay in place until they are done.
    reader.PushTagHandlerHelper(new FileContentRead(value));
    return true;
}

bool WriteValueOfProperty(FileContent const& value, MFile& file)
{
    return FileContentWrite(value).Write(file, true);
}

bool ReadValueOfProperty(FileContent& value, MFile& file)
{
    return FileContentRead(value).Read(file);
}

} // namespace TrevAM

TrevAM::PersistentPropertySaxHandlerFileContent g_sax_handler_file_attachment;

template <> std::string GetTypeOfProperty<TrevAM::FileContent>(TrevAM::FileContent const&)
{
    return "FileContent";
}
