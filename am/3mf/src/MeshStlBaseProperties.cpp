// The colours and textures of a mesh object's mesh as property groups and per-triangle references:
// built before the package is written, applied after it has been read.

#include "am/3mf/MeshStlBase.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "PartNames.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"

namespace Format_3MF
{
namespace
{

// Calls `visit` for every triangle of the mesh's main feature, surface after surface.
template <class Visit> void ForEachTriangle(MStlBase& mesh, Visit&& visit)
{
    // The visitor gets the triangle inside the mesh's own list, not a copy, so its address can
    // serve as a key of the property map.
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
        for (auto* element = surface->GetBeginTriangle(); element != nullptr; element = element->next)
            visit(element->element);
}

template <class Group> Group* NewGroup(ModelFile& model, std::vector<std::unique_ptr<Group>>& list)
{
    // Moving the pointer into the list does not move the group, so the address seen by Register
    // and the one returned stay the same.
    auto group = std::make_unique<Group>();
    model.Register(*group, -1);
    list.push_back(std::move(group));
    return list.back().get();
}

// A texture resource with its image part for a texture of the mesh.
Texture2D* AddTexture(ModelFile& model, Package& package, MStlTexture const& source)
{
    auto texture = std::make_unique<Texture2D>();
    texture->path = model.materials.UniqueTexturePath(source.GetName().empty() ? "unnamed" : source.GetName());
    texture->contentType = Names::ContentPng;
    TrevSDK::Common::ImageBitmap const& bitmap = source.GetImage();
    texture->image.Create(bitmap.GetWidth(), bitmap.GetHeight());
    for (std::uint64_t y = 0; y < bitmap.GetHeight(); ++y)
        for (std::uint64_t x = 0; x < bitmap.GetWidth(); ++x)
            texture->image.SetPixel(x, y, bitmap.GetPixel(x, y));
    package.GetContent().AddDefaultElement("png", Names::ContentTexture);
    model.GetRelsFile().AddRelationship({texture->path, package.GetNewRelationString(), Names::RelationTexture});
    model.Register(*texture, -1);
    // The image part carries the same path that the resource and the relationship use, so the
    // three agree.
    texture->image.SetName(texture->path);
    // Taken before the move, which leaves `texture` null. The package then gets a pointer to the
    // image inside the resource, while the resource itself belongs to the materials list.
    Texture2D* const added = texture.get();
    model.materials.textures.push_back(std::move(texture));
    package.PushPackageFile(&added->image);
    return added;
}

} // namespace

// Works in three steps: colours add a reference to their triangles, textures add one for each
// texture that covers a triangle, and then triangles with several references get a single one to a
// multi-property group. Does nothing without a mesh or a model.
void MeshStlBase::_OnStartWriting(PackageWriteContext*)
{
    if (_mesh == nullptr || _model == nullptr)
        return;
    Materials& materials = _model->materials;
    using Sequence = std::vector<TriangleProperty>;

    if (_mesh->GetColorMasks().GetMainTriangleColorMask() != nullptr)
    {
        InitTriangleProperties();
        ColorGroup* const colours = NewGroup(*_model, materials.colorGroups);
        ForEachTriangle(*_mesh, [&](MStlTriangle& triangle) {
            MStlColor const& colour = triangle.GetColor();
            if (!colour.IsDefined())
                return;
            // A triangle has one colour, so its three corners share one position in the group.
            // Triangles without a defined colour get no reference.
            std::int32_t const p = colours->AddValue(Color(colour.GetRGB()), true);
            (*_properties)[&triangle].push_back({colours, p, p, p});
        });
    }

    std::vector<MStlTexture*> const& textures = _mesh->GetTextures();
    std::vector<Texture2DGroup*> groups;
    // Checked before any texture is added; a mesh without textures can do without a package.
    if (!textures.empty() && _package == nullptr)
        throw Exception("3mf mesh textures need a package to be written into");
    for (MStlTexture const* texture : textures)
    {
        Texture2D* const resource = AddTexture(*_model, *_package, *texture);
        Texture2DGroup* const group = NewGroup(*_model, materials.textureGroups);
        group->textureId = resource->GetID();
        // Kept in step with `textures`: groups[t] holds the coordinates for textures[t], which the
        // loop over the triangles relies on.
        groups.push_back(group);
    }
    if (!textures.empty())
    {
        InitTriangleProperties();
        ForEachTriangle(*_mesh, [&](MStlTriangle& triangle) {
            for (std::size_t t = 0; t < textures.size(); ++t)
            {
                MStlTextureCoordinates c;
                // A triangle outside the texture, or one whose coordinates cannot be had, gets no
                // reference for it.
                if (!textures[t]->HasTriangle(&triangle) || !textures[t]->GetCoordinates(&triangle, c, true))
                    continue;
                Texture2DGroup* const group = groups[t];
                (*_properties)[&triangle].push_back({group, group->AddValue({c.u[0], c.v[0]}, true),
                                                     group->AddValue({c.u[1], c.v[1]}, true),
                                                     group->AddValue({c.u[2], c.v[2]}, true)});
            }
        });
    }

    if (!_properties)
        return;
    // In triangle order, so that groups and their values come out the same on every run.
    ForEachTriangle(*_mesh, [&](MStlTriangle& triangle) {
        auto const found = _properties->find(&triangle);
        // A single reference can be written as it is; only two or more need combining.
        if (found == _properties->end() || found->second.size() < 2)
            return;
        // The colour comes before the textures, and these follow in the mesh's order. Triangles
        // with the same combination of groups therefore give the same list of ids.
        Sequence& sequence = found->second;
        std::vector<tReferenceID> ids;
        for (TriangleProperty const& entry : sequence)
            ids.push_back(entry.group->GetID());
        MultiPropertyGroup* const multi = materials.GetMultiPropertyGroup(ids);
        std::int32_t p[3];
        for (int k = 0; k < 3; ++k)
        {
            std::vector<int> indices;
            // Gathers the positions of corner k, one for each group and in the order of `ids`.
            // With a colour at 2 and a texture at 0, 1 and 2, the corners become {2, 0}, {2, 1}
            // and {2, 2}.
            for (TriangleProperty const& entry : sequence)
                indices.push_back(k == 0 ? entry.p1 : k == 1 ? entry.p2 : entry.p3);
            p[k] = multi->AddValue(MultiProperty(std::move(indices)), true);
        }
        // The combined reference replaces the list it was made from, so the triangle ends with
        // exactly one entry.
        sequence = Sequence{{multi, p[0], p[1], p[2]}};
    });
}

// Carries the references collected during reading over to the mesh's triangles. Only the first
// entry of a triangle is applied; several layers reach it through a multi-property group.
void MeshStlBase::_OnStopReading(PackageReadContext*)
{
    if (!_properties || _mesh == nullptr)
        return;
    ForEachTriangle(*_mesh, [&](MStlTriangle& triangle) {
        auto const found = _properties->find(&triangle);
        if (found != _properties->end() && !found->second.empty())
            _AssignProperty(triangle, found->second.front());
    });
}

// Applies one reference according to the type of its group: a colour is set on the triangle, a
// multi-property is taken apart and applied layer by layer, and texture coordinates are added to
// the mesh's texture. Any other group leaves the triangle as it is.
void MeshStlBase::_AssignProperty(MStlTriangle& triangle, TriangleProperty const& property)
{
    if (property.group == nullptr)
        return;
    // Positions were checked against their groups when they were read.
    if (auto const* colours = dynamic_cast<ColorGroup const*>(property.group))
    {
        MStlColor colour;
        // Only p1 is used, as the triangle takes one colour; different colours at p2 and p3 have
        // no effect.
        colour.SetRGB(colours->values.at(static_cast<std::size_t>(property.p1)).color);
        triangle.SetColor(colour);
        return;
    }
    if (auto const* multi = dynamic_cast<MultiPropertyGroup const*>(property.group))
    {
        MultiProperty const& c1 = multi->values.at(static_cast<std::size_t>(property.p1));
        MultiProperty const& c2 = multi->values.at(static_cast<std::size_t>(property.p2));
        MultiProperty const& c3 = multi->values.at(static_cast<std::size_t>(property.p3));
        for (std::size_t j = 0; j < multi->propertyIds.size(); ++j)
        {
            TriangleProperty layer;
            layer.group = dynamic_cast<IPropertyGroup*>(_model->GetReference(multi->propertyIds[j]));
            // A multi-property never combines multi-properties (the reader refuses them), so this
            // does not recurse further.
            if (layer.group == nullptr || dynamic_cast<MultiPropertyGroup const*>(layer.group) != nullptr)
                continue;
            // Index j of a multi-property belongs to the group at propertyIds[j]. For {2, 0}, {2,
            // 1} and {2, 2}, layer 0 gets positions 2, 2, 2 and layer 1 gets 0, 1, 2.
            layer.p1 = c1.indices.at(j);
            layer.p2 = c2.indices.at(j);
            layer.p3 = c3.indices.at(j);
            _AssignProperty(triangle, layer);
        }
        return;
    }
    if (auto const* coordinates = dynamic_cast<Texture2DGroup const*>(property.group))
    {
        auto* const texture = dynamic_cast<Texture2D*>(_model->GetReference(coordinates->textureId));
        // An id that leads to no texture resource drops this layer only; the triangle keeps what
        // other layers gave it.
        if (texture == nullptr)
            return;
        MStlTextureCoordinates c;
        std::int32_t const p[3] = {property.p1, property.p2, property.p3};
        for (int k = 0; k < 3; ++k)
        {
            Texture2DCoord const& value = coordinates->values.at(static_cast<std::size_t>(p[k]));
            c.u[k] = value.u;
            c.v[k] = value.v;
        }
        GetTexture(texture)->AddTriangle(&triangle, c, true);
    }
}

// Gives the mesh's texture for a texture resource, made with a copy of the pixels on first use.
// Later calls find it by the resource's address, so groups that share a resource also share one
// mesh texture. Needs a mesh, which _OnStopReading has checked before it gets here.
MStlTexture* MeshStlBase::GetTexture(Texture2D* texture)
{
    auto const found = textures.find(texture);
    if (found != textures.end())
        return found->second;
    MStlTexture* const created = _mesh->GetTextureFactory(true)->AddTexture();
    textures[texture] = created;
    Image2D const& image = texture->image;
    TrevSDK::Common::ImageBitmap& bitmap = created->GetImage();
    bitmap.Create(image.width, image.height);
    created->SetName(FileNamePart(image.GetName()));
    for (std::uint64_t y = 0; y < image.height; ++y)
        for (std::uint64_t x = 0; x < image.width; ++x)
            bitmap.SetPixel(x, y, image.GetPixel(x, y));
    return created;
}

} // namespace Format_3MF
