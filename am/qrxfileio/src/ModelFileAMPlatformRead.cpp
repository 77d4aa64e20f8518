// Reading a package into the build database: objects become unique parts, the build a platform.

#include "am/qrxfileio/ModelFileAMPlatform.h"

#include "MatrixRead.h"

#include "am/3mf/Package.h"
#include "am/3mf/Placement.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/IDCard.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/SliceStackDefault.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MGuid.h"

#include <map>
#include <stdexcept>

namespace Format_3MF
{
namespace
{

// Null for a missing object, for an object without content and for content of another kind, so
// callers need to test one pointer only.
MeshStlBase* MeshContent(Object const* object)
{
    return object != nullptr ? dynamic_cast<MeshStlBase*>(object->GetContent()) : nullptr;
}

// The transform with its translation from the part's unit into internal units.
MMTransformMatrix InInternalUnits(MMTransformMatrix transform, tUnits const& units)
{
    // An identity has no translation to convert. For other matrices the rotation stays as it is,
    // and with a factor of 25.4 and 1000 internal units per mm a shift of 2 becomes 50800.
    if (!transform.IsIdentity())
        transform.ScaleTranslation(units.factor * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    return transform;
}

// The mesh of a mesh object for a new owner: taken over when the mesh object owns it, else a copy.
MStlBase* TakeOrCopy(MeshStlBase& content, bool& owned)
{
    // Holds on both paths: the caller receives either the original or a fresh copy, and has to
    // pass the ownership on to the object that keeps the mesh.
    owned = true;
    if (content.GetOwnStl())
        return content.GetStl(true);
    return new MStlBase(*content.GetMesh());
}

// Sets the global id of the object's card from a UUID text; a text that is no GUID is reported and
// passed over.
void SetGlobalId(TrevAM::Object& object, std::string const& uuid, PackageReadContext* ctx)
{
    if (uuid.empty() || object.GetIDCard() == nullptr)
        return;
    // Catching the error here means that a malformed UUID costs the object its id but does not end
    // the read. Without a context the text is dropped silently.
    try
    {
        MStlRevisionSystem::MGlobalGuid id;
        id.SetString(ParseGUID(uuid));
        object.GetIDCard()->SetGlobalID(id);
    }
    catch (std::runtime_error const&)
    {
        if (ctx != nullptr)
            ctx->warnings.push_back({"3mf UUID \"" + uuid + "\" is no GUID; it is passed over"});
    }
}

} // namespace

// Builds an assembly on the object's mesh from its components. An object made of components alone
// has no mesh yet, so an empty one is created first to carry the assembly.
void ModelFileAMPlatform::_ReadAssembly(Object& object)
{
    if (MeshContent(&object) == nullptr)
        object.SetContent(_CreateMesh(&object));
    MStlBase* const mesh = MeshContent(&object)->GetMesh();
    TrevAM::AssemblyStlDependency* const assembly = TrevAM::AssemblyStlDependency::CreateInstance(mesh);
    if (assembly == nullptr)
        return;
    for (Component const& component : object.components)
    {
        MeshStlBase* const content = MeshContent(component.object);
        // A component that names no object, or one without a mesh, adds nothing to the assembly.
        if (content == nullptr || content->GetMesh() == nullptr)
            continue;
        TrevAM::AssemblyComponent* const added = assembly->AddComponent(TrevAM::SubComponentGeneric);
        bool owned = false;
        MStlBase* const shapeMesh = TakeOrCopy(*content, owned);
        // The shape takes the mesh over before it is placed, so the mesh already has an owner if a
        // later step throws.
        added->GetShapeUpdate().SetStl(shapeMesh, owned);
        // Component transforms are in the unit of the part that holds the assembly, which may
        // differ from the unit of the part that holds the component's object.
        MMTransformMatrix const placement = InInternalUnits(component.transform, object.GetModelFile()->units);
        PlaceMesh(*shapeMesh, placement, "a component of object " + FormatID(object.GetID()));
    }
}

// Converts an object into a unique part once and remembers it in _read. Several build items that
// name one object therefore become instances of the same part, and its mesh is taken from the
// package a single time.
std::shared_ptr<TrevAM::UniquePart> ModelFileAMPlatform::_GetRelatedUniquePart(Object* object, PackageReadContext* ctx)
{
    auto const found = _read.find(object);
    if (found != _read.end())
        return found->second;
    std::shared_ptr<TrevAM::UniquePart> part = _database->AddUniquePart();
    _read[object] = part;
    part->SetName(object->name);
    (void)ctx;
    if (MeshStlBase* const content = MeshContent(object); content != nullptr && content->GetMesh() != nullptr)
    {
        bool owned = false;
        MStlBase* const mesh = TakeOrCopy(*content, owned);
        part->SetStl(mesh, owned);
        auto const* materials = dynamic_cast<BaseMaterialGroup const*>(object->propertyGroup);
        // An index outside the group is ignored, and the mesh keeps the colour it has.
        if (materials != nullptr && object->propertyIndex >= 0 &&
            static_cast<std::size_t>(object->propertyIndex) < materials->values.size())
            mesh->GetMaterial().SetRGB(materials->values[static_cast<std::size_t>(object->propertyIndex)].displayColor);
    }
    else
        part->SetStl(nullptr, false);
    // A stack that the resource does not own is left where it is, and the part then keeps its
    // mesh.
    if (auto* stack = dynamic_cast<SliceStackDefault*>(object->_GetSliceStack()); stack != nullptr && stack->GetOwnStack())
        part->SetSliceStack(stack->GetStack(true), true);
    // The package's mesh only approximates the slices.
    if (part->GetSliceStack() != nullptr)
        part->SetStl(nullptr, false);
    return part;
}

// Fills the database from the root model, after the base class has finished its own work.
// Assemblies are built in the root and the related parts before the build is read, because an
// object made of components has no mesh to pass to its unique part until _ReadAssembly has run.
void ModelFileAMPlatform::_OnStopReading(PackageReadContext* ctx)
{
    ModelFile::_OnStopReading(ctx);
    if (GetPackage() == nullptr || GetPackage()->GetRootModel() != this || _database == nullptr)
        return;
    for (auto const& object : GetObjects())
        if (!object->components.empty())
            _ReadAssembly(*object);
    for (auto const& related : GetModelFiles())
        for (auto const& object : related->GetObjects())
            if (!object->components.empty())
                _ReadAssembly(*object);
    // Unique parts are created on demand for build items, so a package without items adds neither
    // parts nor a platform.
    if (build.items.empty())
        return;
    std::shared_ptr<TrevAM::Platform> platform = _database->AddPlatform();
    SetGlobalId(*platform, build.uuid, ctx);
    // The box of each part's mesh, taken once: the instances that place the part are checked against it.
    std::map<TrevAM::UniquePart const*, TrevAM::MeshBox> boxes;
    for (Build::Item const& item : build.items)
    {
        // An item without a model refers to an object of this root part. If the id belongs to a
        // resource of another kind, the cast gives null and the item is reported like an undefined
        // one.
        ModelFile* const part = item.model != nullptr ? item.model : this;
        auto* const object = dynamic_cast<Object*>(part->GetReference(item.objectId));
        if (object == nullptr)
        {
            ctx->Warn(UndefinedObjectWarning(item, *part, *this));
            continue;
        }
        std::shared_ptr<TrevAM::UniquePart> const unique = _GetRelatedUniquePart(object, ctx);
        MMTransformMatrix const position = InInternalUnits(item.transform, part->units);
        // The instance keeps its position as a matrix; where it puts the part is checked all the same.
        if (unique != nullptr && unique->GetStl() != nullptr)
        {
            auto box = boxes.find(unique.get());
            if (box == boxes.end())
                box = boxes.emplace(unique.get(), TrevAM::BoxOf(*unique->GetStl())).first;
            // For example, a box that reaches x = 2000000000 and is shifted by 200000000 would end
            // at 2200000000, above the limit of 2147483647, and the read stops.
            if (!TrevAM::PlacesMeshWithinRange(position, box->second))
                throw Exception(ItemName(item) + " places its mesh outside the coordinate range");
        }
        TrevAM::PartInstance* const instance = platform->AddPartInstance(unique);
        if (instance == nullptr)
            continue;
        instance->SetPosition(position);
        SetGlobalId(*instance, item.uuid, ctx);
    }
}

} // namespace Format_3MF
