/*
 * Writes and reads one "object" element: its attributes, its mesh and the components that place
 * other objects. ObjectWrite emits the attributes before the child elements, while ObjectRead
 * takes the attributes in HandleAttributes and the children in HandleTag. References to properties
 * and to objects of the same part are resolved while reading, so their targets must already be
 * registered with the model. Slice stacks and objects of other parts are kept as an id with a
 * model and looked up later. The start and stop calls are passed on to the object's content, if it
 * has one.
 */
#include "am/3mf/Object.h"

#include "MaterialsHandlers.h"
#include "MeshStlBaseHandlers.h"

#include "am/3mf/MeshStlBase.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace Format_3MF
{

Object::~Object() = default;

// Every value without a name of its own, eModel among them, is written as "model".
char const* GetType(Object::eType type)
{
    switch (type)
    {
    case Object::eOther:
        return "other";
    case Object::eSupport:
        return "support";
    default:
        return "model";
    }
}

// Finds the type by comparing with what GetType writes, so the two cannot drift apart. On an
// unknown text the result is false and "type" keeps its value.
bool ParseType(std::string const& text, Object::eType& type)
{
    for (Object::eType candidate : {Object::eModel, Object::eSupport, Object::eOther})
        if (text == GetType(candidate))
        {
            type = candidate;
            return true;
        }
    return false;
}

// Looks the stack up on each call, as it may lie in a part that is read after this object. An
// object without a reference to another model searches its own. The result is null for the id -1,
// for an unknown id and for an id that belongs to another kind of resource.
ISliceStack* Object::_GetSliceStack() const
{
    ModelFile const* const model = sliceStack.model != nullptr ? sliceStack.model : _model;
    if (model == nullptr || sliceStack.id == -1)
        return nullptr;
    return dynamic_cast<ISliceStack*>(model->GetReference(sliceStack.id));
}

void Object::_OnStartWriting(PackageWriteContext* ctx)
{
    // The namespace has to be declared before the "model" start tag is written, as ObjectWrite
    // takes its prefix for "UUID" from the model. An object without a uuid adds nothing.
    if (!uuid.empty())
    {
        _model->AddNamespace(Names::NamespaceProduction, "p");
        _model->AddRequiredExtension("p");
    }
    if (_content)
        _content->_OnStartWriting(ctx);
}

void Object::_OnStopWriting(PackageWriteContext* ctx)
{
    if (_content)
        _content->_OnStopWriting(ctx);
}

void Object::_OnStartReading(PackageReadContext* ctx)
{
    if (_content)
        _content->_OnStartReading(ctx);
}

void Object::_OnStopReading(PackageReadContext* ctx)
{
    if (_content)
        _content->_OnStopReading(ctx);
}

// The prefixes are looked up once, here, so the model must know its namespaces before this is
// constructed.
ObjectWrite::ObjectWrite(Object const* object, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _object(object),
      _production(object->GetModelFile()->GetPrefix(Names::NamespaceProduction)),
      _slice(object->GetModelFile()->GetPrefix(Names::NamespaceSlice))
{
}

bool ObjectWrite::Write(MSAXWriter& writer) const
{
    Object const& object = *_object;
    bool ok = true;
    if (!object.name.empty())
        ok = writer.WriteAttribute("name", object.name) && ok;
    if (!object.uuid.empty())
        ok = writer.WriteAttribute(TagWithPrefix("UUID", _production).c_str(), object.uuid) && ok;
    ok = writer.WriteAttribute("type", std::string(GetType(object.type))) && ok;
    // The index means nothing without its group, so the two are written together or not at all.
    if (object.propertyGroup != nullptr && object.propertyIndex != -1)
    {
        ok = writer.WriteAttribute("pid", FormatID(object.propertyGroup->GetID())) && ok;
        ok = writer.WriteAttribute("pindex", std::to_string(object.propertyIndex)) && ok;
    }
    if (object.sliceStack.id != -1)
    {
        ok = writer.WriteAttribute(TagWithPrefix("slicestackid", _slice).c_str(), FormatID(object.sliceStack.id)) && ok;
        // The path is needed only for a stack in another model part; without it the reader takes
        // the id to be one of the object's own part.
        if (object.sliceStack.model != nullptr && object.sliceStack.model != object.GetModelFile())
            ok = writer.WriteAttribute(TagWithPrefix("slicepath", _slice).c_str(), object.sliceStack.model->GetName()) &&
                 ok;
        // The mesh resolution is written only along with a slice stack; on its own it is dropped.
        if (!object.meshResolution.empty())
            ok = writer.WriteAttribute(TagWithPrefix("meshresolution", _slice).c_str(), object.meshResolution) && ok;
    }
    if (Item const* const content = object.GetContent())
    {
        MSAXTagWriter tag(writer, "mesh");
        // The content makes its own writer, and the unique_ptr deletes it after use.
        std::unique_ptr<ISAXPersistHelper> handler(content->_CreateSaxHandlerWrite(_ctx));
        ok = handler->Write(writer) && ok;
    }
    if (!object.components.empty())
    {
        MSAXTagWriter tag(writer, "components");
        for (Component const& component : object.components)
        {
            // A component must name the object it places; one without is left out.
            if (component.object == nullptr)
                continue;
            MSAXTagWriter componentTag(writer, "component");
            ok = ComponentWrite(&component, _production, _ctx).Write(writer) && ok;
        }
    }
    return ok;
}

ObjectRead::ObjectRead(Object* object, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _object(object),
      _production(object->GetModelFile()->GetPrefix(Names::NamespaceProduction)),
      _slice(object->GetModelFile()->GetPrefix(Names::NamespaceSlice))
{
}

void ObjectRead::HandleAttributes(MSAXReader& reader)
{
    Object& object = *_object;
    ModelFile* const model = object.GetModelFile();
    object.name = reader._GetAttribute("name");
    ReadAttribute(reader, "UUID", object.uuid, &_production);
    std::string const type = reader._GetAttribute("type");
    // Types this system does not know ("solidsupport", "surface") read as a model.
    if (!ParseType(type, object.type))
        object.type = Object::eModel;
    // The group is looked up at once, so it has to be defined before this object. An id that is
    // absent leaves propertyGroup as it was.
    tReferenceID pid = -1;
    if (ReadAttribute(reader, "pid", pid, nullptr))
        object.propertyGroup = model->GetReference(pid);
    // The position can be checked only against a real property group. With no "pid", or one that
    // leads to something else, the index is stored unchecked.
    if (ReadAttribute(reader, "pindex", object.propertyIndex, nullptr))
        if (auto const* group = dynamic_cast<IPropertyGroup const*>(object.propertyGroup))
            CheckPosition(*group, object.propertyIndex, "pindex");
    // Only the id and the model are stored here. For "slicepath" the named part is registered as
    // related, which has it read later; without a path the stack belongs to this model.
    if (ReadAttribute(reader, "slicestackid", object.sliceStack.id, &_slice))
    {
        std::string path;
        object.sliceStack.model =
            ReadAttribute(reader, "slicepath", path, &_slice) ? model->AddRelatedModelFile(path) : model;
    }
    ReadAttribute(reader, "meshresolution", object.meshResolution, &_slice);
}

bool ObjectRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "mesh")
    {
        // The object takes over the mesh, and the plain pointer is kept to make its reader. The
        // mesh must be in place first, since the reader fills the object's content.
        std::unique_ptr<MeshStlBase> mesh = _object->GetModelFile()->CreateMesh(_object);
        MeshStlBase* const content = mesh.get();
        _object->SetContent(std::move(mesh));
        ISAXPersistHelper* const handler = content->_CreateSaxHandlerRead(_ctx);
        // A second mesh replaces the first; the faults of its elements are looked for in it.
        if (auto* const meshReader = dynamic_cast<MeshStlBaseRead*>(handler))
            meshReader->_SetMeshElement(++_meshes);
        reader.PushTagHandlerHelper(handler);
        return true;
    }
    if (tag == "components")
        return true;
    if (tag == "component")
    {
        // Counted before anything can go wrong, so that the numbers in warnings match the file: if
        // the second of three lacks its "objectid", the warning speaks of component 2 and the next
        // one is still 3.
        ++_components;
        tReferenceID id = -1;
        if (!ReadAttribute(reader, "objectid", id, nullptr))
        {
            _ctx->Warn(_ComponentName() + " names no object: skipped");
            return false;
        }
        Component component;
        component.objectId = id;
        component.element = _components;
        ModelFile* const own = _object->GetModelFile();
        // A production path names the part that holds the object, which is read after this one: the
        // object is looked up once every part has been read.
        std::string path;
        // A path that leads back to this very part leaves component.model null, so the component
        // is treated as a local one and looked up below.
        if (ReadAttribute(reader, "path", path, &_production))
            if (ModelFile* const part = own->AddRelatedModelFile(path); part != own)
                component.model = part;
        // Resources are defined before they are referenced: an object defined further on is not placed
        // either, which also keeps references from leading in a circle.
        if (component.model == nullptr)
        {
            // The cast also gives null for an id that belongs to a property group or a slice
            // stack. The object being read is already registered, so it has to be excluded by
            // comparison.
            component.object = dynamic_cast<Object*>(own->GetReference(id));
            if (component.object == nullptr || component.object == _object)
            {
                component.object = nullptr;
                _ctx->Warn(_ComponentName() + " names object " + FormatID(id) +
                           ", which the model does not define before it: left out");
            }
        }
        std::string const transform = reader._GetAttribute("transform");
        if (!transform.empty())
        {
            // A faulty transformation only causes a warning; the component keeps whatever the
            // parser returned.
            std::string problem;
            component.transform = ParseTransformation(transform, problem);
            if (!problem.empty())
                _ctx->Warn(_ComponentName() + " has " + problem);
        }
        ComponentRead(&component, _production, _ctx).HandleAttributes(reader);
        // The component is copied into the list, so everything must be filled in by now. One whose
        // object was not found is added too, with a null pointer, and ObjectWrite skips it.
        _object->components.push_back(component);
        return false;
    }
    return false;
}

std::string ObjectRead::_ComponentName() const
{
    return "component " + std::to_string(_components) + " of object " + FormatID(_object->GetID());
}

ComponentWrite::ComponentWrite(Component const* component, std::string production, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _component(component), _production(std::move(production))
{
}

bool ComponentWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (!_component->uuid.empty())
        ok = writer.WriteAttribute(TagWithPrefix("UUID", _production).c_str(), _component->uuid) && ok;
    ok = writer.WriteAttribute("objectid", FormatID(_component->object != nullptr ? _component->object->GetID() : -1)) &&
         ok;
    // The identity is what a component without the attribute has, so it is not written.
    if (!_component->transform.IsIdentity())
        ok = writer.WriteAttribute("transform", FormatTransformation(_component->transform)) && ok;
    return ok;
}

ComponentRead::ComponentRead(Component* component, std::string production, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _component(component), _production(std::move(production))
{
}

// Reads just the uuid: the object, path and transformation have been taken by
// ObjectRead::HandleTag, which can issue the warnings with the component's number.
void ComponentRead::HandleAttributes(MSAXReader& reader)
{
    ReadAttribute(reader, "UUID", _component->uuid, &_production);
}

} // namespace Format_3MF
