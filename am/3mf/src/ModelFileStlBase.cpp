/*
 * Connects MStlBase meshes with the objects and build items of a model part. For writing, each
 * mesh is wrapped in a new object before the base class starts its own work; for reading, the root
 * part turns the build items into a list of placed meshes once the base class has resolved the
 * components. Whether that list is owned is kept in _ownsMeshes, which is set after reading and
 * cleared when TakeStls hands the meshes to the caller. The binary part at the end manages the
 * data file and the read data of binary mesh records.
 */
#include "am/3mf/ModelFileStlBase.h"
#include "BinaryPartData.h"

#include "PartNames.h"
#include "am/3mf/MeshStlBase.h"
#include "am/3mf/Package.h"
#include "am/3mf/Placement.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"

namespace Format_3MF
{
namespace
{

// Components placing components are followed this deep; deeper nesting is a format error (it also
// stops references that lead in a circle).
constexpr int ComponentDepthLimit = 32;

// The transform as the mesh applies it: the translation from the part's unit into internal units.
MMTransformMatrix InInternalUnits(MMTransformMatrix const& transform, tUnits const& units)
{
    MMTransformMatrix scaled(transform);
    // With a factor of 25.4 and 1 internal unit per mm, a translation of 2 becomes 50.8. An
    // identity has nothing to scale and is returned untouched, so the test for it in
    // _OnStopReading still holds.
    if (!scaled.IsIdentity())
        scaled.ScaleTranslation(units.factor * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    return scaled;
}

// Null for a null object, for an object without content and for content that is not a MeshStlBase.
MeshStlBase* MeshContent(Object const* object)
{
    return object != nullptr ? dynamic_cast<MeshStlBase*>(object->GetContent()) : nullptr;
}

// Adds the meshes of the object's components, each placed by its transforms and `outer`, to `target`.
void AddComponents(Object const& object, MMTransformMatrix const& outer, MStlBase& target, int depth,
                   std::string const& what)
{
    // The first call has depth 0, so depths 0 to 31 are worked through and a call at 32 throws.
    if (depth >= ComponentDepthLimit)
        throw Exception("3mf components nest deeper than " + std::to_string(ComponentDepthLimit) + " levels");
    for (Component const& component : object.components)
    {
        if (component.object == nullptr)
            continue;
        // The unit is that of the part holding the placing object, which can differ from the unit
        // of the part where the placed object is defined.
        MMTransformMatrix placement = InInternalUnits(component.transform, object.GetModelFile()->units);
        placement.PreMultiply(outer);
        if (MeshStlBase* const content = MeshContent(component.object); content != nullptr && content->GetMesh() != nullptr)
        {
            // Placing changes the mesh itself, and other components may place the same object, so
            // each works on its own copy.
            MStlBase copy(*content->GetMesh());
            PlaceMesh(copy, placement, what);
            target.AddStl(copy, false);
        }
        // `placement` already contains `outer`, so it is passed down alone. An object with both a
        // mesh and components contributes both.
        if (!component.object->components.empty())
            AddComponents(*component.object, placement, target, depth + 1, what);
    }
}

} // namespace

ModelFileStlBase::~ModelFileStlBase()
{
    _DeleteReadMeshes();
}

void ModelFileStlBase::_DeleteReadMeshes()
{
    if (_ownsMeshes)
        for (MStlBase* mesh : _meshes)
            delete mesh;
    _ownsMeshes = false;
}

// The caller must delete the meshes returned. The result is empty on a second call, and also when
// the meshes are not owned here, in which case they stay in the list.
std::vector<MStlBase*> ModelFileStlBase::TakeStls()
{
    std::vector<MStlBase*> meshes;
    if (_ownsMeshes)
        meshes.swap(_meshes);
    _ownsMeshes = false;
    return meshes;
}

// Related parts are of this class too, so their objects also get MStlBase meshes.
std::unique_ptr<ModelFile> ModelFileStlBase::_CreateModelFile()
{
    return std::make_unique<ModelFileStlBase>();
}

std::unique_ptr<MeshStlBase> ModelFileStlBase::_CreateMesh(Object* object)
{
    auto mesh = std::make_unique<MeshStlBase>(nullptr, GetPackage(), this);
    auto* stl = new MStlBase();
    mesh->SetStl(stl, true);
    mesh->SetOwningObject(object);
    if (object != nullptr)
        stl->SetName(object->name.c_str());
    return mesh;
}

void ModelFileStlBase::_OnStartWriting(PackageWriteContext* ctx)
{
    // The objects must exist before the next two steps: the build items need their ids, and the
    // base class starts each object it finds.
    for (MStlBase* mesh : _meshes)
    {
        Object* const object = Utilities::AddNewObject(this, ctx);
        // The part is taken from the object, because with separate parts it is not this one.
        object->SetContent(std::make_unique<MeshStlBase>(mesh, GetPackage(), object->GetModelFile()));
        object->name = mesh->GetName();
        MStlBaseProperties const& properties = mesh->GetProperties();
        // Solid is tested first, so a mesh marked both as solid and as support is written as a
        // model.
        object->type = properties.GetIsSupposedSolid() ? Object::eModel
                       : properties.GetIsSupport()     ? Object::eSupport
                                                       : Object::eOther;
    }
    _MakeDummyBuild();
    ModelFile::_OnStartWriting(ctx);
}

void ModelFileStlBase::_OnStopReading(PackageReadContext* ctx)
{
    ModelFile::_OnStopReading(ctx);
    // Only the root part assembles meshes; objects of other parts are reached through its items
    // and components.
    if (GetPackage() == nullptr || GetPackage()->GetRootModel() != this)
        return;
    // The meshes are handed out only when every item could be placed.
    std::vector<std::unique_ptr<MStlBase>> placed;
    for (Build::Item const& item : build.items)
    {
        ModelFile* const part = item.model != nullptr ? item.model : this;
        std::string const what = ItemName(item);
        auto const* object = dynamic_cast<Object const*>(part->GetReference(item.objectId));
        if (object == nullptr)
        {
            ctx->Warn(UndefinedObjectWarning(item, *part, *this));
            continue;
        }
        if (object->type == Object::eOther)
            ctx->Warn(what + " places object " + FormatID(item.objectId) +
                      " of the type \"other\", which is not meant to be built: built as a model");
        MMTransformMatrix const placement = InInternalUnits(item.transform, units);
        // Remembered to notice an item that adds nothing. One item can add up to two meshes: the
        // object's own and the one assembled from its components.
        std::size_t const before = placed.size();
        // A mesh without triangles is no part to build: it is not handed on.
        if (MeshStlBase* const content = MeshContent(object);
            content != nullptr && content->GetMesh() != nullptr && content->GetMesh()->GetNumTriangles() > 0)
        {
            // An owned mesh that needs no transform is taken over without copying. Otherwise a
            // copy is placed, since further items may use the same object with other transforms.
            if (content->GetOwnStl() && placement.IsIdentity())
                placed.emplace_back(content->GetStl(true));
            else
                placed.push_back(std::make_unique<MStlBase>(*content->GetMesh()));
            PlaceMesh(*placed.back(), placement, what);
        }
        if (!object->components.empty())
        {
            auto assembled = std::make_unique<MStlBase>();
            assembled->SetName(object->name.c_str());
            AddComponents(*object, placement, *assembled, 0, what);
            if (assembled->GetNumTriangles() > 0)
                placed.push_back(std::move(assembled));
        }
        if (placed.size() == before)
            ctx->Warn(what + " places object " + FormatID(item.objectId) +
                      ", which holds no triangles: skipped");
    }
    // Reached only if no item threw, so a failed placement leaves the former list and its
    // ownership as they were.
    _DeleteReadMeshes();
    _meshes.clear();
    for (auto& mesh : placed)
        _meshes.push_back(mesh.release());
    _ownsMeshes = true;
}

bool ModelFileBinary::_OnFileIsExternal(std::string* path) const
{
    if (path != nullptr)
        *path = _path;
    return true;
}

void ModelFileBinary::_OnRead(std::string const& path, PackageReadContext*)
{
    _path = path;
}

// Nothing is written here, as the mesh writer puts its records into the data file directly.
bool ModelFileBinary::_OnWrite(std::string const&, PackageWriteContext*)
{
    return true;
}

void ModelFileBinary::_RemoveTemporaryFile()
{
    // The file is closed before it is removed, because some platforms refuse to delete an open
    // file. A file that is not temporary is left in place, and clearing the flag makes a repeated
    // call harmless.
    if (_file.IS_OPEN())
        _file.CLOSE();
    if (_temporary)
        RemoveFile(_path);
    _temporary = false;
}

ModelFileBinary::ModelFileBinary(ModelFile* model) : _model(model) {}

void ModelFileBinary::_SetReadData(std::unique_ptr<BinaryPartData> data)
{
    _data = std::move(data);
}

std::uint64_t ModelFileBinary::GetReadSize() const
{
    // Valid only after _SetReadData has supplied the data, as is WaitForReadData.
    return _data->Size();
}

unsigned char const* ModelFileBinary::WaitForReadData(std::uint64_t position, std::uint64_t bytes)
{
    return _data->Wait(position, bytes);
}

ModelFileBinary::~ModelFileBinary()
{
    _RemoveTemporaryFile();
}

} // namespace Format_3MF
