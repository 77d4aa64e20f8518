/*
 * Holds what reading and writing a package share: the root model, the model parts by entry name
 * and the numbering of relationships. Before writing, the content types and the package
 * relationships are set up and the root gets its fixed name. The start and stop calls go to the
 * root model, which must therefore be set.
 */
#include "am/3mf/Package.h"

#include "PartNames.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"

namespace Format_3MF
{

Package::Package(ModelFile* root) : _root(nullptr)
{
    SetRootModel(root);
}

Package::~Package() = default;

void Package::SetRootModel(ModelFile* root)
{
    _root = root;
    if (_root != nullptr)
        _root->SetPackage(this);
}

std::string Package::GetNewRelationString() const
{
    return "rel" + std::to_string(_relationCounter++);
}

ModelFile* Package::FindModelFile(std::string const& name) const
{
    auto const found = _models.find(EntryName(name));
    return found != _models.end() ? found->second : nullptr;
}

void Package::_RegisterModelFile(ModelFile* model)
{
    // The key comes from the name, so the model must be named first. If the name is already taken,
    // emplace keeps the earlier model.
    _models.emplace(EntryName(model->GetName()), model);
}

void Package::_OnStartWriting(PackageWriteContext* ctx)
{
    _content.SetName(Names::PartContentTypes);
    _content.AddDefaultElement("rels", Names::ContentRelationships);
    _rels.SetName(Names::PartPackageRels);
    _rels.AddRelationship({std::string("/") + Names::PartRootModel, GetNewRelationString(), Names::RelationStartPart});
    _root->SetName(Names::PartRootModel);
    _RegisterModelFile(_root);
    _root->_OnStartWriting(ctx);
}

void Package::_OnStopWriting(PackageWriteContext* ctx)
{
    _root->_OnStopWriting(ctx);
}

void Package::_OnStartReading(PackageReadContext* ctx)
{
    _root->_OnStartReading(ctx);
}

void Package::_OnStopReading(PackageReadContext* ctx)
{
    _root->_OnStopReading(ctx);
}

} // namespace Format_3MF
