/*
 * Exercises the cache of slice stacks: how a stack is found again by its key, how layers are
 * stored and served at different positions, and how a database of stacks is written to a file and
 * read back. Keys combine a revision card's identity, a type, a placement and a thickness, and a
 * selector built from a key picks the stack. Asking an entry without slice data for a slice
 * throws, so the tests first supply some. The persistence tests wrap a database in
 * DatabaseDocument, write it, read it into a second database and compare the points served.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/SliceDataCaching.h"

#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "fileio/sax/MSAXReader.h"
#include "triangles/data/persistence/MIDCard.h"

#include <fstream>
#include <stdexcept>

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// The thickness goes into the z info before Init takes it; the rest of the z info keeps its
// defaults, which the selection test changes one field at a time.
CachedSliceStackKeyInfo Key(MStlRevisionSystem::MIDCard& card, std::string const& type, MMTransformMatrix const& t,
                            long thickness = 500)
{
    CachedSliceStackKeyInfo key;
    M2DSliceZAreaTypeInfo z;
    z.Thickness = thickness;
    key.Init(type, card, &t, z);
    return key;
}

// A database file holding one database.
class DatabaseDocument : public ISAXPersist
{
public:
    // Not owned. The caller sets it before writing or reading, and the database must outlive both.
    DatabaseCachedSliceStacks* db;
    bool Write(MSAXWriter& writer) const override { return DatabaseCachedSliceStacksSaxWrite(db).Write(writer); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Tags the database reader does not claim are accepted when there is no parent tag, so the
        // document's outermost element does not make the read fail.
        return DatabaseCachedSliceStacksSaxRead(db).HandleTag(tag, reader) || reader.GetParentTag(1).empty();
    }
};
} // namespace

TEST(SliceCache, SelectionByTypeIdThicknessAndOrientation)
{
    MStlRevisionSystem::MIDCard card(true);
    MMTransformMatrix const at = Translation(10000, 0, 5000);
    DatabaseCachedSliceStacks db(true);
    CachedSliceStack* cached = db.AddCachedSliceStack(Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, at));

    // The type is left unset here while identity and z info match, and the stack is still found: a
    // missing type does not restrict the search. A type that is set but different, as in the next
    // key, does.
    CachedSliceStackKeyInfo noType;
    noType.m_id = cached->GetKeyInfo().m_id;
    noType.m_zInfo = cached->GetKeyInfo().m_zInfo;
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(noType)), cached);
    CachedSliceStackKeyInfo const stl = Key(card, SliceDataCaching::CacheTypeSlicingStlBase, at);
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(stl)), nullptr);

    // Two things must not matter here: the letter case of the global id and the translation, which
    // is (1, 2, 3) against the stored (10000, 0, 5000). The search also runs over the registered
    // databases instead of asking db directly.
    CachedSliceStackKeyInfo lower = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, Translation(1, 2, 3));
    for (char& c : lower.m_id.global)
        c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(SliceDataCaching::FindSuitedCachedStack(CachedSliceStackSelectorDefault(lower)), cached);
    // Both parts of the identity must match.
    CachedSliceStackKeyInfo otherRevision = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, at);
    otherRevision.m_id.revision += "x";
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(otherRevision)), nullptr);
    CachedSliceStackKeyInfo otherGlobal = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, at);
    otherGlobal.m_id.global += "x";
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(otherGlobal)), nullptr);

    // 600 against the stored 500: layers cut with another thickness cannot stand in for the
    // requested ones.
    CachedSliceStackKeyInfo thick = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, at, 600);
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(thick)), nullptr);
    CachedSliceStackKeyInfo placed = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, at);
    placed.m_zInfo.Type = 0; // cut at other heights
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(placed)), nullptr);
    // A quarter turn about z with the same translation. Cached layers can be shifted to another
    // position, but a part with another orientation has other contours, so this key must miss.
    MMTransformMatrix rotated = at;
    rotated.SetElement(0, 0, 0.0, false);
    rotated.SetElement(0, 1, -1.0, false);
    rotated.SetElement(1, 0, 1.0, false);
    rotated.SetElement(1, 1, 0.0, false);
    CachedSliceStackKeyInfo turned = Key(card, SliceDataCaching::CacheTypeSlicingUniquePart, rotated);
    EXPECT_EQ(db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(turned)), nullptr);

    // A target is a database to store into, so it is found for the stl key although no stack of
    // that type exists. Once the flag is cleared, the same key finds no target.
    EXPECT_EQ(SliceDataCaching::FindSuitedTargetDatabase(stl), &db);
    db.SetIsTarget(false);
    std::vector<DatabaseCachedSliceStacks*> targets;
    SliceDataCaching::FindSuitedTargetDatabases(stl, targets);
    EXPECT_TRUE(targets.empty());
}

TEST(SliceCache, ServesSlicesAtThePartsPosition)
{
    MStlRevisionSystem::MIDCard card(true);
    MMTransformMatrix const at = Translation(10000, 0, 5000);
    CachedSliceStack cached(Key(card, SliceDataCaching::CacheTypeSlicingStlBase, at));
    M2DSlice out;
    // The entry has a key but no slice stack yet, so both accessors throw instead of reporting an
    // ordinary miss.
    EXPECT_THROW(cached.GetSlice(out, M2DSliceZArea(0), &at), std::runtime_error);
    // Caught by hand because the message is checked as well as the exception type; FAIL is reached
    // if nothing is thrown.
    try
    {
        cached.GetStack();
        FAIL();
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "No slice stack inside SliceDataCaching::CachedSliceStack");
    }
    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    for (int i = 0; i < 3; ++i)
        stacks.push_back(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack(e2DSliceStackCachingNoTempFiles)));
    // Three stacks under one key become three data entries. The null transformation still records
    // one used position, which the identity added below turns out to match.
    cached.SetSliceStack(stacks, M2DSliceZAreaTypeInfo(), nullptr);
    EXPECT_EQ(cached._GetData().size(), 3u);
    std::vector<MMTransformMatrix const*> used;
    cached.GetUsedPositions(used);
    EXPECT_EQ(used.size(), 1u);
    // Positions are compared with a tolerance: the identity and a shift of 1e-7 both count as the
    // position already held. GetUsedPositions refills the vector, otherwise its size would grow
    // with each call.
    cached.AddUsedPosition(MMTransformMatrix());
    cached.AddUsedPosition(Translation(1e-7, 0, 0));
    cached.GetUsedPositions(used);
    EXPECT_EQ(used.size(), 1u);
    cached.AddUsedPosition(Translation(1e-4, 0, 0)); // beyond the tolerance: a position of its own
    cached.GetUsedPositions(used);
    EXPECT_EQ(used.size(), 2u);

    M2DSlice layer;
    AddContour(*layer.GetBorderUpdate(), {{0, 0}, {100, 0}, {100, 100}});
    ASSERT_TRUE(cached.SetSlice(layer, M2DSliceZArea(15000), &at)); // stored at z 10000, x -10000
    // The stored layer fits because 15000 - 5000 is again height 10000. Its points move by the
    // request's x, so the first goes from 0 to -10000 in the cache and to -10000 + 30000 = 20000
    // on the way out.
    MMTransformMatrix const request = Translation(30000, 0, 5000);
    ASSERT_TRUE(cached.GetSlice(out, M2DSliceZArea(15000), &request));
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), (Points{{20000, 0}, {20100, 0}, {20100, 100}}));
    // Height 16000 maps to 11000 in the stack, where nothing was stored: the call returns false
    // and leaves the output slice empty.
    M2DSlice untouched;
    EXPECT_FALSE(cached.GetSlice(untouched, M2DSliceZArea(16000), &request));
    EXPECT_TRUE(untouched.IsEmpty());
    MMTransformMatrix extra;
    // The additional transformation leads from the key's position to the requested one, 30000 -
    // 10000 = 20000 in x.
    cached.GetAdditionalTransformation(&request, extra);
    EXPECT_EQ(extra.GetElement(0, 3, false), 20000.0);
}

TEST(SliceCache, APositionAddedToPositionsMarkedDeletedIsFoundAgain)
{
    MStlRevisionSystem::MIDCard card(true);
    CachedSliceStack cached(Key(card, SliceDataCaching::CacheTypeSlicingStlBase, Translation(0, 0, 0)));
    cached.AddUsedPosition(Translation(100, 0, 0));
    // This hides the positions without discarding them: the list reads as empty, yet the 100 shift
    // returns below.
    cached.GetProperties().RemoveProperty("UsedPositions", true);
    std::vector<MMTransformMatrix const*> used;
    cached.GetUsedPositions(used);
    EXPECT_TRUE(used.empty());

    // The deleted set comes back with what it held, and takes the new position beside it.
    cached.AddUsedPosition(Translation(200, 0, 0));
    cached.GetUsedPositions(used);
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0]->GetElement(0, 3, false), 100.0);
    EXPECT_EQ(used[1]->GetElement(0, 3, false), 200.0);
    // One property remains, so the deleted set was revived and no second one of the same name was
    // created beside it.
    EXPECT_EQ(cached.GetProperties().GetNumProperties(), 1u);
}

TEST(SliceCache, DatabaseSavesAndLoadsItsStacks)
{
    MStlRevisionSystem::MIDCard card(true);
    MMTransformMatrix const at = Translation(0, 0, 0);
    std::string const path = TempPath(".db");
    CachedSliceStackKeyInfo const key = Key(card, SliceDataCaching::CacheTypeSlicingStlBase, at);
    {
        // The inner scope destroys the writing database before the file is read, so what is found
        // later comes from the file.
        DatabaseCachedSliceStacks db(true);
        CachedSliceStack* cached = db.AddCachedSliceStack(key);
        cached->SetSliceStack({boost::shared_ptr<M2DSliceStack>(new M2DSliceStack(e2DSliceStackCachingNoTempFiles))},
                              M2DSliceZAreaTypeInfo(), nullptr);
        M2DSlice layer;
        AddContour(*layer.GetBorderUpdate(), {{1, 2}, {3, 4}, {5, 6}});
        cached->SetSlice(layer, M2DSliceZArea(700), nullptr);
        DatabaseDocument doc;
        doc.db = &db;
        TrevAM::SaxUtilities::WriteOptions plain;
        plain.plainXML = true;
        plain.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
        ASSERT_TRUE(TrevAM::SaxUtilities::WriteFile(path, doc, plain));
    }
    DatabaseCachedSliceStacks back(false);
    DatabaseDocument doc;
    doc.db = &back;
    ASSERT_TRUE(TrevAM::SaxUtilities::ReadFile(path, doc));
    ASSERT_EQ(back.GetSize(), 1u);
    // The same key that created the stack must select it after loading, so identity, type, z info
    // and orientation have to survive the file.
    CachedSliceStack* cached = back.GetSuitedCachedStack(CachedSliceStackSelectorDefault(key));
    ASSERT_NE(cached, nullptr);
    ASSERT_EQ(cached->_GetData().size(), 1u);
    EXPECT_FALSE(cached->_GetData()[0]->IsLoaded()); // file only until used
    M2DSlice out;
    ASSERT_TRUE(cached->GetSlice(out, M2DSliceZArea(700), nullptr));
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), (Points{{1, 2}, {3, 4}, {5, 6}}));
    std::vector<MMTransformMatrix const*> used;
    cached->GetUsedPositions(used);
    // The position recorded by SetSliceStack is saved along with the stack.
    EXPECT_EQ(used.size(), 1u);

    // An entry whose file cannot be read is never served partly: requests miss, and storing starts over.
    auto& data = *cached->_GetData()[0];
    data._DropFile();
    // Builds an entry by hand whose backing file exists but holds no slice data. ValidateTempFile
    // has to come first, because it provides the temporary file whose path is used next.
    CachedSliceStack broken(key);
    broken._GetData().push_back(boost::shared_ptr<CachedSliceStack::Data>(new CachedSliceStack::Data()));
    broken._GetData()[0]->ValidateTempFile(false);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the entry tries to read the file.
    std::ofstream(broken._GetData()[0]->GetFileContent()->GetTempFile()->GetPath()) << "not a slice file";
    // A failed load is reported as a miss, not as an exception, and the entry stays unloaded so
    // that no partial stack is taken for a good one.
    EXPECT_FALSE(broken.GetSlice(out, M2DSliceZArea(700), nullptr));
    EXPECT_FALSE(broken._GetData()[0]->IsLoaded());
    M2DSlice layer;
    AddContour(*layer.GetBorderUpdate(), {{9, 9}, {8, 8}});
    // Storing into the unreadable entry succeeds, and the layer can then be served at the same
    // height that missed before.
    EXPECT_TRUE(broken.SetSlice(layer, M2DSliceZArea(700), nullptr));
    ASSERT_TRUE(broken.GetSlice(out, M2DSliceZArea(700), nullptr));
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), (Points{{9, 9}, {8, 8}}));
}

// A layer stored into an entry that was loaded from its file is saved with the database: the entry's
// old file does not stand in for the changed stack.
TEST(SliceCache, ALayerStoredAfterLoadingIsSavedToo)
{
    MStlRevisionSystem::MIDCard card(true);
    MMTransformMatrix const at = Translation(0, 0, 0);
    CachedSliceStackKeyInfo const key = Key(card, SliceDataCaching::CacheTypeSlicingStlBase, at);
    TrevAM::SaxUtilities::WriteOptions plain;
    plain.plainXML = true;
    plain.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    // The second save goes to its own file, so the final check cannot be satisfied by what the
    // first save wrote.
    std::string const first = TempPath(".db"), second = TempPath(".db");
    {
        DatabaseCachedSliceStacks db(true);
        CachedSliceStack* cached = db.AddCachedSliceStack(key);
        cached->SetSliceStack(
            {boost::shared_ptr<M2DSliceStack>(new M2DSliceStack(e2DSliceStackCachingNoTempFiles))},
            M2DSliceZAreaTypeInfo(), nullptr);
        M2DSlice layer;
        AddContour(*layer.GetBorderUpdate(), {{1, 2}, {3, 4}, {5, 6}});
        cached->SetSlice(layer, M2DSliceZArea(700), nullptr);
        DatabaseDocument doc;
        doc.db = &db;
        ASSERT_TRUE(TrevAM::SaxUtilities::WriteFile(first, doc, plain));
    }
    {
        DatabaseCachedSliceStacks db(false);
        DatabaseDocument doc;
        doc.db = &db;
        ASSERT_TRUE(TrevAM::SaxUtilities::ReadFile(first, doc));
        CachedSliceStack* cached = db.GetSuitedCachedStack(CachedSliceStackSelectorDefault(key));
        ASSERT_NE(cached, nullptr);
        M2DSlice out;
        // This request matters for its side effect: it loads the stack, which puts the entry in
        // the state with both a file and a stack in memory.
        ASSERT_TRUE(cached->GetSlice(out, M2DSliceZArea(700), nullptr)); // loaded, the file kept
        M2DSlice layer;
        AddContour(*layer.GetBorderUpdate(), {{7, 8}, {9, 10}, {11, 12}});
        // From here the stack holds heights 700 and 900 while the entry's file still has just 700.
        // Saving that file unchanged would lose the new layer.
        ASSERT_TRUE(cached->SetSlice(layer, M2DSliceZArea(900), nullptr));
        ASSERT_TRUE(TrevAM::SaxUtilities::WriteFile(second, doc, plain));
    }
    DatabaseCachedSliceStacks back(false);
    DatabaseDocument doc;
    doc.db = &back;
    ASSERT_TRUE(TrevAM::SaxUtilities::ReadFile(second, doc));
    CachedSliceStack* cached = back.GetSuitedCachedStack(CachedSliceStackSelectorDefault(key));
    ASSERT_NE(cached, nullptr);
    M2DSlice out;
    ASSERT_TRUE(cached->GetSlice(out, M2DSliceZArea(900), nullptr));
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), (Points{{7, 8}, {9, 10}, {11, 12}}));
    // The older layer is checked too, since the second save must write the whole stack and not
    // just the addition.
    ASSERT_TRUE(cached->GetSlice(out, M2DSliceZArea(700), nullptr));
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), (Points{{1, 2}, {3, 4}, {5, 6}}));
    std::remove(first.c_str());
    std::remove(second.c_str());
}
