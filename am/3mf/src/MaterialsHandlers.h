#pragma once

// The readers and writers of a model part's property resources.

#include "am/3mf/Materials.h"

namespace Format_3MF
{

/// Writes base materials, colour groups, textures, texture-coordinate groups and multi-properties
/// inside "resources", in this order.
class MaterialsWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    MaterialsWrite(Materials const* materials, PackageWriteContext* ctx);
    bool Write(MSAXWriter& writer) const override;

private:
    std::string _Attribute(char const* name) const;

    Materials const* _materials;
    std::string _prefix;
};

/// Reads the property elements inside "resources"; answers false for any other element. Malformed
/// colours, values outside a group, positions outside the groups they name, multi-properties with
/// fewer indices than groups and multi-properties that combine multi-properties throw Exception.
class MaterialsRead : public ISAXPersistHelper, public XMLReadHandler
{
public:
    MaterialsRead(Materials* materials, ModelFile* model, PackageReadContext* ctx);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    template <class Group> Group* _AddGroup(MSAXReader& reader, std::vector<std::unique_ptr<Group>>& list);
    void _AddMulti(MSAXReader& reader);

    Materials* _materials;
    ModelFile* _model;
    std::string _prefix;
};

/// Throws Exception unless `position` is one of the group's positions; `what` names the attribute.
void CheckPosition(IPropertyGroup const& group, std::int64_t position, char const* what);

} // namespace Format_3MF
