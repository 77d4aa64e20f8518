#pragma once

#include "am/common/properties/PersistentProperty.h"
#include "am/common/properties/PersistentPropertyCreator.h"

#include "fileio/sax/ISAXPersist.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class MFile;

namespace TrevAM
{

/// A temporary file holding embedded bytes: a new unique path in the
/// process's temporary folder; the file exists once something writes it and
/// is removed (failures ignored) when the object goes. Shared through
/// std::shared_ptr, so the last holder removes it.
class TempFile
{
public:
    /// Throws std::runtime_error when the temporary folder cannot be made.
    TempFile();
    ~TempFile();
    TempFile(TempFile const&) = delete;
    TempFile& operator=(TempFile const&) = delete;

    std::string const& GetPath() const { return m_path; }

private:
    std::string m_path;
};

/// A file carried in the data model: its name, optionally the path it came
/// from, and optionally an embedded copy of its bytes in a temporary file.
/// Copies share the temporary file.
class FileContent
{
public:
    FileContent() = default;

    /// Does nothing; its call keeps the library linked.
    static void RegisterPropertyCreator();

    /// A temporary file is held.
    bool HasEmbeddedContent() const { return m_temp_file != nullptr; }
    /// Equal file names, byte for byte; paths and bytes are not compared.
    bool operator==(FileContent const& other) const { return m_file_name == other.m_file_name; }

    /// Without force and with a temporary file held, nothing; otherwise a new
    /// temporary file (a path, no file yet) replaces the held one.
    void CreateTempFile(bool force);
    /// The Base64 text of the embedded bytes; throws std::runtime_error
    /// ("File not found") when nothing is embedded or the file cannot be read.
    std::string GetContentBase64() const;
    /// Embeds the bytes of `text` in a new temporary file; name and source
    /// path stay. Throws as DecodeBase64 does.
    void SetContentBase64(std::string const& text);
    /// Copies the embedded bytes to `path`, creating its folders; the copy
    /// replaces an existing file only once it is complete. False when nothing
    /// is embedded, the path is empty, or the folders or the copy fail.
    bool CopyContentTo(std::string const& path) const;
    /// Sets the source path. Without embedNow the embedded bytes are dropped;
    /// with it the file at the path is embedded (the bytes stay when there is
    /// no regular file there).
    void SetSourcePath(std::string const& path, bool embedNow);
    /// Sets the source path and embeds the file there; with forgetSource the
    /// source path is emptied afterwards.
    void SetContent(std::string const& path, bool forgetSource);
    void ResetSourcePath() { m_source_path.clear(); }
    /// Embeds the file at the source path again; false when the path is empty
    /// or holds no regular file.
    bool SynchWithOriginalSource();
    /// Embeds the regular file at `path` and takes its last component as file
    /// name. False, with bytes and name unchanged, for an empty path, no file,
    /// a folder or another kind of entry, or a failed copy.
    bool _UpdateContent(std::string const& path);

    std::string const& GetFileName() const { return m_file_name; }
    void SetFileName(std::string const& name) { m_file_name = name; }
    std::string const& GetSourcePath() const { return m_source_path; }
    /// The shared temporary file (null when nothing is embedded).
    std::shared_ptr<TempFile> const& GetTempFile() const { return m_temp_file; }
    void SetTempFile(std::shared_ptr<TempFile> file) { m_temp_file = std::move(file); }
    /// Sets the source path only.
    void _SetSourcePathOnly(std::string const& path) { m_source_path = path; }

private:
    std::string m_file_name;
    std::string m_source_path;
    std::shared_ptr<TempFile> m_temp_file;
};

/// How embedded bytes go into a structured file. A writer type may derive
/// from it too; FileContentWrite then follows the writer's flag.
class FileContentWriteContext
{
public:
    virtual ~FileContentWriteContext() = default;
    /// True: one binary blob ("Content"); false: Base64 blocks ("ContentBlock").
    bool m_use_blob = false;
};

/// Writes a file content. Structured-file form, as children of the element
/// holding it: "Filename", "Filepath" (only when set), then either one
/// "ContentBlock" of Base64 per 1024 bytes or one "Content" blob.
/// Undo form: file name and source path (16-bit length, bytes), a by-reference
/// byte, then a 4-byte signed registry id (by reference) or an 8-byte unsigned
/// length and the bytes (by value).
class FileContentWrite : public ISAXPersist
{
public:
    explicit FileContentWrite(FileContent const& content);
    FileContentWrite(FileContent const& content, FileContentWriteContext const& context);

    /// False when the embedded bytes cannot be read or a write failed.
    bool Write(MSAXWriter& writer) const override;
    /// False when a text does not fit its field, the embedded bytes cannot be
    /// read (by value; a length of 0 is written then) or the file failed.
    virtual bool Write(MFile& file, bool byReference);

private:
    FileContent const* m_content;
    FileContentWriteContext m_context;
    unsigned m_block_size = 1024;
};

/// Reads a file content (both forms of FileContentWrite).
class FileContentRead : public ISAXPersistHelper
{
public:
    explicit FileContentRead(FileContent& content);

    /// The content lets go of its temporary file; bytes read next go into a new one.
    void SetDefaults() override;
    /// "Filename", "Filepath", "ContentBlock", "Content"; other tags are not
    /// taken. Throws MSAXError::MFileOpenWrite when the bytes cannot be stored.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Reads the undo form. False on a short or malformed record, or when the
    /// bytes of a by-value record could not be stored (they are consumed
    /// anyway, so the records after it stay readable).
    virtual bool Read(MFile& file);

private:
    FileContent* m_content;
    std::string m_block;
    std::string m_converted;
    std::string m_decoded;
};

/// The process-wide registry through which undo records refer to temporary
/// files by id (0, 1, 2 ... in registration order). Entries stay until the
/// process ends. Thread-safe.
class FileContentRegistry
{
public:
    /// The id of `file`, registering it (null included, once) when it has none.
    static int RegisterTempFile(std::shared_ptr<TempFile> file);
    /// The file registered under `id`; null when the id is unknown (or names null).
    static std::shared_ptr<TempFile> GetTempFile(int id);
};

/// The creator of "FileContent" values.
class PersistentPropertySaxHandlerFileContent : public IPersistentPropertyCreator
{
public:
    IPersistentProperty* CreateProperty(std::string const& type) const override;
};

} // namespace TrevAM

template <> std::string GetTypeOfProperty<TrevAM::FileContent>(TrevAM::FileContent const&);

namespace TrevAM
{

/// Writes the structured-file form with the default context (Base64 blocks).
bool WriteValueOfProperty(FileContent const& value, MSAXWriter& writer);
/// Hands the reader a FileContentRead over `value` (owned by the reader); true.
bool HandleValueOfProperty(FileContent& value, MSAXReader& reader);
/// The undo form by reference.
bool WriteValueOfProperty(FileContent const& value, MFile& file);
bool ReadValueOfProperty(FileContent& value, MFile& file);

} // namespace TrevAM
