#pragma once

#include "am/3mf/Content.h"
#include "am/3mf/PackageOptions.h"
#include "am/3mf/PrintTicket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MZipArchive;

namespace Format_3MF
{

class BinaryPartData;
class ModelFile;

/// A 3MF package: the content types, the package relationships, the root model part and every other
/// part to write or read. The package lists its parts (their creators own them) and owns the thumbnail.
class Package
{
public:
    /// A package around `root` (not owned; may be null until SetRootModel).
    explicit Package(ModelFile* root);
    virtual ~Package();
    Package(Package const&) = delete;
    Package& operator=(Package const&) = delete;

    void SetRootModel(ModelFile* root);
    ModelFile* GetRootModel() const { return _root; }
    Content& GetContent() { return _content; }
    RelsFile& GetRelsFile() { return _rels; }
    std::vector<IPackageFile*> const& GetPackageFiles() const { return _files; }

    /// Appends a part to the parts to write or read.
    void PushPackageFile(IPackageFile* file) { _files.push_back(file); }
    /// "rel" and the next number of the package (rel0, rel1, ...): ids are unique in the package.
    std::string GetNewRelationString() const;

    /// The model part of the package named `name` (one leading "/" ignored), or null. Every model part
    /// is known here once, so that a name read twice names the same part.
    ModelFile* FindModelFile(std::string const& name) const;
    /// Makes `model` known under its name (the first one of a name stays).
    void _RegisterModelFile(ModelFile* model);

protected:
    virtual void _OnStartWriting(PackageWriteContext* ctx);
    virtual void _OnStopWriting(PackageWriteContext* ctx);
    virtual void _OnStartReading(PackageReadContext* ctx);
    virtual void _OnStopReading(PackageReadContext* ctx);

    mutable std::uint64_t _relationCounter = 0;
    ModelFile* _root;
    Content _content;
    RelsFile _rels;
    std::vector<IPackageFile*> _files;
    std::unique_ptr<IThumbnail> _thumbnail;
    std::map<std::string, ModelFile*> _models;
};

/// Writes a package: every part into a temporary file, then all of them zipped into the target.
class PackageWrite : public Package
{
public:
    PackageWrite(ModelFile* root, PackageWriteOptions const& options);
    ~PackageWrite() override;

    /// Replaces the thumbnail.
    void AddThumbnail(std::unique_ptr<IThumbnail> thumbnail) { _thumbnail = std::move(thumbnail); }
    /// Writes the package to `path`. The target is replaced only by a complete package: false, with a
    /// message in GetErrors and the target untouched, when a part, an entry or the archive could not be
    /// written. Every temporary file is removed on every way out.
    bool Write(std::string const& path);
    std::vector<Message> const& GetErrors() const { return _errors; }
    PackageWriteContext& GetContext() { return _ctx; }

protected:
    void _OnStartWriting(PackageWriteContext* ctx) override;

private:
    struct ArchiveFile
    {
        ArchiveFile(std::string name, std::string path, bool temporary)
            : entryName(std::move(name)), diskPath(std::move(path)), temporary(temporary)
        {
        }
        void RemoveTempFile() const;
        std::string entryName;
        std::string diskPath;
        bool temporary;
        IPackageFile* file = nullptr;
    };

    void _AddFile(IPackageFile& file);
    void _CreateFiles();
    void _CreateArchive(std::string const& path);
    void _RemoveTempFiles();

    PackageWriteContext _ctx;
    std::vector<ArchiveFile> _archiveFiles;
    std::vector<Message> _errors;
};

/// Reads a package: every part extracted to a temporary file and parsed.
class PackageRead : public Package
{
public:
    /// How a missing entry is treated.
    enum class Need
    {
        Required, ///< an error: reading fails
        Wanted,   ///< a warning: reading goes on
        Optional  ///< nothing: the part is not read
    };

    PackageRead(ModelFile* root, PackageReadOptions const& options);
    ~PackageRead() override;

    /// Reads the package at `path`; true when every part was read. False with a message in the
    /// context's errors when the archive cannot be opened, a part is missing, refused or does not parse.
    bool Read(std::string const& path);
    /// The thumbnail with the path of its extracted file, or null.
    ThumbnailExternalFile const* GetThumbnail() const;
    /// Removes the kept external files (thumbnail, build tickets, binary mesh data) from disk.
    void _ClearExternalFiles();
    PackageReadContext& GetContext() { return _ctx; }

    /// Extracts the part's entry and reads it (a part that reads pieces takes the entry's data as it
    /// is decompressed). A missing entry answers false as `need` says (a required one throws); a
    /// refused name or entry throws Exception. An external part keeps its file.
    bool _ReadPackageFile(IPackageFile& file, Need need);
    /// Starts decompressing a binary part into memory; null when the part was read before. A missing
    /// or refused entry throws Exception. The data must be finished before the read ends.
    std::unique_ptr<BinaryPartData> _OpenBinaryPart(IPackageFile& file);

private:
    bool _StreamPackageFile(IPackageFile& file, std::string const& entry, Need need);
    bool _MissingPackageFile(std::string const& entry, Need need);
    // Waits for the binary parts being decompressed; throws the first one's failure.
    void _FinishBinaryParts();
    void _ReadAll(std::string const& path);
    bool _FindRootModel();
    bool _FindThumbnail();

    PackageReadContext _ctx;
    std::unique_ptr<MZipArchive> _archive;
    std::vector<std::string> _keptFiles;
    std::set<std::string> _readEntries;
    std::vector<BinaryPartData*> _binaryParts; // being decompressed, in the order they were named
};

} // namespace Format_3MF
