/*
 * Saves one mesh feature as tagged elements and rebuilds it from them, descending through nested
 * features. Write emits the label, then the acceptance flags unless only structure is wanted, then
 * surfaces, curves, curve sets, graphs and sub-features. HandleTag takes one tag at a time: for a
 * child element it first adds an empty child to the feature, then pushes a helper that fills it
 * from the nested elements. Both directions append surfaces to an array held by the mesh, so the
 * two orders have to stay in step.
 */
#include "triangles/data/persistence/MSaxStlFeature.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlGraphSax.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

namespace
{
// Writes one child item in its own element; the writer's failures and the item's answer both count.
template <class Persister, class Item>
bool WriteItem(MSAXWriter& writer, char const* tag, MSaxStlBase const* owner, Item* item, bool structureOnly,
               bool compressed)
{
    // Each writer call stands to the left of "&& ok", so it runs even after an earlier failure and
    // the end tag still follows the start tag.
    bool ok = writer.WriteStartTag(tag);
    ok = Persister(owner, item, structureOnly, compressed).Write(writer) && ok;
    return writer.WriteEndTag(tag) && ok;
}
} // namespace

// The owner may be null: HandleTag tests it before asking about cancellation. Only Write uses the
// compressed flag, which is why the helpers made while reading pass false for it.
MSaxStlFeature::MSaxStlFeature(MSaxStlBase const* owner, MStlFeature* feature, bool structureOnly,
                               bool compressed)
    : MSAXPersistHelper<MStlFeature>(feature), _owner(owner), _structureOnly(structureOnly),
      _compressed(compressed)
{
}

bool MSaxStlFeature::Write(MSAXWriter& writer) const
{
    MStlFeature* feature = m_object;
    // A null feature writes nothing and counts as success, whereas HandleTag refuses tags for one.
    if (feature == nullptr)
        return true;
    bool ok = writer.RegisterReference(feature);
    ok = writer.WriteValue("Label", std::string(feature->GetName())) && ok;
    // A structure-only document has no flags. Reading still works without them, because each child
    // element switches on the acceptance of its own kind.
    if (!_structureOnly)
    {
        ok = MSaxStlIO::WriteBool(writer, "AcceptsFeatures", feature->AcceptsFeatures()) && ok;
        ok = MSaxStlIO::WriteBool(writer, "AcceptsSurfaces", feature->AcceptsSurfaces()) && ok;
        ok = MSaxStlIO::WriteBool(writer, "AcceptsCurves", feature->AcceptsCurves()) && ok;
        ok = MSaxStlIO::WriteBool(writer, "AcceptsGraphs", feature->AcceptsGraphs()) && ok;
    }
    MBlockArray<MStlSurface*>* surfaces = feature->GetStl()->GetIndexed().GetSurfaceArray();
    // The surface array gives each surface its number in writing order; surface masks follow it.
    for (unsigned long i = 0; i < feature->GetNumSurfaces(false); ++i)
    {
        MStlSurface* surface = feature->GetSurface(i);
        // The surface is appended before its element is written, so it already has its number at
        // that point. With an empty array, a feature holding two surfaces and a sub-feature
        // holding one fill positions 0, 1 and 2, since sub-features come last. Without an array
        // the surfaces are written all the same.
        if (surfaces != nullptr)
            surfaces->push_back(surface);
        ok = WriteItem<MSaxStlSurface>(writer, "Surface", _owner, surface, _structureOnly, _compressed) && ok;
    }
    // The item type is named explicitly so that the pointer converts to the contour type the
    // persister takes. A failed curve lowers the result, but the remaining curves are still
    // written.
    for (unsigned long i = 0; i < feature->GetNumCurves(false); ++i)
        ok = WriteItem<MSaxStlSurfaceBorderContour, MStlSurfaceBorderContour>(
                 writer, "Curve", _owner, feature->GetCurve(i), _structureOnly, _compressed) &&
             ok;
    for (unsigned long i = 0; i < feature->GetNumCurveSets(false); ++i)
        ok = WriteItem<MSaxStlSurfaceBorder, MStlSurfaceBorder>(
                 writer, "CurveSet", _owner, feature->GetCurveSet(i), _structureOnly, _compressed) &&
             ok;
    // A graph that fails to write ends the feature's write.
    for (unsigned long i = 0; i < feature->GetNumGraphs(false); ++i)
    {
        // The graph persister takes no owner, so WriteItem cannot build it and its steps are
        // repeated here.
        bool graphOk = writer.WriteStartTag("Graph");
        graphOk = MStlGraphSax(feature->GetGraph(i), _structureOnly, _compressed).Write(writer) && graphOk;
        // The end tag is written before the result is judged, so a failed graph still leaves its
        // element closed.
        if (!(writer.WriteEndTag("Graph") && graphOk))
            return false;
    }
    // A sub-feature answers false for any failure inside it, even a surface it wrote past, and
    // that stops its remaining siblings here.
    for (unsigned long i = 0; i < feature->GetNumFeatures(false); ++i)
        if (!WriteItem<MSaxStlFeature>(writer, "Feature", _owner, feature->GetFeature(i), _structureOnly,
                                       _compressed))
            return false;
    return ok;
}

bool MSaxStlFeature::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MStlFeature* feature = m_object;
    // Cancellation is asked at each tag, before anything is added to the mesh.
    if (feature == nullptr || (_owner != nullptr && _owner->IsCancelled()))
        return false;
    MStlBase* mesh = feature->GetStl();
    if (tag == "Label")
    {
        feature->SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    // ReadBool leaves the value alone when the text is unreadable, so such a flag counts as false.
    bool value = false;
    if (tag == "AcceptsFeatures")
    {
        MSaxStlIO::ReadBool(reader, value);
        // Items already read, and the graphs feature's role, keep the kind accepted.
        feature->SetAcceptsFeatures(value || feature->GetNumFeatures(false) > 0 ||
                                    feature == mesh->GetGraphsFeature());
        return true;
    }
    if (tag == "AcceptsSurfaces")
    {
        MSaxStlIO::ReadBool(reader, value);
        // Elements may come in any order. If the flag reads false after two surfaces were added,
        // false || 2 > 0 keeps surfaces accepted.
        feature->SetAcceptsSurfaces(value || feature->GetNumSurfaces(false) > 0);
        return true;
    }
    if (tag == "AcceptsCurves")
    {
        MSaxStlIO::ReadBool(reader, value);
        // Curves and curve sets share this one flag, so either kind already present keeps it on.
        feature->SetAcceptsCurves(value || feature->GetNumCurves(false) > 0 ||
                                  feature->GetNumCurveSets(false) > 0);
        return true;
    }
    if (tag == "AcceptsGraphs")
    {
        MSaxStlIO::ReadBool(reader, value);
        feature->SetAcceptsGraphs(value);
        return true;
    }
    if (tag == "Feature")
    {
        // The element itself proves that the kind is accepted, so a missing or false flag does not
        // matter.
        feature->SetAcceptsFeatures(true);
        MStlFeature* sub = feature->AddNewFeature();
        if (sub == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlFeature(_owner, sub, _structureOnly, false));
        return true;
    }
    if (tag == "Surface")
    {
        feature->SetAcceptsSurfaces(true);
        MStlSurface* surface = feature->AddNewSurface(nullptr);
        if (surface == nullptr)
            return false;
        // Appended before the surface's own content is read, as in Write, so that positions in the
        // array match those used when writing.
        if (MBlockArray<MStlSurface*>* surfaces = mesh->GetIndexed().GetSurfaceArray())
            surfaces->push_back(surface);
        reader.PushTagHandlerHelper(new MSaxStlSurface(_owner, surface, _structureOnly, false));
        return true;
    }
    if (tag == "Curve")
    {
        feature->SetAcceptsCurves(true);
        MStlFeatureItemCurve* curve = feature->AddNewCurve();
        if (curve == nullptr)
            return false;
        // Outside standard storage the hybrid has to know which curve begins before the pushed
        // helper reads that curve's content.
        if (!MSaxStlIO::IsStandard(*mesh))
            mesh->GetHybrid().StartNewContour(curve);
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorderContour(_owner, curve, _structureOnly, false));
        return true;
    }
    if (tag == "CurveSet")
    {
        feature->SetAcceptsCurves(true);
        MStlFeatureItemCurveSet* set = feature->AddNewCurveSet();
        if (set == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(_owner, set, _structureOnly, false));
        return true;
    }
    if (tag == "Graph")
    {
        feature->SetAcceptsGraphs(true);
        MStlGraph* graph = feature->AddNewGraph();
        if (graph == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MStlGraphSax(graph, _structureOnly, false));
        return true;
    }
    return false;
}
