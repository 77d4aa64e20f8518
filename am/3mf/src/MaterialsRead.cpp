/*
 * Builds the property resources of a model from the SAX events inside "resources". HandleTag is
 * called per element and picks the action by local name: a group element creates a group,
 * registers it with the model under its file id and appends it to its list in Materials; a value
 * element adds to the last group of the matching list. The result therefore depends on the
 * elements arriving in document order. Textures also queue their picture with the package, and
 * multi-properties are checked against the groups they combine.
 */
#include "MaterialsHandlers.h"

#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"

#include <limits>
#include <sstream>
#include <type_traits>

namespace Format_3MF
{
namespace
{

std::string LocalName(std::string const& tag)
{
    // "m:color" and "color" both give "color", so elements are matched whatever prefix they carry.
    std::size_t const colon = tag.find(':');
    return colon == std::string::npos ? tag : tag.substr(colon + 1);
}

// A resource id read from the file: 1 to 2^31 - 1.
tReferenceID ResourceId(std::string const& text, char const* element)
{
    std::istringstream in(text);
    long long id = 0;
    // The number is read as long long so that a value above the id type's range is still seen and
    // refused. Reading stops at the first character that is no digit, so "12a" counts as 12.
    if (!(in >> id) || id < 1 || id > std::numeric_limits<tReferenceID>::max())
        throw Exception(std::string("3mf ") + element + " id \"" + text + "\" is out of range");
    return static_cast<tReferenceID>(id);
}

// The whitespace-separated integers of the text, up to its end or the first word that is none.
std::vector<int> Indices(std::string const& text)
{
    std::vector<int> values;
    std::istringstream in(text);
    long long value = 0;
    // "1 2 x 3" gives 1 and 2. A number that fits long long but not int, such as 3000000000,
    // throws instead of ending the list.
    while (in >> value)
    {
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw Exception("3mf property index \"" + std::to_string(value) + "\" is out of range");
        values.push_back(static_cast<int>(value));
    }
    return values;
}

// Value elements carry no group id; the open group is the one appended last, which makes an empty
// list an error.
template <class Group> Group& LastGroup(std::vector<std::unique_ptr<Group>>& list, char const* element)
{
    if (list.empty())
        throw Exception(std::string("3mf \"") + element + "\" element comes before any group it could belong to");
    return *list.back();
}

float ReadFloat(MSAXReader& reader, char const* name, std::string const* prefix)
{
    // A missing attribute and text that is no number both give 0.
    std::string text;
    if (!ReadAttribute(reader, name, text, prefix))
        return 0.0f;
    std::istringstream in(text);
    float value = 0.0f;
    in >> value;
    return value;
}

} // namespace

void CheckPosition(IPropertyGroup const& group, std::int64_t position, char const* what)
{
    // The sign is tested first, so the cast only sees values it keeps unchanged. A group of 3
    // entries accepts 0 to 2.
    if (position < 0 || static_cast<std::uint64_t>(position) >= group.GetSize())
        throw Exception(std::string("3mf ") + what + " " + std::to_string(position) + " lies outside the " +
                        std::to_string(group.GetSize()) + " entries of property group " +
                        std::to_string(group.GetID()));
}

// The prefix is copied here once, so the model must know the file's namespaces before this reader
// is built.
MaterialsRead::MaterialsRead(Materials* materials, ModelFile* model, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _materials(materials), _model(model),
      _prefix(model->GetPrefix(Names::NamespaceMaterial))
{
}

template <class Group> Group* MaterialsRead::_AddGroup(MSAXReader& reader, std::vector<std::unique_ptr<Group>>& list)
{
    std::string id;
    // Base materials belong to the core namespace: their id has no prefix.
    bool const core = std::is_same_v<Group, BaseMaterialGroup>;
    // Without an id nothing is created, and HandleTag passes the null on as false, the same answer
    // as for an unknown element.
    if (!ReadAttribute(reader, "id", id, core ? nullptr : &_prefix))
        return nullptr;
    auto group = std::make_unique<Group>();
    // Registered before it is listed, so an id that is refused by an exception leaves the list
    // unchanged. Moving the unique_ptr does not move the group, so its address stays the same.
    _model->Register(*group, ResourceId(id, "property group"));
    list.push_back(std::move(group));
    return list.back().get();
}

void MaterialsRead::_AddMulti(MSAXReader& reader)
{
    MultiPropertyGroup& group = LastGroup(_materials->multiProperties, "multi");
    std::string text;
    if (!ReadAttribute(reader, "pindices", text, &_prefix))
        return;
    MultiProperty value(Indices(text));
    // Each group needs an index, as the loop below reads value.indices[j] for every
    // propertyIds[j]. Surplus indices are kept.
    if (value.indices.size() < group.propertyIds.size())
        throw Exception("3mf multi-property of group " + std::to_string(group.GetID()) + " has " +
                        std::to_string(value.indices.size()) + " indices for " +
                        std::to_string(group.propertyIds.size()) + " property groups");
    // For groups 5 and 7 with 3 and 2 entries, "2 1" passes and "2 2" throws at the second index.
    // An id that does not lead to a property group is not checked.
    for (std::size_t j = 0; j < group.propertyIds.size(); ++j)
        if (auto const* layer = dynamic_cast<IPropertyGroup const*>(_model->GetReference(group.propertyIds[j])))
            CheckPosition(*layer, value.indices[j], "pindices entry");
    // Added last, so a multi-property that failed a check never enters the group.
    group.values.push_back(std::move(value));
}

bool MaterialsRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string const local = LocalName(tag);
    if (local == "basematerials")
        return _AddGroup(reader, _materials->baseMaterials) != nullptr;
    if (local == "base")
    {
        BaseMaterialGroup& group = LastGroup(_materials->baseMaterials, "base");
        std::string colour, name;
        // An entry needs both attributes; without one of them nothing is added, yet the element
        // counts as handled.
        if (ReadAttribute(reader, "displaycolor", colour, nullptr) && ReadAttribute(reader, "name", name, nullptr))
            group.values.emplace_back(name, DecodeColor(colour));
        return true;
    }
    if (local == "colorgroup")
        return _AddGroup(reader, _materials->colorGroups) != nullptr;
    if (local == "color")
    {
        ColorGroup& group = LastGroup(_materials->colorGroups, "color");
        std::string colour;
        if (ReadAttribute(reader, "color", colour, &_prefix))
            group.values.emplace_back(DecodeColor(colour));
        return true;
    }
    if (local == "texture2d")
    {
        std::string id;
        if (!ReadAttribute(reader, "id", id, &_prefix))
            return false;
        auto texture = std::make_unique<Texture2D>();
        _model->Register(*texture, ResourceId(id, "texture2d"));
        ReadAttribute(reader, "path", texture->path, &_prefix);
        ReadAttribute(reader, "contenttype", texture->contentType, &_prefix);
        // The plain pointer is taken before the move empties texture; it stays valid because the
        // list owns the same heap object.
        Texture2D* const added = texture.get();
        _materials->textures.push_back(std::move(texture));
        // The picture is a part of its own, so it is only queued here. The package gets the
        // address of the image inside the texture, which must therefore stay alive until the part
        // is read. The name set first is the one the image's warnings quote.
        if (!added->path.empty() && _model->GetPackage() != nullptr)
        {
            added->image.SetName(added->path);
            _model->GetPackage()->PushPackageFile(&added->image);
        }
        return true;
    }
    if (local == "texture2dgroup")
    {
        Texture2DGroup* const group = _AddGroup(reader, _materials->textureGroups);
        if (group == nullptr)
            return false;
        ReadAttribute(reader, "texid", group->textureId, &_prefix);
        return true;
    }
    if (local == "tex2coord")
    {
        Texture2DGroup& group = LastGroup(_materials->textureGroups, "tex2coord");
        group.values.emplace_back(ReadFloat(reader, "u", &_prefix), ReadFloat(reader, "v", &_prefix));
        return true;
    }
    if (local == "multiproperties")
    {
        MultiPropertyGroup* const group = _AddGroup(reader, _materials->multiProperties);
        if (group == nullptr)
            return false;
        ReadAttribute(reader, "pids", group->propertyIds, &_prefix);
        // Runs as soon as the ids are known, before any "multi" child arrives, so the layers that
        // _AddMulti checks are not multi-property groups themselves.
        for (tReferenceID const id : group->propertyIds)
            if (dynamic_cast<MultiPropertyGroup const*>(_model->GetReference(id)) != nullptr)
                throw Exception("3mf multi-property group " + std::to_string(group->GetID()) +
                                " combines multi-property group " + std::to_string(id));
        return true;
    }
    if (local == "multi")
    {
        _AddMulti(reader);
        return true;
    }
    return false;
}

} // namespace Format_3MF
