/*
 * Builds a package by registering its parts, turning each part into a file on disk and zipping
 * those files into an archive that takes the target's place by a rename. `_files` lists the parts
 * and `_archiveFiles` grows in step with it, so the same index means the same part in both. The
 * helpers report trouble by throwing; Write turns a std::exception into an entry of `_errors` and
 * a false result. Temporary files are removed whether writing succeeds or fails.
 */
#include "am/3mf/Package.h"

#include "PartNames.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Names.h"
#include "common/zip/MZipArchive.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Format_3MF
{
namespace
{

// A file beside the target that becomes the target only when it is complete.
class AtomicTarget
{
public:
    explicit AtomicTarget(std::string target) : _target(std::move(target))
    {
        // mkstemp replaces the six trailing X in place, so the pattern must end with them. Keeping
        // the temporary file in the target's folder keeps both on one file system, which rename
        // needs.
        std::string pattern = _target + ".XXXXXX";
        int const fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw Exception("Could not create 3mf archive \"" + _target + "\"");
        ::close(fd);
        _temporary = pattern;
    }
    // Deletes the unfinished file when an exception leaves the scope before Commit.
    ~AtomicTarget() { RemoveFile(_temporary); }
    std::string const& Path() const { return _temporary; }
    void Commit()
    {
        // rename replaces an existing target in one step, so readers see either the old archive or
        // the whole new one.
        if (std::rename(_temporary.c_str(), _target.c_str()) != 0)
            throw Exception("Could not replace \"" + _target + "\"");
        // An empty name tells the destructor that there is nothing left to remove.
        _temporary.clear();
    }

private:
    std::string _target;
    std::string _temporary;
};

} // namespace

void PackageWrite::ArchiveFile::RemoveTempFile() const
{
    if (temporary)
        RemoveFile(diskPath);
}

PackageWrite::PackageWrite(ModelFile* root, PackageWriteOptions const& options) : Package(root), _ctx(options) {}

// Running the clean-up again after Write is harmless, since the first run empties `_archiveFiles`.
PackageWrite::~PackageWrite()
{
    _RemoveTempFiles();
}

void PackageWrite::_OnStartWriting(PackageWriteContext* ctx)
{
    PushPackageFile(&_content);
    PushPackageFile(&_rels);
    PushPackageFile(_root);
    Package::_OnStartWriting(ctx);
    // A thumbnail that is already set wins over the path in the options.
    if (!_thumbnail && !ctx->thumbnails.path.empty())
        _thumbnail = std::make_unique<ThumbnailExternalFile>(ctx->thumbnails.path);
    if (_thumbnail)
    {
        _content.AddOverrideElement(Names::PartThumbnail, Names::ContentPng);
        _thumbnail->SetName(Names::PartThumbnail);
        PushPackageFile(_thumbnail.get());
        _rels.AddRelationship({Names::PartThumbnail, GetNewRelationString(), Names::RelationThumbnail});
    }
}

void PackageWrite::_AddFile(IPackageFile& file)
{
    std::string const entry = EntryName(file.GetName());
    std::string external;
    // An external file is zipped from where it lies and marked as not temporary, so the clean-up
    // never deletes it.
    if (file.FileIsExternal(&external))
        _archiveFiles.emplace_back(entry, external, false);
    else
        _archiveFiles.emplace_back(entry, TemporaryPathFor(file.GetName()), true);
    _archiveFiles.back().file = &file;
}

void PackageWrite::_CreateFiles()
{
    // Parts append further parts while they are written, so the length is read on every step.
    for (std::size_t i = 0; i < _files.size(); ++i)
    {
        _AddFile(*_files[i]);
        // Index i fits because `_archiveFiles` is empty when writing starts and _AddFile appends
        // one record per part.
        ArchiveFile const& archived = _archiveFiles[i];
        if (!archived.temporary)
            continue;
        _ctx.writer = this;
        if (!_files[i]->Write(archived.diskPath, &_ctx))
            throw Exception("Could not write 3mf part \"" + archived.entryName + "\"");
    }
}

void PackageWrite::_CreateArchive(std::string const& path)
{
    // Declared before the archive, so that on an exception the archive object is destroyed first
    // and its file removed afterwards.
    AtomicTarget target(path);
    MZipArchive archive(false);
    if (!archive.OpenArchiveWrite(target.Path().c_str(), false))
        throw Exception("Could not create 3mf archive \"" + path + "\"");
    for (ArchiveFile const& archived : _archiveFiles)
        if (!archive.AddFile(archived.diskPath.c_str(), archived.entryName.c_str(), -1, nullptr))
            throw Exception("Could not add \"" + archived.entryName + "\" to the 3mf archive");
    // Closing has to succeed before Commit, or an incomplete archive would replace the target.
    if (!archive.CloseArchive())
        throw Exception("Could not finish 3mf archive \"" + path + "\"");
    target.Commit();
}

void PackageWrite::_RemoveTempFiles()
{
    for (ArchiveFile const& archived : _archiveFiles)
        archived.RemoveTempFile();
    _archiveFiles.clear();
    // Binary mesh data is written into files of their own, which are temporary too.
    for (IPackageFile* file : _files)
        if (auto* binary = dynamic_cast<ModelFileBinary*>(file))
            binary->_RemoveTemporaryFile();
}

bool PackageWrite::Write(std::string const& path)
{
    // Standing outside the try block, the guard also cleans up when something other than a
    // std::exception passes through.
    struct Cleanup
    {
        PackageWrite& self;
        ~Cleanup() { self._RemoveTempFiles(); }
    } cleanup{*this};
    try
    {
        _root->SetPackage(this);
        _OnStartWriting(&_ctx);
        _CreateFiles();
        _CreateArchive(path);
        _OnStopWriting(&_ctx);
        return true;
    }
    catch (std::exception const& error)
    {
        _errors.push_back({error.what()});
        return false;
    }
}

} // namespace Format_3MF
