/*
 * Saves and restores the masks of a mesh by choosing a persister for each kind of mask. Writing
 * goes from the mask's dynamic type to a persister, reading from the element's tag to one, so a
 * new kind has to be added to both chains to survive a round trip. The main triangle colours have
 * an element of their own and can be written in any storage state, while the other masks are
 * written from standard storage only. Every persister receives the mesh before it is used.
 */
#include "triangles/data/persistence/MSaxStlMasks.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlGraphSax.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"

#include <memory>

namespace
{
// Writes one mask inside its container element and the element of its kind.
bool WriteWrapped(MSAXWriter& writer, char const* wrapper, MSaxStlNamedMaskBase& persister)
{
    // The result nests as container, kind, content. Both end tags are written even when the
    // content fails, so the elements stay balanced.
    bool ok = writer.WriteStartTag(wrapper);
    ok = writer.WriteStartTag(persister.GetTag().c_str()) && ok;
    ok = persister.Write(writer) && ok;
    ok = writer.WriteEndTag(persister.GetTag().c_str()) && ok;
    return writer.WriteEndTag(wrapper) && ok;
}
} // namespace

// Returns a new persister that the caller must delete, or null when the mask is null or of no
// listed kind.
MSaxStlNamedMaskBase* MSaxStlMasks::_GetNewSAXHelper(IAmANamedStlMask* mask) const
{
    if (mask == nullptr)
        return nullptr;
    // The first matching cast wins, so a class derived from another one in this chain would have
    // to be tested before its base. The false marks an ordinary colour mask, as opposed to the
    // main one.
    if (auto* m = dynamic_cast<MStlColorMaskTriangles*>(mask))
        return new MSaxStlColorMaskTriangles(m, false);
    if (auto* m = dynamic_cast<MStlColorMaskPoints*>(mask))
        return new MSaxStlColorMaskPoints(m);
    if (auto* m = dynamic_cast<MStlColorMaskTrianglePoints*>(mask))
        return new MSaxStlColorMaskTrianglePoints(m);
    if (auto* m = dynamic_cast<MStlColorMaskSurfaces*>(mask))
        return new MSaxStlColorMaskSurfaces(m);
    if (auto* m = dynamic_cast<MStlScalarMaskTriangles*>(mask))
        return new MSaxStlScalarMaskTriangles(m);
    if (auto* m = dynamic_cast<MStlScalarMaskPoints*>(mask))
        return new MSaxStlScalarMaskPoints(m);
    if (auto* m = dynamic_cast<MStlVectorMaskPoints*>(mask))
        return new MSaxStlVectorMaskPoints(m);
    if (auto* m = dynamic_cast<MStlIndexMaskPoints*>(mask))
        return new MSaxStlIndexMaskPoints(m);
    if (auto* m = dynamic_cast<MStlIndexMaskTriangles*>(mask))
        return new MSaxStlIndexMaskTriangles(m);
    if (auto* m = dynamic_cast<MStlIndexMaskGraphEdges*>(mask))
        return new MSaxStlIndexMaskGraphEdges(m);
    if (auto* m = dynamic_cast<MStlScalarMaskGraphEdges*>(mask))
        return new MSaxStlScalarMaskGraphEdges(m);
    return nullptr;
}

bool MSaxStlMasks::_WriteList(MSAXWriter& writer, bool colors) const
{
    // Used only for comparison, so it may be null. It keeps the main mask out of the list, because
    // WriteColorMasks gives it a separate element.
    MStlColorMaskTriangles const* main = _mesh->GetColorMasks().GetMainTriangleColorMask();
    MStlMaskFactory const& factory = _mesh->GetMaskFactory();
    bool ok = true;
    for (IAmANamedStlMask* mask : colors ? factory.GetColorMasks() : factory.GetDataMasks())
    {
        if (mask == main || !mask->MustBeSaved())
            continue;
        // Owned here for one pass of the loop; a mask without a persister is passed over and does
        // not lower the result.
        std::unique_ptr<MSaxStlNamedMaskBase> persister(_GetNewSAXHelper(mask));
        if (!persister)
            continue;
        persister->SetStlInfo(_mesh);
        persister->SetWriteOptions(_options);
        // One failed mask does not stop the rest, but the final answer is false.
        ok = WriteWrapped(writer, colors ? "ColorMask" : "DataMask", *persister) && ok;
    }
    return ok;
}

bool MSaxStlMasks::WriteColorMasks(MSAXWriter& writer) const
{
    // Compact and on-disk storage keep the main triangle colours only.
    bool const standard = MSaxStlIO::IsStandard(*_mesh);
    MStlColorMaskTriangles* main = _mesh->GetColorMasks().GetMainTriangleColorMask();
    bool ok = true;
    // In standard storage the mask object must exist. Otherwise the hybrid is asked whether it can
    // supply colours, and main is not tested and may be null, so the persister then depends on the
    // mesh set below.
    if (standard ? main != nullptr : _mesh->GetHybrid().StartGettingTriangleColors())
    {
        MSaxStlColorMaskTriangles persister(main, true);
        persister.SetStlInfo(_mesh);
        persister.SetWriteOptions(_options);
        ok = writer.WriteStartTag("MainTrianglesColorMask") && ok;
        ok = persister.Write(writer) && ok;
        ok = writer.WriteEndTag("MainTrianglesColorMask") && ok;
    }
    // The conditional applies to the whole "or" expression. Outside standard storage the result is
    // ok and no list is written. In standard storage the list is written even if the main mask
    // failed: with ok false and a good list, true && false selects false.
    return !standard || (_WriteList(writer, true) && ok) ? ok : false;
}

bool MSaxStlMasks::WriteDataMasks(MSAXWriter& writer) const
{
    // Writing nothing counts as success here.
    if (!MSaxStlIO::IsStandard(*_mesh))
        return true;
    return _WriteList(writer, false);
}

bool MSaxStlMasks::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The containers carry no data of their own. Answering true without pushing a helper lets the
    // kind element inside them reach the branches below.
    if (tag == "ColorMask" || tag == "DataMask")
        return true;
    // Reading starts without a mask, so each persister is built with null and gets only the mesh.
    // The tags compared below must equal what GetTag returns for the same kind, since WriteWrapped
    // writes that text.
    MSaxStlNamedMaskBase* persister = nullptr;
    if (tag == "MainTrianglesColorMask")
        persister = new MSaxStlColorMaskTriangles(nullptr, true);
    else if (tag == "ColorMaskTriangle")
        persister = new MSaxStlColorMaskTriangles(nullptr, false);
    else if (tag == "ColorMaskPoints")
        persister = new MSaxStlColorMaskPoints(nullptr);
    else if (tag == "ColorMaskTrianglePoints")
        persister = new MSaxStlColorMaskTrianglePoints(nullptr);
    else if (tag == "ColorMaskSurfaces")
        persister = new MSaxStlColorMaskSurfaces(nullptr);
    else if (tag == "ScalarMaskTriangles")
        persister = new MSaxStlScalarMaskTriangles(nullptr);
    else if (tag == "ScalarMaskPoints")
        persister = new MSaxStlScalarMaskPoints(nullptr);
    else if (tag == "VectorMaskPoints")
        persister = new MSaxStlVectorMaskPoints(nullptr);
    else if (tag == "IndexMaskPoints")
        persister = new MSaxStlIndexMaskPoints(nullptr);
    else if (tag == MSaxStlIndexMaskTriangles::SAX_TAG)
        persister = new MSaxStlIndexMaskTriangles(nullptr);
    else if (tag == "IndexMaskEdges")
        persister = new MSaxStlIndexMaskGraphEdges(nullptr);
    else if (tag == "ScalarMaskEdges")
        persister = new MSaxStlScalarMaskGraphEdges(nullptr);
    // An unknown tag is refused before anything is allocated or pushed.
    if (persister == nullptr)
        return false;
    // The mesh is set before the push, because from then on the reader may call the persister.
    // Write options play no part in reading.
    persister->SetStlInfo(_mesh);
    reader.PushTagHandlerHelper(persister);
    return true;
}
