#pragma once

#include "am/3mf/ModelFile.h"
#include "common/filesystem/MFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;

namespace Format_3MF
{

class BinaryPartData;

/// A model part filled from a list of meshes and read back into placed meshes.
class ModelFileStlBase : public ModelFile
{
public:
    ModelFileStlBase() = default;
    ~ModelFileStlBase() override;

    /// Appends a mesh to write; the caller keeps it alive until the package is written.
    void AddStl(MStlBase* mesh) { _meshes.push_back(mesh); }
    std::size_t GetNumStls() const { return _meshes.size(); }
    /// After reading: the meshes built from the build, which the caller takes with TakeStls; meshes
    /// not taken go with the part.
    MStlBase* GetStl(std::size_t index) const { return _meshes[index]; }
    /// Hands the read meshes to the caller (the part keeps none).
    std::vector<MStlBase*> TakeStls();

    void _OnStartWriting(PackageWriteContext* ctx) override;
    void _OnStopReading(PackageReadContext* ctx) override;

protected:
    std::unique_ptr<ModelFile> _CreateModelFile() override;
    std::unique_ptr<MeshStlBase> _CreateMesh(Object* object) override;
    std::unique_ptr<ISliceStack> _CreateSliceStack() override { return nullptr; }

private:
    void _DeleteReadMeshes();
    std::vector<MStlBase*> _meshes;
    bool _ownsMeshes = false;
};

/// The binary data part of a model part: the binary vertex and triangle records of its meshes.
class ModelFileBinary : public IPackageFile
{
public:
    explicit ModelFileBinary(ModelFile* model);
    ~ModelFileBinary() override;

    ModelFile* GetModelFile() const { return _model; }
    std::string const& GetExternalPath() const { return _path; }
    void SetExternalPath(std::string path) { _path = std::move(path); }
    /// Makes `path`, a file the writer creates, the external path; it is removed with this object.
    void _SetTemporaryPath(std::string path)
    {
        _path = std::move(path);
        _temporary = true;
    }
    /// Closes the data file and removes a file the writer made; the package writer calls it once the
    /// archive is written or writing failed.
    void _RemoveTemporaryFile();
    /// The data file, open while the part's XML is written.
    MFile& GetDataFile() { return _file; }
    /// The part's data while the model part is read; null until then.
    BinaryPartData* _GetReadData() const { return _data.get(); }
    void _SetReadData(std::unique_ptr<BinaryPartData> data);
    /// Whether the part's data is being read (from the model part's "binary" attribute on).
    bool HasReadData() const { return _data != nullptr; }
    /// The size of the part's data (HasReadData).
    std::uint64_t GetReadSize() const;
    /// The bytes [position, position + bytes) of the part's data (HasReadData, within GetReadSize()),
    /// once decompressed; throws Exception when the part turns out to be damaged.
    unsigned char const* WaitForReadData(std::uint64_t position, std::uint64_t bytes);

protected:
    bool _OnFileIsExternal(std::string* path) const override;
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;

private:
    ModelFile* _model;
    std::string _path;
    MFile _file{262144};
    bool _temporary = false;
    std::unique_ptr<BinaryPartData> _data;
};

} // namespace Format_3MF
