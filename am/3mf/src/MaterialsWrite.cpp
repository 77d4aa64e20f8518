/*
 * Writes the lists of Materials as XML elements, one nested loop per kind of resource. The order
 * matters to a reader that takes the part from top to bottom: textures come before the groups that
 * name them by texid, and multi-properties come last, when the groups in their pids have been
 * written. A failed attribute does not stop the writing; it only turns the final answer to false.
 */
#include "MaterialsHandlers.h"

#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace Format_3MF
{

// The prefix is copied from the model, so the material namespace must have its prefix there before
// this object is built.
MaterialsWrite::MaterialsWrite(Materials const* materials, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _materials(materials),
      _prefix(materials->GetModelFile()->GetPrefix(Names::NamespaceMaterial))
{
}

std::string MaterialsWrite::_Attribute(char const* name) const
{
    // Attributes go out without a prefix unless the context asks for the unofficial form; with
    // prefix "m", "id" then becomes "m:id". Without a context the plain name is used.
    bool const prefixed = _ctx != nullptr && _ctx->unofficial.materialPrefix;
    return prefixed ? TagWithPrefix(name, _prefix) : std::string(name);
}

bool MaterialsWrite::Write(MSAXWriter& writer) const
{
    Materials const& m = *_materials;
    bool ok = true;
    for (auto const& group : m.baseMaterials)
    {
        // The tag object lives to the end of the loop body, so the "base" elements made inside it
        // are nested in this one. Base materials are core elements: neither tag nor attributes
        // take the prefix.
        MSAXTagWriter tag(writer, "basematerials");
        // The call stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, later attributes would be skipped.
        ok = writer.WriteAttribute("id", FormatReferenced(*group)) && ok;
        for (BaseMaterial const& value : group->values)
        {
            MSAXTagWriter base(writer, "base");
            ok = writer.WriteAttribute("name", value.name) && ok;
            ok = writer.WriteAttribute("displaycolor", EncodeColor(value.displayColor)) && ok;
        }
    }
    for (auto const& group : m.colorGroups)
    {
        MSAXTagWriterNS tag(writer, "colorgroup", _prefix);
        ok = writer.WriteAttribute(_Attribute("id").c_str(), FormatReferenced(*group)) && ok;
        for (Color const& value : group->values)
        {
            MSAXTagWriterNS color(writer, "color", _prefix);
            ok = writer.WriteAttribute(_Attribute("color").c_str(), EncodeColor(value.color)) && ok;
        }
    }
    for (auto const& texture : m.textures)
    {
        MSAXTagWriterNS tag(writer, "texture2d", _prefix);
        ok = writer.WriteAttribute(_Attribute("id").c_str(), FormatReferenced(*texture)) && ok;
        ok = writer.WriteAttribute(_Attribute("path").c_str(), texture->path) && ok;
        ok = writer.WriteAttribute(_Attribute("contenttype").c_str(), texture->contentType) && ok;
    }
    for (auto const& group : m.textureGroups)
    {
        MSAXTagWriterNS tag(writer, "texture2dgroup", _prefix);
        ok = writer.WriteAttribute(_Attribute("id").c_str(), FormatReferenced(*group)) && ok;
        // The texture is named by the stored id, not through a pointer to the Texture2D.
        ok = writer.WriteAttribute(_Attribute("texid").c_str(), FormatID(group->textureId)) && ok;
        for (Texture2DCoord const& value : group->values)
        {
            MSAXTagWriterNS coord(writer, "tex2coord", _prefix);
            ok = writer.WriteAttribute(_Attribute("u").c_str(), FormatUVCoordinate(value.u)) && ok;
            ok = writer.WriteAttribute(_Attribute("v").c_str(), FormatUVCoordinate(value.v)) && ok;
        }
    }
    for (auto const& group : m.multiProperties)
    {
        MSAXTagWriterNS tag(writer, "multiproperties", _prefix);
        ok = writer.WriteAttribute(_Attribute("id").c_str(), FormatReferenced(*group)) && ok;
        ok = writer.WriteAttribute(_Attribute("pids").c_str(), FormatIDs(group->propertyIds)) && ok;
        // The position of a value in its group is its index in the file, so values are written in
        // list order.
        for (MultiProperty const& value : group->values)
        {
            MSAXTagWriterNS multi(writer, "multi", _prefix);
            ok = writer.WriteAttribute(_Attribute("pindices").c_str(), FormatIndices(value.indices)) && ok;
        }
    }
    return ok;
}

} // namespace Format_3MF
