/*
 * Reads a package from its zip archive into the root model. The relationships name the start part,
 * and parts that turn up while others are read are queued in _files and read in turn. A part is
 * either streamed to its reader or extracted to a temporary file, as the part itself decides.
 * Failures travel as exceptions up to Read, which turns them into entries of the context's error
 * list and closes the archive.
 */
#include "am/3mf/Package.h"

#include "BinaryPartData.h"
#include "PartNames.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "common/zip/MZipArchive.h"
#include "common/zip/MZipEntryStream.h"
#include "common/zip/ZipEntryNames.h"

namespace Format_3MF
{
namespace
{

// The length is compared first, as the subtraction would wrap around for a name shorter than the
// extension. The comparison is case-sensitive.
bool HasExtension(std::string const& name, std::string const& extension)
{
    return name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

std::string ZipErrorText(MZipArchiveError::MGeneric const& error)
{
    return error.GetMessage() + " (" + error.GetDetail() + ")";
}

Exception ExtractionFailure(std::string const& entry, MZipArchiveError::MGeneric const& error)
{
    return Exception("3mf part \"" + entry + "\" could not be extracted: " + ZipErrorText(error));
}

} // namespace

PackageRead::PackageRead(ModelFile* root, PackageReadOptions const& options) : Package(root), _ctx(options) {}

// Extracted files that belong to external parts live as long as this reader, so whoever uses them
// must be done before it is destroyed.
PackageRead::~PackageRead()
{
    _ClearExternalFiles();
}

void PackageRead::_ClearExternalFiles()
{
    for (std::string const& path : _keptFiles)
        RemoveFile(path);
    _keptFiles.clear();
}

ThumbnailExternalFile const* PackageRead::GetThumbnail() const
{
    return dynamic_cast<ThumbnailExternalFile const*>(_thumbnail.get());
}

// True means the part has been read, now or earlier; false means it is absent and may be. Other
// failures throw.
bool PackageRead::_ReadPackageFile(IPackageFile& file, Need need)
{
    std::string const entry = EntryName(file.GetName());
    CheckEntryName(entry);
    // A part is read once, whoever names it again.
    if (!_readEntries.insert(entry).second)
        return true;
    // Parts that accept pieces need no temporary file.
    if (file.ReadsPieces())
        return _StreamPackageFile(file, entry, need);
    std::string const temporary = TemporaryPathFor(entry);
    try
    {
        _archive->ExtractFile(entry.c_str(), temporary.c_str(), nullptr);
    }
    catch (MZipArchiveError::MFileNotFound const&)
    {
        RemoveFile(temporary);
        return _MissingPackageFile(entry, need);
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        RemoveFile(temporary);
        throw ExtractionFailure(entry, error);
    }
    // An external part goes on using the extracted file after Read, so its path is kept for
    // _ClearExternalFiles; other files are removed at once.
    bool const external = file.FileIsExternal(nullptr);
    try
    {
        file.Read(temporary, &_ctx);
    }
    catch (...)
    {
        RemoveFile(temporary);
        throw;
    }
    if (external)
        _keptFiles.push_back(temporary);
    else
        RemoveFile(temporary);
    return true;
}

// Null means that the part has been opened before. A missing part throws, as it is asked for as
// Required.
std::unique_ptr<BinaryPartData> PackageRead::_OpenBinaryPart(IPackageFile& file)
{
    std::string const entry = EntryName(file.GetName());
    CheckEntryName(entry);
    if (!_readEntries.insert(entry).second)
        return nullptr;
    std::unique_ptr<MZipEntryStream> stream;
    try
    {
        stream = std::make_unique<MZipEntryStream>(*_archive, entry.c_str());
    }
    catch (MZipArchiveError::MFileNotFound const&)
    {
        _MissingPackageFile(entry, Need::Required);
        return nullptr;
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        throw ExtractionFailure(entry, error);
    }
    auto data = std::make_unique<BinaryPartData>(std::move(stream), entry);
    // The list only borrows the pointer: the caller owns the data and must keep it alive until
    // _FinishBinaryParts has run.
    _binaryParts.push_back(data.get());
    return data;
}

void PackageRead::_FinishBinaryParts()
{
    std::vector<BinaryPartData*> parts;
    // The list is emptied before any part is finished, so the second call, made by Read after a
    // failure, does not finish the same parts again.
    parts.swap(_binaryParts);
    // A failing part does not keep the others from being finished; the first failure is thrown
    // once all are done.
    std::exception_ptr first;
    for (BinaryPartData* part : parts)
        try
        {
            part->Finish();
        }
        catch (...)
        {
            if (!first)
                first = std::current_exception();
        }
    if (first)
        std::rethrow_exception(first);
}

// Required throws, Wanted leaves a warning and goes on, and Optional just returns false. The first
// two also set the error code 2.
bool PackageRead::_MissingPackageFile(std::string const& entry, Need need)
{
    std::string const text = "3mf part \"" + entry + "\" is missing";
    if (need == Need::Required)
    {
        _ctx.errorCode = 2;
        throw Exception(text);
    }
    if (need == Need::Wanted)
    {
        _ctx.errorCode = 2;
        _ctx.warnings.push_back({text});
    }
    return false;
}

bool PackageRead::_StreamPackageFile(IPackageFile& file, std::string const& entry, Need need)
{
    // The part's data goes to its reader as it is decompressed: the same size rules as for
    // extraction, and the whole entry is checked (size, CRC-32) before the read can succeed.
    std::unique_ptr<MZipEntryStream> stream;
    try
    {
        // Opened before the reader is involved, so that a missing entry is handled by its need and
        // not in the middle of parsing.
        stream = std::make_unique<MZipEntryStream>(*_archive, entry.c_str());
    }
    catch (MZipArchiveError::MFileNotFound const&)
    {
        return _MissingPackageFile(entry, need);
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        throw ExtractionFailure(entry, error);
    }
    // The source captures local variables by reference, so it may be used only during the
    // ReadPieces call below.
    PartSource const source = [&](PartPieces const& pieces) {
        try
        {
            // A second reading starts from the entry's first byte again.
            if (!stream)
                stream = std::make_unique<MZipEntryStream>(*_archive, entry.c_str());
            // Taking the stream out leaves the outer pointer null, which is how a further call
            // knows that it must open the entry afresh.
            std::unique_ptr<MZipEntryStream> const reading = std::move(stream);
            reading->ReadAll([&](unsigned char const* data, std::size_t n) {
                pieces(data, n);
                return true;
            });
        }
        catch (MZipArchiveError::MGeneric const& error)
        {
            throw ExtractionFailure(entry, error);
        }
    };
    file.ReadPieces(source, &_ctx);
    return true;
}

bool PackageRead::_FindRootModel()
{
    auto const& relations = _rels.GetRelations();
    // The start part is the one its relationship's type names; a package has one.
    RelsFile::Relationship const* start = nullptr;
    std::size_t starts = 0;
    // The counter moves only for relationships of the right type: with two of them, the first sets
    // "start" and "starts" ends at 2, which brings the warning below.
    for (RelsFile::Relationship const& relation : relations)
        if (relation.type == Names::RelationStartPart && starts++ == 0)
            start = &relation;
    if (start != nullptr)
    {
        if (starts > 1)
            _ctx.Warn("3mf package names " + std::to_string(starts) + " start parts: the first, \"" +
                      start->target + "\", is read");
        _root->SetName(start->target);
        return true;
    }
    // Packages whose relationships are not typed as the format asks: the first model part named.
    for (RelsFile::Relationship const& relation : relations)
        if (HasExtension(relation.target, ".model"))
        {
            _root->SetName(relation.target);
            return true;
        }
    if (relations.empty())
        return false;
    // With neither a typed relationship nor a ".model" target, the first target is tried.
    _root->SetName(relations.front().target);
    return true;
}

bool PackageRead::_FindThumbnail()
{
    // The first ".png" target is taken as the thumbnail, whatever the type of its relationship.
    for (RelsFile::Relationship const& relation : _rels.GetRelations())
        if (HasExtension(relation.target, ".png"))
        {
            _thumbnail = std::make_unique<ThumbnailExternalFile>();
            _thumbnail->SetName(relation.target);
            return true;
        }
    return false;
}

// The order matters: the relationships give the names of all further parts, and the root must be
// named before it is registered and read. The loop over _files goes by index and asks for the size
// each time, because the list can grow while a part is being read.
void PackageRead::_ReadAll(std::string const& path)
{
    _ctx.reader = this;
    _archive = std::make_unique<MZipArchive>(false);
    if (!_archive->OpenArchiveRead(path.c_str()))
        throw Exception("Could not open 3mf archive");
    // Parts are found by name: with two entries of one name the reader could not tell which is meant.
    std::string const repeated = FindRepeatedEntryName(*_archive);
    if (!repeated.empty())
        throw Exception("3mf package holds two entries named \"" + repeated + "\"");
    _content.SetName(Names::PartContentTypes);
    _ReadPackageFile(_content, Need::Required);
    _rels.SetName(Names::PartPackageRels);
    _ReadPackageFile(_rels, Need::Required);
    // A thumbnail that is named but missing costs a warning, not the model.
    if (_FindThumbnail())
        _ReadPackageFile(*_thumbnail, Need::Wanted);
    if (!_FindRootModel())
    {
        _ctx.errorCode = 1;
        throw Exception("Root model not found");
    }
    _RegisterModelFile(_root);
    _OnStartReading(&_ctx);
    _ReadPackageFile(*_root, Need::Required);
    // Model parts list related parts and build tickets while they are read.
    for (std::size_t i = 0; i < _files.size(); ++i)
        if (!_files[i]->GetName().empty())
            _ReadPackageFile(*_files[i], Need::Required);
    // A binary part's data counts once its whole entry is checked.
    _FinishBinaryParts();
    // Comes last, when all parts are in, so that references from one part to another can be
    // resolved.
    _OnStopReading(&_ctx);
}

bool PackageRead::Read(std::string const& path)
{
    bool ok = false;
    // Pointers left from an earlier call may refer to data that no longer exists.
    _binaryParts.clear();
    try
    {
        try
        {
            _ReadAll(path);
            // Reached only if nothing was thrown, the final check of the binary parts included.
            ok = true;
        }
        catch (...)
        {
            // Records of a damaged binary part may have spoilt what was read from them: the part's
            // own failure is the one reported, as it was found before anything used its data.
            _FinishBinaryParts();
            throw;
        }
    }
    catch (Exception const& error)
    {
        _ctx.errors.push_back({error.message});
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        _ctx.errors.push_back({"3mf archive: " + ZipErrorText(error)});
    }
    // The archive is closed on success and failure alike; it may be absent if the failure came
    // before it was created.
    if (_archive)
        _archive->CloseArchive();
    _archive.reset();
    // After a failure the extracted files are removed at once; after a success they stay until the
    // reader is destroyed.
    if (!ok)
        _ClearExternalFiles();
    return ok;
}

} // namespace Format_3MF
