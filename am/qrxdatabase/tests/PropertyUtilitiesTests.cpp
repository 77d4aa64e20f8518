/*
 * Moves property sets between the objects of a build database and an external store, in both
 * directions. PropertyExtractor copies the set of each platform and instance into the store under
 * the object's global GUID text, and PropertyMerge copies stored sets back into objects with a
 * matching GUID. The tests start from a small database whose objects carry different tags, change
 * one side, run the transfer and compare the tags. A merge of a whole database reaches the
 * instances only through a platform that has a set in the store.
 */
#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/IDCard.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/PropertyUtilities.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

using namespace TrevAM;
using namespace TrevAM::PropertyUtlities;

namespace
{

// Gives the text under which the extractor files an object's set, so tests can look up the set of
// a particular object.
std::string Key(Object const& object)
{
    return GetStringIDGlobal(*object.GetIDCard());
}

// Null stands for a missing set as well as for a set without that text property.
std::string const* Text(PersistentProperties const* set, std::string const& name)
{
    return set ? set->GetProperty<std::string>(name) : nullptr;
}

/// One platform with two instances of one mesh, each object carrying a "Tag" of its own.
struct TwoInstanceDatabase
{
    // Keeps only raw pointers to the platform and its instances; the database holds the objects,
    // so the pointers are good for as long as this struct lives.
    TwoInstanceDatabase()
    {
        platform = database.AddPlatform().get();
        first = platform->AddPartInstance(&mesh);
        second = platform->AddPartInstance(&mesh);
        platform->GetQRXProperties()->SetProperty<std::string>("Tag", "platform");
        first->GetQRXProperties()->SetProperty<std::string>("Tag", "first");
        second->GetQRXProperties()->SetProperty<std::string>("Tag", "second");
    }
    // Declared before the database so that it is destroyed after it, since the instances refer to
    // this mesh.
    MStlBase mesh;
    Database database;
    Platform* platform = nullptr;
    PartInstance* first = nullptr;
    PartInstance* second = nullptr;
};

} // namespace

TEST(PropertyExchange, ExtractionMakesOneSetPerObjectKeyedByGlobalGuid)
{
    TwoInstanceDatabase build;
    DatabaseExternalProperties store;
    PropertyExtractor().ExtractProperties(build.database, store);

    std::vector<std::string> ids;
    store.GetAllProperties(ids);
    // One platform and two instances make three sets; the mesh they share adds none.
    ASSERT_EQ(ids.size(), 3u);
    for (std::string const& id : ids)
    {
        EXPECT_EQ(id.size(), 38u);
        EXPECT_EQ(id.front(), '{');
        EXPECT_EQ(id.back(), '}');
    }
    EXPECT_EQ(*Text(store.GetProperties(Key(*build.platform)), "Tag"), "platform");
    EXPECT_EQ(*Text(store.GetProperties(Key(*build.first)), "Tag"), "first");
    EXPECT_EQ(*Text(store.GetProperties(Key(*build.second)), "Tag"), "second");

    // A second extraction merges into the same sets, overwriting.
    build.first->GetQRXProperties()->SetProperty<std::string>("Tag", "changed");
    PropertyExtractor().ExtractProperties(build.database, store);
    // Emptied so that the count below comes from the second call alone.
    ids.clear();
    store.GetAllProperties(ids);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(*Text(store.GetProperties(Key(*build.first)), "Tag"), "changed");
}

TEST(PropertyExchange, ExtractionRevivesADeletedSet)
{
    TwoInstanceDatabase build;
    DatabaseExternalProperties store;
    // The overload for a single instance stores just that instance's set.
    PropertyExtractor().ExtractProperties(*build.first, store);
    // After this the lookup yields null, yet extracting again under the same key must make the set
    // readable with its content.
    store.GetDatabase().RemoveProperty(Key(*build.first), true);
    ASSERT_EQ(store.GetProperties(Key(*build.first)), nullptr);
    PropertyExtractor().ExtractProperties(*build.first, store);
    EXPECT_EQ(*Text(store.GetProperties(Key(*build.first)), "Tag"), "first");
}

TEST(PropertyExchange, MergeBringsTheStoreBackIntoTheObjects)
{
    TwoInstanceDatabase build;
    DatabaseExternalProperties store;
    PropertyExtractor().ExtractProperties(build.database, store);
    store.GetProperties(Key(*build.platform), false)->SetProperty<std::string>("Tag", "p2");
    // The store alone has this property, so the merge must add new entries as well as overwrite
    // existing ones such as the platform's tag.
    store.GetProperties(Key(*build.second), false)->SetProperty<std::string>("Extra", "x");

    PropertyMerge().MergeProperties(store, build.database);
    EXPECT_EQ(*Text(build.platform->GetQRXProperties(), "Tag"), "p2");
    EXPECT_EQ(*Text(build.first->GetQRXProperties(), "Tag"), "first");
    EXPECT_EQ(*Text(build.second->GetQRXProperties(), "Extra"), "x");
}

TEST(PropertyExchange, WithoutAPlatformSetNeitherPlatformNorInstancesChange)
{
    TwoInstanceDatabase build;
    DatabaseExternalProperties store;
    // The true argument creates the set, as the store is still empty. Only the first instance gets
    // one; its platform has none.
    store.GetProperties(Key(*build.first), true)->SetProperty<std::string>("Tag", "from store");

    // The platform has no set in the store, so the merge passes over it together with its
    // instances, even though one of them has a matching set.
    PropertyMerge().MergeProperties(store, build.database);
    EXPECT_EQ(*Text(build.first->GetQRXProperties(), "Tag"), "first");

    // The instance form alone does merge it.
    PropertyMerge().MergeProperties(store, *build.first);
    EXPECT_EQ(*Text(build.first->GetQRXProperties(), "Tag"), "from store");
}

TEST(PropertyExchange, AStoreOfOtherObjectsChangesNothing)
{
    // Both databases have the same structure and tags but different GUIDs, so only the GUIDs can
    // tell their objects apart.
    TwoInstanceDatabase source, target;
    DatabaseExternalProperties store;
    PropertyExtractor().ExtractProperties(source.database, store);
    // The new value differs from every tag in the target, so a match by position or by old content
    // would show up below.
    for (std::string const& id : {Key(*source.platform), Key(*source.first), Key(*source.second)})
        store.GetProperties(id, false)->SetProperty<std::string>("Tag", "foreign");

    PropertyMerge().MergeProperties(store, target.database);
    EXPECT_EQ(*Text(target.platform->GetQRXProperties(), "Tag"), "platform");
    EXPECT_EQ(*Text(target.first->GetQRXProperties(), "Tag"), "first");
    EXPECT_EQ(*Text(target.second->GetQRXProperties(), "Tag"), "second");
}
