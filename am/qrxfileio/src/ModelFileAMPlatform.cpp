// The platform model part: construction, the parts it makes, and filling it for writing.

#include "am/qrxfileio/ModelFileAMPlatform.h"

#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/IDCard.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/SliceStackDefault.h"
#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

namespace Format_3MF
{
namespace
{

// Slices per related slice part when stacks are split.
constexpr std::uint64_t SlicesPerPart = 10;

// Solid wins over support: a mesh flagged as both becomes a model object, and one with neither
// flag becomes eOther.
Object::eType TypeOf(MStlBase const& mesh)
{
    MStlBaseProperties const& properties = mesh.GetProperties();
    return properties.GetIsSupposedSolid() ? Object::eModel
           : properties.GetIsSupport()     ? Object::eSupport
                                           : Object::eOther;
}

// Gives an empty text for an object without an ID card, so callers can assign the result without a
// test of their own.
std::string GlobalGuid(TrevAM::Object const& object)
{
    TrevAM::IDCard const* const card = object.GetIDCard();
    return card != nullptr ? FormatGUID(card->GetGlobalID().GetString(false)) : std::string();
}

} // namespace

// The platform may be null: _AddContent then writes all unique parts of the database and a dummy
// build. The database is needed in both cases, because meshes for parts without one are created in
// it.
ModelFileAMPlatform::ModelFileAMPlatform(TrevAM::Platform* platform, TrevAM::Database* database)
    : _platform(platform), _database(database)
{
    AddSupportedExtension(Names::NamespaceCore);
    AddSupportedExtension(Names::NamespaceMaterial);
    AddSupportedExtension(Names::NamespaceProduction);
    AddSupportedExtension(Names::NamespaceSlice);
}

ModelFileAMPlatform::~ModelFileAMPlatform() = default;

// A further model part shares the database but gets no platform. It does not gather content
// itself, since _OnStartWriting fills the root model alone.
std::unique_ptr<ModelFile> ModelFileAMPlatform::_CreateModelFile()
{
    return std::make_unique<ModelFileAMPlatform>(nullptr, _database);
}

// The mesh object owns the new MStlBase through the true flag, which later lets TakeOrCopy hand
// the mesh on without copying it. The object may be null; the mesh then stays unnamed.
std::unique_ptr<MeshStlBase> ModelFileAMPlatform::_CreateMesh(Object* object)
{
    auto mesh = std::make_unique<MeshStlBase>(nullptr, GetPackage(), this);
    auto* stl = new MStlBase();
    mesh->SetStl(stl, true);
    mesh->SetOwningObject(object);
    if (object != nullptr)
        stl->SetName(object->name.c_str());
    return mesh;
}

// The resource owns its new stack, which is the condition under which _GetRelatedUniquePart moves
// the stack into a unique part.
std::unique_ptr<ISliceStack> ModelFileAMPlatform::_CreateSliceStack()
{
    return std::make_unique<SliceStackDefault>(this, new M2DSliceStack(), true);
}

// The root model is filled before the base class starts, so that the base class finds objects and
// build items in place. Related models skip this step; otherwise each would add the whole content
// again.
void ModelFileAMPlatform::_OnStartWriting(PackageWriteContext* ctx)
{
    if (GetPackage() != nullptr && GetPackage()->GetRootModel() == this)
        _AddContent(ctx);
    ModelFile::_OnStartWriting(ctx);
}

// Points the object at a base material entry in the colour of its mesh. Each model part gets one
// group, made on first use and remembered in _baseMaterials. Two meshes of equal colour in one
// part share an index, while a new colour appends an entry.
void ModelFileAMPlatform::_AssignBaseMaterial(Object* object, MStlBase* mesh)
{
    // The group lives in the object's own part, which may be a related one.
    ModelFile* const model = object->GetModelFile();
    // This is a reference into the map, so assigning to it below stores the new group. A model
    // part seen for the first time starts with a null pointer.
    BaseMaterialGroup*& group = _baseMaterials[model];
    if (group == nullptr)
    {
        // The group is registered while this pointer still holds it. After the move the pointer is
        // empty, so the address is read back from the list that now owns the group.
        auto created = std::make_unique<BaseMaterialGroup>();
        model->Register(*created, -1);
        model->materials.baseMaterials.push_back(std::move(created));
        group = model->materials.baseMaterials.back().get();
    }
    // Materials of one name are one entry of the group's index, so equal colours are looked for here:
    // each colour keeps its own entry.
    BaseMaterial const material("BaseMaterial", mesh->GetMaterial().GetRGB() & 0xFFFFFFu);
    std::int32_t index = -1;
    for (std::size_t i = 0; i < group->values.size() && index < 0; ++i)
        if (group->values[i].name == material.name && group->values[i].displayColor == material.displayColor)
            index = static_cast<std::int32_t>(i);
    if (index < 0)
        index = group->AddValue(material, false);
    object->propertyGroup = group;
    object->propertyIndex = index;
}

// Needs an object that already knows its model file, since that file is passed to the content and
// receives the material group. Type and material both come from the mesh.
void ModelFileAMPlatform::_AddMeshToObject(MStlBase* mesh, Object* object)
{
    auto content = std::make_unique<MeshStlBase>(mesh, GetPackage(), object->GetModelFile());
    content->SetOwningObject(object);
    object->SetContent(std::move(content));
    object->type = TypeOf(*mesh);
    _AssignBaseMaterial(object, mesh);
}

// Makes an object for the shape of an assembly component. It gets no UUID and no entry in
// _written, so no build item refers to it directly; it is reached through the object that places
// it.
Object* ModelFileAMPlatform::_CreateMeshObject(MStlBase* mesh)
{
    auto* object = new Object(this);
    AddObject(object);
    object->name = mesh->GetName();
    _AddMeshToObject(mesh, object);
    return object;
}

// Fills the mesh with the box that encloses the part's slices. A missing or empty stack leaves the
// mesh as it was.
void ModelFileAMPlatform::_CreateLowResMesh(TrevAM::UniquePart* part, MStlBase* mesh)
{
    M2DSliceStack const* const stack = part->GetSliceStack();
    if (stack == nullptr || stack->GetNumSlices() == 0)
        return;
    long xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
    M2DSliceStackUtilities::GetBoundingBox3D(*stack, xMin, yMin, zMin, xMax, yMax, zMax);
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // The bounds are in internal units and the box is built in millimetres. If there were 1000
    // units per mm, xMin 2000 and xMax 8000 would give a centre of 5 and a width of 6.
    MMPoint3d<double> const centre((xMin + xMax) / 2.0 / perMm, (yMin + yMax) / 2.0 / perMm, (zMin + zMax) / 2.0 / perMm);
    double edge = -1.0;
    TrevSDK::Triangles::Primitives::CreateBox(*mesh, centre, (xMax - xMin) / perMm, (yMax - yMin) / perMm,
                                              (zMax - zMin) / perMm, edge);
}

// The part must have a slice stack, because it is used here without a test. The resources made
// here get the stack with a false flag, so it stays the property of its present owner.
void ModelFileAMPlatform::_AddSliceStack(Object* object, TrevAM::UniquePart& part, PackageWriteContext* ctx)
{
    ModelFile* const model = object->GetModelFile();
    M2DSliceStack* const stack = part.GetSliceStack();
    object->meshResolution = "lowres";
    auto* resource = static_cast<SliceStackDefault*>(model->AddSliceStack(new SliceStackDefault(model, stack, false)));
    object->sliceStack.id = resource->GetID();
    object->sliceStack.model = model;
    if (!ctx->sliceStacks.split)
        return;
    std::uint64_t const count = stack->GetNumSlices();
    // Each block refers to the same stack and selects its slices by range. A stack of 25 slices
    // gives three blocks, which start at slices 0, 10 and 20.
    for (std::uint64_t first = 0; first < count; first += SlicesPerPart)
    {
        ModelFile* const related = model->AddRelatedModelFile(model->GetRelatedSliceFileName(true));
        auto* block = new SliceStackDefault(related, stack, false);
        block->range.first = first;
        block->range.last = first + SlicesPerPart;
        related->AddSliceStack(block);
        // The entry carries the part name beside the id, because the block lives in another model
        // part than the resource that lists it.
        resource->subStacks.push_back({block->GetID(), related->GetName(), block->range});
    }
}

// Works in two passes: unique parts become objects, then the platform's part instances become
// build items. _written links the passes by mapping each part to its object.
void ModelFileAMPlatform::_AddContent(PackageWriteContext* ctx)
{
    std::vector<std::shared_ptr<TrevAM::UniquePart>> parts;
    if (_platform != nullptr)
        _platform->GetAllUniqueParts(parts);
    else
        _database->GetAllUniqueParts(parts);
    for (auto const& part : parts)
    {
        // Objects that components place come before the object that places them, as readers expect.
        std::vector<Object*> placed;
        if (MStlBase* const mesh = part->GetStl())
            if (TrevAM::AssemblyStlDependency* assembly = TrevAM::AssemblyStlDependency::GetInstance(mesh, false))
                for (unsigned long i = 0; i < assembly->GetNumComponents(); ++i)
                    if (MStlBase* const shape = assembly->GetComponent(i)->GetShape().GetStl())
                        placed.push_back(_CreateMeshObject(shape));
        Object* const object = Utilities::AddNewObject(this, ctx);
        _written[part.get()] = object;
        object->name = part->GetName();
        if (ctx->production.production)
            object->uuid = GlobalGuid(*part);
        if (MStlBase* const mesh = part->GetStl())
        {
            for (Object* const component : placed)
                object->components.push_back({std::string(), component, MMTransformMatrix()});
            // An assembly's own mesh may have no triangles; its object then consists of the
            // components alone.
            if (mesh->GetNumTriangles() > 0)
                _AddMeshToObject(mesh, object);
        }
        else
        {
            // A part without a mesh still gets mesh content: a box around its slices if it has a
            // stack, otherwise the new mesh as the database supplies it.
            MStlBase* const box = _database->AddStl();
            if (part->GetSliceStack() != nullptr)
            {
                _CreateLowResMesh(part.get(), box);
                // Has to be set before _AddMeshToObject, where TypeOf reads the flag to write the
                // box as a model object.
                box->GetProperties().SetIsSupposedSolid(true);
            }
            _AddMeshToObject(box, object);
        }
        if (part->GetSliceStack() != nullptr)
            _AddSliceStack(object, *part, ctx);
    }

    if (_platform == nullptr)
    {
        _MakeDummyBuild();
        return;
    }
    if (ctx->production.production)
        build.uuid = GlobalGuid(*_platform);
    // Undoes the scaling that InInternalUnits applies on reading. With 1000 internal units per mm
    // and a unit factor of 25.4, a shift of 50800 is written as 2.
    double const toUnits = 1.0 / (TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * units.factor);
    TrevAM::Platform::PartInstances instances;
    _platform->GetPartInstances(instances);
    for (auto const& instance : instances)
    {
        // An instance without a unique part finds nothing here and gets no build item.
        auto const found = _written.find(instance->GetUniquePart().get());
        if (found == _written.end())
            continue;
        Build::Item item;
        item.objectId = found->second->GetID();
        item.model = found->second->GetModelFile();
        item.transform = instance->GetPosition();
        // Rotation and scale have no unit, so the translation alone is converted, and on the
        // item's own matrix rather than the instance's.
        item.transform.ScaleTranslation(toUnits);
        if (ctx->production.production)
            item.uuid = GlobalGuid(*instance);
        build.items.push_back(item);
    }
}

} // namespace Format_3MF
