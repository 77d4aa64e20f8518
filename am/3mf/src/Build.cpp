/*
 * Writes a model's build items as XML and reads them back into the same list. Before writing,
 * _OnStartWriting declares the production namespace if the build or an item needs it; BuildWrite
 * looks the prefix up in its constructor, so it has to be created after that step. On reading,
 * BuildRead appends an item for each item tag that names an object and turns bad input into
 * warnings.
 */
#include "am/3mf/Build.h"

#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace Format_3MF
{

std::string ItemName(Build::Item const& item)
{
    return "build item " + std::to_string(item.element);
}

std::string UndefinedObjectWarning(Build::Item const& item, ModelFile const& part, ModelFile const& own)
{
    return ItemName(item) + " names object " + FormatID(item.objectId) +
           (&part == &own ? std::string() : " in \"" + part.GetName() + "\"") +
           ", which the model does not define: skipped";
}

// The root model records the required extension under the prefix "p", so it must declare that
// prefix as well as this build's own model. Without a package or root model, only the own model is
// changed.
void Build::_AddNamespaceProduction()
{
    _model->AddNamespace(Names::NamespaceProduction, "p");
    if (Package* const package = _model->GetPackage())
        if (ModelFile* const root = package->GetRootModel())
        {
            root->AddNamespace(Names::NamespaceProduction, "p");
            root->AddRequiredExtension("p");
        }
}

void Build::_OnStartWriting(PackageWriteContext*)
{
    if (!uuid.empty())
        _AddNamespaceProduction();
    // These are the cases in which BuildWrite gives an item prefixed attributes: a UUID, or an
    // object in another model file.
    for (Item const& item : items)
        if (!item.uuid.empty() || (item.model != nullptr && item.model != _model))
            _AddNamespaceProduction();
}

BuildWrite::BuildWrite(Build const* build, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _build(build), _production(build->GetModelFile()->GetPrefix(Names::NamespaceProduction))
{
}

bool BuildWrite::Write(MSAXWriter& writer) const
{
    // `ok` stands last in each `&&`, so later attributes are still written after a failure, and
    // one failure keeps the result false.
    bool ok = true;
    if (!_build->uuid.empty())
        ok = writer.WriteAttribute(TagWithPrefix("UUID", _production).c_str(), _build->uuid) && ok;
    for (Build::Item const& item : _build->items)
    {
        MSAXTagWriter tag(writer, "item");
        ok = writer.WriteAttribute("objectid", FormatID(item.objectId)) && ok;
        if (item.model != nullptr && item.model != _build->GetModelFile())
            ok = writer.WriteAttribute(TagWithPrefix("path", _production).c_str(), item.model->GetName()) && ok;
        if (!item.transform.IsIdentity())
            ok = writer.WriteAttribute("transform", FormatTransformation(item.transform)) && ok;
        if (!item.uuid.empty())
            ok = writer.WriteAttribute(TagWithPrefix("UUID", _production).c_str(), item.uuid) && ok;
    }
    return ok;
}

BuildRead::BuildRead(Build* build, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _build(build), _production(build->GetModelFile()->GetPrefix(Names::NamespaceProduction))
{
}

void BuildRead::HandleAttributes(MSAXReader& reader)
{
    ReadAttribute(reader, "UUID", _build->uuid, &_production);
}

bool BuildRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "item")
        return false;
    Build::Item item;
    // Counted before the check below, so warnings give the position in the file: if item 2 is
    // skipped, the next is still item 3.
    item.element = ++_elements;
    if (!ReadAttribute(reader, "objectid", item.objectId, nullptr))
    {
        _ctx->Warn(ItemName(item) + " names no object: skipped");
        return true;
    }
    std::string path;
    item.model = ReadAttribute(reader, "path", path, &_production) ? _build->GetModelFile()->AddRelatedModelFile(path)
                                                                   : _build->GetModelFile();
    std::string const transform = reader._GetAttribute("transform");
    if (!transform.empty())
    {
        // A transformation with a problem costs only a warning; the item is kept with whatever
        // ParseTransformation returned.
        std::string problem;
        item.transform = ParseTransformation(transform, problem);
        if (!problem.empty())
            _ctx->Warn(ItemName(item) + " has " + problem);
    }
    ReadAttribute(reader, "UUID", item.uuid, &_production);
    _build->items.push_back(item);
    return true;
}

} // namespace Format_3MF
