/*
 * Holds one model part of a 3mf package: its resources with their ids, its namespaces, its print
 * ticket and the related parts below it. The start and stop calls for writing and reading run
 * through the part's own contents and then down the tree of related parts, while the package
 * receives plain pointers to the parts and tickets kept here. Ids come from a table per part, so a
 * reference to another part needs that part as well as the id. Components that name objects of
 * other parts are resolved only when reading stops.
 */
#include "am/3mf/ModelFile.h"
#include "BinaryPartData.h"

#include "PartNames.h"
#include "am/3mf/MeshStlBase.h"
#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "common/string/StringConversion.h"

#include <algorithm>
#include <limits>

namespace Format_3MF
{

ModelFile::ModelFile() : materials(this), build(this)
{
    _supported = {Names::NamespaceCore, Names::NamespaceMaterial, Names::NamespaceProduction};
    AddPrintTicketHandler(PrintTicketTrevalis(std::string()));
}

ModelFile::~ModelFile() = default;

// An id of -1 asks for an automatic one, which is searched upwards from just above the id
// registered last. After the explicit ids 5 and then 3, the next automatic ids are 4 and 6: the
// search starts at 4, and later finds 5 taken.
tReferenceID ModelFile::Register(IReferenced& resource, tReferenceID id)
{
    // A resource that already has an id keeps it, and the id asked for is ignored.
    if (resource.GetID() != -1)
        return resource.GetID();
    if (id == -1)
    {
        // An automatic id skips those the part gave explicitly.
        while (_references.count(_nextId) != 0)
        {
            // Tested before the increment, which would overflow at the largest value. The search
            // does not wrap round to lower ids that are still free.
            if (_nextId == std::numeric_limits<tReferenceID>::max())
                throw Exception("3mf model part \"" + GetName() + "\" has no free resource id");
            ++_nextId;
        }
        id = _nextId;
    }
    else if (id < 1)
        throw Exception("3mf resource id " + std::to_string(id) + " is out of range");
    else if (_references.count(id) != 0)
        throw Exception("3mf resource id " + std::to_string(id) + " is given twice in \"" + GetName() + "\"");
    // The checks above have thrown by now if the id is unusable, so a refused resource keeps its
    // -1 and the table gets no entry for it.
    resource._SetID(id);
    _references[id] = &resource;
    // At the largest id the counter stays where it is instead of overflowing.
    if (id < std::numeric_limits<tReferenceID>::max())
        _nextId = id + 1;
    return id;
}

IReferenced* ModelFile::GetReference(tReferenceID id) const
{
    // An unknown id gives null. Callers here pass the result to dynamic_cast, which keeps null as
    // null, so an unknown id and a resource of another kind look the same to them.
    auto const found = _references.find(id);
    return found != _references.end() ? found->second : nullptr;
}

void ModelFile::AddNamespace(std::string const& uri, std::string const& prefix)
{
    // A uri keeps the prefix it was first declared with; a later call with another prefix changes
    // nothing.
    for (xml_Namespace const& declared : _namespaces)
        if (declared.uri == uri)
            return;
    _namespaces.push_back({prefix, uri});
}

// An empty result has two meanings: the uri is not declared, or it is the default namespace, which
// is declared with an empty prefix.
std::string ModelFile::GetPrefix(std::string const& uri) const
{
    for (xml_Namespace const& declared : _namespaces)
        if (declared.uri == uri)
            return declared.prefix;
    return std::string();
}

std::string ModelFile::GetNamespace(std::string const& prefix) const
{
    for (xml_Namespace const& declared : _namespaces)
        if (declared.prefix == prefix)
            return declared.uri;
    return std::string();
}

void ModelFile::AddRequiredExtension(std::string const& prefix)
{
    if (std::find(_required.begin(), _required.end(), prefix) == _required.end())
        _required.push_back(prefix);
}

void ModelFile::AddSupportedExtension(std::string const& uri)
{
    if (std::find(_supported.begin(), _supported.end(), uri) == _supported.end())
        _supported.push_back(uri);
}

tReferenceID ModelFile::AddObject(Object* object)
{
    _objects.emplace_back(object);
    return Register(*object, -1);
}

// Takes ownership of `stack`. Null asks for a stack from _CreateSliceStack, and the answer is null
// when that makes none.
ISliceStack* ModelFile::AddSliceStack(ISliceStack* stack)
{
    std::unique_ptr<ISliceStack> owned(stack);
    if (!owned)
        owned = _CreateSliceStack();
    if (!owned)
        return nullptr;
    // The plain pointer is taken first because `owned` is empty after the move.
    ISliceStack* const added = owned.get();
    _sliceStacks.push_back(std::move(owned));
    Register(*added, -1);
    return added;
}

// Searches only the parts held directly by this one, not those further down.
ModelFile* ModelFile::GetRelatedModelFile(std::string const& name) const
{
    for (auto const& related : _related)
        if (related->GetName() == name)
            return related.get();
    return nullptr;
}

ModelFile* ModelFile::AddRelatedModelFile(std::string const& name)
{
    if (ModelFile* const related = GetRelatedModelFile(name))
        return related;
    // A part the package knows already is never made (and read) a second time, so references that
    // lead in a circle end at the part met first.
    if (GetPackage() != nullptr)
        if (ModelFile* const known = GetPackage()->FindModelFile(name))
            return known;
    // Only a part made here goes into _related. One found through the package is returned without
    // being held, so the start and stop calls, which follow _related, do not reach it a second
    // time from here.
    std::unique_ptr<ModelFile> part = _CreateModelFile();
    part->SetPackage(GetPackage());
    part->SetName(name);
    ModelFile* const added = part.get();
    _related.push_back(std::move(part));
    if (GetPackage() != nullptr)
    {
        _rels.AddRelationship({name, GetPackage()->GetNewRelationString(), Names::RelationStartPart});
        GetPackage()->PushPackageFile(added);
        GetPackage()->_RegisterModelFile(added);
    }
    return added;
}

// For a part "/3D/a.model" the object names are "/3D/Objects/Object.model", then
// "/3D/Objects/Object(2).model", "/3D/Objects/Object(3).model" and so on. Without `unique` the
// plain name is returned even when it is in use, and AddRelatedModelFile then answers the existing
// part, so several objects can share it.
std::string ModelFile::_RelatedName(char const* single, char const* numbered, bool unique) const
{
    std::string const& name = GetName();
    std::string const folder = name.substr(0, name.find_last_of('/'));
    std::string candidate = folder + single;
    for (int n = 2; unique && GetRelatedModelFile(candidate) != nullptr; ++n)
        candidate = folder + numbered + std::to_string(n) + ").model";
    return candidate;
}

std::string ModelFile::GetRelatedObjectFileName(bool unique) const
{
    return _RelatedName("/Objects/Object.model", "/Objects/Object(", unique);
}

std::string ModelFile::GetRelatedSliceFileName(bool unique) const
{
    return _RelatedName("/Slices/Slices.model", "/Slices/Slices(", unique);
}

// Gives the root part one build item for each of its own objects and for each object of its
// directly related parts. It relies on the objects being registered already, because the items
// refer to them by id.
void ModelFile::_MakeDummyBuild()
{
    if (GetPackage() == nullptr || GetPackage()->GetRootModel() != this)
        return;
    for (auto const& object : _objects)
    {
        Build::Item item;
        item.objectId = object->GetID();
        build.items.push_back(item);
    }
    for (auto const& related : _related)
        for (auto const& object : related->GetObjects())
        {
            Build::Item item;
            item.objectId = object->GetID();
            // Set only for objects of another part, since the id alone would be looked up in the
            // root part's table.
            item.model = related.get();
            build.items.push_back(item);
        }
}

// "/3D/a.model" gives "/3D/_rels/a.model.rels", and a name without a slash, "a.model", gives
// "_rels/a.model.rels".
std::string ModelFile::CreateRelFileName() const
{
    std::string const& name = GetName();
    std::size_t const slash = name.find_last_of('/');
    std::string const folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string const file = slash == std::string::npos ? name : name.substr(slash + 1);
    return StringConversion::ConvertMultiByteStringToTrevString(folder + "_rels/" + file + ".rels");
}

PrintTicketExternalFile const* ModelFile::GetPrintTicket() const
{
    // Null both when there is no ticket and when the ticket is of another class.
    return dynamic_cast<PrintTicketExternalFile const*>(_ticket.get());
}

void ModelFile::_OnStartWriting(PackageWriteContext* ctx)
{
    // The empty prefix makes the core namespace the default one, unless it was declared before
    // with a prefix of its own.
    AddNamespace(Names::NamespaceCore, std::string());
    _rels.SetName(CreateRelFileName());
    for (auto const& stack : _sliceStacks)
        stack->_OnStartWriting(ctx);
    for (auto const& object : _objects)
        object->_OnStartWriting(ctx);
    for (auto const& related : _related)
        related->_OnStartWriting(ctx);
    materials._OnStartWriting(ctx);
    build._OnStartWriting(ctx);
    // Writing needs a package: the pointer is used without a test from here on, unlike in the
    // methods that also work for a part on its own.
    Package* const package = GetPackage();
    package->GetContent().AddDefaultElement("model", Names::ContentModel);
    // The ticket from the context is a fallback for the root part only; a ticket the part already
    // has takes precedence.
    if (!_ticket && !ctx->printTicket.path.empty() && package->GetRootModel() == this)
    {
        auto ticket = std::make_unique<PrintTicketExternalFile>(ctx->printTicket.path);
        ticket->SetContentInfo(ctx->printTicket.extension, ctx->printTicket.contentType);
        ticket->SetRelationInfo(ctx->printTicket.relationType);
        _ticket = std::move(ticket);
    }
    if (_ticket)
    {
        // The order matters: the extension is needed for the ticket's name, and the name must be
        // set before the relationship copies it as its target. The extension "xml" gives
        // "3D/Metadata/Model_PT.xml".
        std::string extension, contentType, relationType;
        _ticket->GetContentInfo(extension, contentType);
        _ticket->GetRelationInfo(relationType);
        package->GetContent().AddDefaultElement(extension, contentType);
        _ticket->SetName("3D/Metadata/Model_PT." + extension);
        package->PushPackageFile(_ticket.get());
        _rels.AddRelationship({_ticket->GetName(), package->GetNewRelationString(), relationType});
    }
}

void ModelFile::_OnStopWriting(PackageWriteContext* ctx)
{
    materials._OnStopWriting(ctx);
    for (auto const& stack : _sliceStacks)
        stack->_OnStopWriting(ctx);
    for (auto const& object : _objects)
        object->_OnStopWriting(ctx);
    for (auto const& related : _related)
        related->_OnStopWriting(ctx);
}

void ModelFile::_OnStartReading(PackageReadContext* ctx)
{
    materials._OnStartReading(ctx);
    for (auto const& stack : _sliceStacks)
        stack->_OnStartReading(ctx);
    for (auto const& object : _objects)
        object->_OnStartReading(ctx);
    for (auto const& related : _related)
        related->_OnStartReading(ctx);
}

void ModelFile::_PlaceComponentsOfOtherParts(PackageReadContext* ctx)
{
    for (auto const& object : _objects)
        for (Component& component : object->components)
        {
            if (component.model == nullptr || component.object != nullptr)
                continue;
            // The object stays null when the id is unknown or belongs to another kind of resource.
            // That is only a warning, so whoever walks the components must pass over null objects.
            component.object = dynamic_cast<Object*>(component.model->GetReference(component.objectId));
            if (component.object == nullptr && ctx != nullptr)
                ctx->Warn("component " + std::to_string(component.element) + " of object " +
                          FormatID(object->GetID()) + " names object " + FormatID(component.objectId) +
                          " in \"" + component.model->GetName() +
                          "\", which that part does not define: left out");
        }
}

void ModelFile::_OnStopReading(PackageReadContext* ctx)
{
    // Every part has been read: components may now place the objects of other parts.
    _PlaceComponentsOfOtherParts(ctx);
    materials._OnStopReading(ctx);
    for (auto const& stack : _sliceStacks)
        stack->_OnStopReading(ctx);
    for (auto const& object : _objects)
        object->_OnStopReading(ctx);
    // Each related part resolves its own components in this call. After the loop they are resolved
    // in the whole tree below, which derived classes can rely on once this method returns.
    for (auto const& related : _related)
        related->_OnStopReading(ctx);
}

// Each relation goes to the first handler with the same relation type, and relations that match
// none are passed over. The handler serves as a pattern: it creates a fresh ticket for the
// relation.
void ModelFile::_HandleRelations(PackageReadContext*)
{
    for (RelsFile::Relationship const& relation : _rels.GetRelations())
        for (auto const& handler : _ticketHandlers)
        {
            std::string type;
            handler->GetRelationInfo(type);
            if (type != relation.type)
                continue;
            std::unique_ptr<IPrintTicket> ticket = handler->CreateInstance();
            ticket->SetName(relation.target);
            // The package gets the plain pointer before ownership moves below. Moving the
            // unique_ptr does not move the ticket, so the pointer stays valid.
            if (GetPackage() != nullptr)
                GetPackage()->PushPackageFile(ticket.get());
            // The part keeps the first ticket; later ones stay alive until the part goes.
            if (!_ticket)
                _ticket = std::move(ticket);
            else
                _otherTickets.push_back(std::move(ticket));
            break;
        }
}

void ModelFile::_OpenBinaryForReading(std::string const& name, PackageReadContext* ctx)
{
    // The part is created and named first because the reader is handed nothing but this part to
    // open. Failure to open it is an exception, not a warning.
    _binary = std::make_unique<ModelFileBinary>(this);
    _binary->SetName(name);
    if (ctx == nullptr || ctx->reader == nullptr)
        throw Exception("3mf binary part \"" + name + "\" cannot be read outside a package");
    // The records are decompressed while the part's XML is read on.
    std::unique_ptr<BinaryPartData> data = ctx->reader->_OpenBinaryPart(*_binary);
    if (!data)
        throw Exception("3mf binary part \"" + name + "\" could not be opened");
    _binary->_SetReadData(std::move(data));
}

namespace Utilities
{
// With separate parts each call asks for an unused name and so normally puts the object into
// another part than `model`. Callers must therefore take the part from the object's
// GetModelFile().
Object* AddNewObject(ModelFile* model, PackageWriteContext* ctx)
{
    ModelFile* target = model;
    if (ctx != nullptr && ctx->objects.separateParts)
        target = model->AddRelatedModelFile(model->GetRelatedObjectFileName(true));
    auto* object = new Object(target);
    target->AddObject(object);
    return object;
}
} // namespace Utilities

} // namespace Format_3MF
