/*
 * Checks that MStlBaseTreeCopy pairs items of a source mesh with counterparts in a target mesh:
 * surfaces, features, curves, curve sets, graphs and textures. GetDestination with false only
 * looks up a pair, while with true it also makes the missing counterpart together with the owners
 * it needs. GetParent leads back from a counterpart to its source item. ResetDestinations drops
 * the pairs of surfaces, curves and curve sets but keeps those of graphs and textures, so several
 * tests ask again after a reset. The fixture supplies both meshes and three named source surfaces.
 */
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Names come in list order, so comparing the result checks the order of the surfaces as well as
// their presence.
std::vector<std::string> SurfaceNames(MStlFeature& feature)
{
    std::vector<std::string> names;
    for (MStlSurface* surface : feature.GetSurfaceList()._GetItems())
        names.emplace_back(surface->GetName());
    return names;
}

// GoogleTest builds a new fixture for each test, so pairs and meshes never carry over. The
// pointers in surfaces come from source and are not deleted here.
struct TreeCopyFixture : ::testing::Test
{
    MStlBase source;
    MStlBase target;
    std::vector<MStlSurface*> surfaces;

    void SetUp() override
    {
        // Tests rely on this order: surfaces[0] is "first" and surfaces[2] is "third", and
        // SurfaceIndex expects 0 and 2 for them.
        for (char const* name : {"first", "second", "third"})
        {
            MStlSurface* surface = source.GetMainFeature()->AddNewSurface();
            surface->SetName(name);
            surfaces.push_back(surface);
        }
        // An ID set by hand lets the order test see that the ID goes along with the copy.
        surfaces[2]->SetSurfaceID(77);
    }
};

TEST_F(TreeCopyFixture, SurfacesKeepTheSourceOrder)
{
    MStlBaseTreeCopy copy(source, target);
    // Must be counted before the first call that creates, because surfaces the target already
    // holds are cut from the name list below.
    std::size_t const before = target.GetMainFeature()->GetSurfaceList()._GetItems().size();
    MStlSurface* first = copy.GetDestination(surfaces[0], true);
    // The third is requested before the second. Plain appending would give first, third, second,
    // so the expected list requires the second to be inserted between them.
    MStlSurface* third = copy.GetDestination(surfaces[2], true);
    MStlSurface* second = copy.GetDestination(surfaces[1], true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    auto names = SurfaceNames(*target.GetMainFeature());
    names.erase(names.begin(), names.begin() + static_cast<long>(before));
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(third->GetSurfaceID(), 77u);
    EXPECT_EQ(copy.GetDestination(surfaces[2], false), third);
    EXPECT_EQ(copy.GetParent(second), surfaces[1]);
    // GetParent expects a surface of the target; a source surface is no counterpart of anything
    // and gives null.
    EXPECT_EQ(copy.GetParent(surfaces[0]), nullptr);
}

TEST_F(TreeCopyFixture, NothingIsMadeWithoutCreate)
{
    MStlBaseTreeCopy copy(source, target);
    MStlFeature* sub = source.GetMainFeature()->AddNewFeature();
    MStlFeatureItemCurve* curve = source.GetCurvesFeature()->AddNewCurve();
    EXPECT_EQ(copy.GetDestination(surfaces[0], false), nullptr);
    // The cast to a const pointer selects the feature overload of GetDestination.
    EXPECT_EQ(copy.GetDestination(static_cast<MStlFeature const*>(sub), false), nullptr);
    EXPECT_EQ(copy.GetDestination(curve, false), nullptr);
    // Both meshes have a main feature from the start, yet the two are not paired until a call with
    // create asks for it.
    EXPECT_EQ(copy.GetDestination(static_cast<MStlFeature const*>(source.GetMainFeature()), false), nullptr);
}

TEST_F(TreeCopyFixture, NestedFeaturesAreMadeTopDown)
{
    MStlFeature* outer = source.GetMainFeature()->AddNewFeature();
    outer->SetName("outer");
    MStlFeature* inner = outer->AddNewFeature();
    inner->SetName("inner");
    MStlSurface* deep = inner->AddNewSurface();
    deep->SetName("deep");

    MStlBaseTreeCopy copy(source, target);
    // Only the deepest item is requested. Its owner must exist before the surface can be added, so
    // outer and then inner have to be made on the way.
    MStlSurface* made = copy.GetDestination(deep, true);
    ASSERT_NE(made, nullptr);
    MStlFeature* madeInner = made->GetParentFeature();
    ASSERT_NE(madeInner, nullptr);
    EXPECT_STREQ(madeInner->GetName(), "inner");
    ASSERT_NE(madeInner->GetParentFeature(), nullptr);
    EXPECT_STREQ(madeInner->GetParentFeature()->GetName(), "outer");
    // The chain ends at the main feature the target already had, not at a copy of the source's
    // one.
    EXPECT_EQ(madeInner->GetParentFeature()->GetParentFeature(), target.GetMainFeature());
}

TEST_F(TreeCopyFixture, CurvesGoToTheCurvesFeature)
{
    MStlFeatureItemCurve* curve = source.GetCurvesFeature()->AddNewCurve();
    curve->SetName("edge");
    MStlBaseTreeCopy copy(source, target);
    MStlFeatureItemCurve* made = copy.GetDestination(curve, true);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "edge");
    EXPECT_EQ(made->GetParentFeature(), target.GetCurvesFeature());
    // A second request with create returns the existing pair, so repeating it adds no duplicate
    // curve.
    EXPECT_EQ(copy.GetDestination(curve, true), made);
}

TEST_F(TreeCopyFixture, ResetMakesNewSurfaces)
{
    MStlBaseTreeCopy copy(source, target);
    MStlSurface* first = copy.GetDestination(surfaces[0], true);
    copy.ResetDestinations();
    EXPECT_EQ(copy.GetDestination(surfaces[0], false), nullptr);
    // The reset clears the way back too. After it, first serves only as a key and an address and
    // is not dereferenced.
    EXPECT_EQ(copy.GetParent(first), nullptr);
    MStlSurface* again = copy.GetDestination(surfaces[0], true);
    EXPECT_NE(again, first);
}

TEST_F(TreeCopyFixture, SurfaceIndex)
{
    EXPECT_EQ(GetSurfaceIndex(surfaces[0]), 0u);
    EXPECT_EQ(GetSurfaceIndex(surfaces[2]), 2u);
    // Null gives 0, the same as the first surface, so the result alone cannot tell the two apart.
    EXPECT_EQ(GetSurfaceIndex(nullptr), 0u);
}

// A graph in a sub-feature of the graphs feature gets its owner made first; graph records survive a reset.
TEST_F(TreeCopyFixture, GraphDestinationsOutliveAReset)
{
    MStlFeature* group = source.GetGraphsFeature()->AddNewFeature();
    group->SetName("lattice");
    MStlGraph* graph = group->AddNewGraph();
    graph->SetName("struts");
    MStlBaseTreeCopy copy(source, target);
    EXPECT_EQ(copy.GetDestination(graph, false), nullptr);
    MStlGraph* made = copy.GetDestination(graph, true);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "struts");
    ASSERT_NE(made->GetParentFeature(), nullptr);
    EXPECT_STREQ(made->GetParentFeature()->GetName(), "lattice");
    EXPECT_EQ(made->GetParentFeature()->GetParentFeature(), target.GetGraphsFeature());
    copy.ResetDestinations();
    EXPECT_EQ(copy.GetDestination(graph, false), made);
    // This graph is added to the target directly, so the copier knows nothing of it until
    // SetDestination replaces the pair with made.
    MStlGraph* other = target.GetGraphsFeature()->AddNewGraph();
    EXPECT_EQ(copy.SetDestination(graph, other), other);
    // Even with create, the replaced pair is used and no third graph is made.
    EXPECT_EQ(copy.GetDestination(graph, true), other);
}

// A curve set is made in its owner's destination under its own name; textures are made with the source's
// image properties. A reset forgets curves and curve sets, so asking again makes new ones, while a texture
// keeps the destination made before.
TEST_F(TreeCopyFixture, CurveSetsCurvesAndTexturesAcrossAReset)
{
    MStlFeatureItemCurveSet* set = source.GetCurvesFeature()->AddNewCurveSet();
    set->SetName("rims");
    MStlFeatureItemCurve* curve = source.GetCurvesFeature()->AddNewCurve();
    curve->SetName("edge");
    MStlTexture* texture = source.AddTexture();
    texture->SetName("stone.png");
    MStlBaseTreeCopy copy(source, target);
    EXPECT_EQ(copy.GetDestination(set, false), nullptr);
    EXPECT_EQ(copy.GetDestination(static_cast<MStlTexture const*>(texture), false), nullptr);
    MStlFeatureItemCurveSet* madeSet = copy.GetDestination(set, true);
    MStlFeatureItemCurve* madeCurve = copy.GetDestination(curve, true);
    MStlTexture* madeTexture = copy.GetDestination(static_cast<MStlTexture const*>(texture), true);
    ASSERT_NE(madeSet, nullptr);
    ASSERT_NE(madeCurve, nullptr);
    ASSERT_NE(madeTexture, nullptr);
    EXPECT_STREQ(madeSet->GetName(), "rims");
    EXPECT_EQ(madeSet->GetParentFeature(), target.GetCurvesFeature());
    EXPECT_EQ(madeTexture->GetName(), "stone.png");
    EXPECT_EQ(madeTexture->GetStl(), &target);

    copy.ResetDestinations();
    EXPECT_EQ(copy.GetDestination(set, false), nullptr);
    EXPECT_EQ(copy.GetDestination(curve, false), nullptr);
    EXPECT_EQ(copy.GetDestination(static_cast<MStlTexture const*>(texture), false), madeTexture);
    MStlFeatureItemCurveSet* secondSet = copy.GetDestination(set, true);
    EXPECT_NE(secondSet, madeSet);
    EXPECT_NE(copy.GetDestination(curve, true), madeCurve);
    // One texture after the reset and the later requests: its pair was kept, unlike those of the
    // set and the curve, which were made twice.
    EXPECT_EQ(target.GetTextures().size(), 1u);
}

} // namespace
