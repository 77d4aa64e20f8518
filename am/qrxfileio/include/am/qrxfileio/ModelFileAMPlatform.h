#pragma once

#include "am/3mf/Materials.h"
#include "am/3mf/ModelFile.h"

#include <map>
#include <memory>

class MStlBase;

namespace TrevAM
{
class Database;
class Platform;
class UniquePart;
} // namespace TrevAM

namespace Format_3MF
{

/// The model part through which a platform of the build database, or the whole database, is written as
/// a 3MF package, and through which a package is read into a database. Unique parts become objects (with
/// their meshes, base material, assembly components and slice stacks), part instances build items.
class ModelFileAMPlatform : public ModelFile
{
public:
    /// A part for `platform` (null: every unique part of the database) of `database` (not owned).
    ModelFileAMPlatform(TrevAM::Platform* platform, TrevAM::Database* database);
    ~ModelFileAMPlatform() override;

    /// Fills the part when it is the package's root, then prepares it as every model part does.
    void _OnStartWriting(PackageWriteContext* ctx) override;
    /// Turns the objects read into unique parts (components into assemblies) and the build into a new
    /// platform of the database. A UUID that is no GUID is passed over with a warning.
    void _OnStopReading(PackageReadContext* ctx) override;

    /// Objects for the unique parts and build items for the part instances (or one item per object).
    void _AddContent(PackageWriteContext* ctx);
    /// A new object of this part whose content is a mesh object over `mesh` (not owned), with type and
    /// base material.
    Object* _CreateMeshObject(MStlBase* mesh);
    /// Replaces the object's content with a mesh object over `mesh`, with type and base material.
    void _AddMeshToObject(MStlBase* mesh, Object* object);
    /// Gives the object this part's base-material group and the position of the mesh's material colour.
    void _AssignBaseMaterial(Object* object, MStlBase* mesh);
    /// Fills `mesh` with a box around the unique part's slice stack.
    void _CreateLowResMesh(TrevAM::UniquePart* part, MStlBase* mesh);
    /// The unique part made from a read object (made on first request).
    std::shared_ptr<TrevAM::UniquePart> _GetRelatedUniquePart(Object* object, PackageReadContext* ctx);

protected:
    std::unique_ptr<ModelFile> _CreateModelFile() override;
    std::unique_ptr<MeshStlBase> _CreateMesh(Object* object) override;
    std::unique_ptr<ISliceStack> _CreateSliceStack() override;

private:
    void _AddSliceStack(Object* object, TrevAM::UniquePart& part, PackageWriteContext* ctx);
    void _ReadAssembly(Object& object);

    TrevAM::Platform* _platform;
    TrevAM::Database* _database;
    std::map<ModelFile const*, BaseMaterialGroup*> _baseMaterials; ///< one group per part written to
    std::map<TrevAM::UniquePart const*, Object*> _written;
    std::map<Object const*, std::shared_ptr<TrevAM::UniquePart>> _read;
};

} // namespace Format_3MF
