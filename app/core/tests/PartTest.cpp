/*
 * Exercises a single part: its defaults, the notifications its setters fire, the box and sizes
 * derived from mesh and transform, the locking of its mesh, its thumbnail and its copies.
 * Notification checks attach a recorder right after the part is made, then count or inspect what
 * it gathered. Meshes are built in internal units while boxes and translations are in millimetres,
 * so a box built from 0 to 20 mm reads back as 20. The threaded tests order their threads with
 * promises, an atomic flag or a future, and wait for the other thread before the part is
 * destroyed.
 */
#include "app/core/Part.h"

#include "math/mathcore/MMTransformStack.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

constexpr long Mm = 10000; // internal units per millimetre

// Only the extent along x varies; y and z run from 0 to 5 mm. BoxMm(0, 20) therefore spans 0 to
// 200000 internal units in x.
std::unique_ptr<MStlBase> BoxMm(long x0, long x1)
{
    auto mesh = std::make_unique<MStlBase>();
    TrevTest::AddBox(*mesh, x0 * Mm, 0, 0, x1 * Mm, 5 * Mm, 5 * Mm);
    return mesh;
}

/// The flags of every notification a part fires, in order.
struct FlagRecorder
{
    // The handler keeps this recorder's address, so a recorder must stay where it was built for as
    // long as the part may still notify.
    explicit FlagRecorder(Part& part)
    {
        part.AddDataChangedHandler([this](Part::DataChanged const& changed) { seen.push_back(changed); });
    }
    std::vector<Part::DataChanged> seen;
};

// Each flag adds 1 when set, so a result of 1 means that exactly one of the listed flags was
// fired. A flag added to Part::DataChanged has to be added here too, or a setter firing it by
// mistake goes unnoticed.
int SetFlags(Part::DataChanged const& c)
{
    return c.removing + c.geometry_changed + c.transform_changed + c.visibility_changed + c.selection_changed +
           c.color_changed + c.visualization_mode_changed + c.name_changed + c.info_changed + c.thumbnail_changed +
           c.thumbnail_invalidated;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.FillInTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

TEST(PartTest, NewPartHasTheDefaults)
{
    Part part;
    EXPECT_TRUE(part.GetIsVisible());
    EXPECT_FALSE(part.GetIsPrintPreview());
    EXPECT_TRUE(part.GetIsSelected());
    EXPECT_EQ(part.GetColor(), TrevSDK::Common::Color(0.6f, 0.6f, 0.6f, 0.75f));
    // The box holds the three minima at 0 to 2 and the three maxima at 3 to 5. Without a mesh each
    // minimum lies above its maximum, which marks the box as empty.
    std::vector<double> const box = part.GetBoundingBox();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GT(box[i], box[i + 3]) << "empty box";
    }
    // Without a mesh the blocking form still returns a holder, with a null mesh inside, while the
    // trying form returns null itself.
    EXPECT_EQ(part.GetLockedStlBase().Get(), nullptr);
    EXPECT_EQ(part.TryGetLockedStlBase(), nullptr);
    EXPECT_FALSE(part.GetPartInfo().quality.has_value());
    EXPECT_EQ(part.GetPrintInfo().nozzleIndex, 0);
    EXPECT_EQ(part.GetNumberOfTriangles(), 0u);
}

struct SetterRow
{
    // This becomes the suffix of the test's name, so it has to be unique among the rows and made
    // of letters, digits or underscores.
    char const* what;
    // A plain function pointer, so the rows can only use lambdas that capture nothing. The value
    // set must differ from the default, or the first call fires nothing and the row fails.
    void (*change)(Part&);           // changes the value from its default
    bool Part::DataChanged::*flag; // the one flag it fires
};

class PartSetterTest : public ::testing::TestWithParam<SetterRow>
{
};

TEST_P(PartSetterTest, FiresItsFlagOnceAndNothingForTheSameValue)
{
    Part part;
    FlagRecorder recorder(part);
    // The same change is made twice: the first call must fire one notification carrying only the
    // row's flag, the second must leave the count at 1.
    GetParam().change(part);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_TRUE(recorder.seen[0].*GetParam().flag);
    EXPECT_EQ(SetFlags(recorder.seen[0]), 1);
    GetParam().change(part);
    EXPECT_EQ(recorder.seen.size(), 1u) << "the same value again fires nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Setters, PartSetterTest,
    ::testing::Values(
        SetterRow{"visible", [](Part& p) { p.SetIsVisible(false); }, &Part::DataChanged::visibility_changed},
        SetterRow{"preview", [](Part& p) { p.SetIsPrintPreview(true); }, &Part::DataChanged::visibility_changed},
        SetterRow{"selected", [](Part& p) { p.SetIsSelected(false); }, &Part::DataChanged::selection_changed},
        SetterRow{"color", [](Part& p) { p.SetColor({1, 0, 0, 1}); }, &Part::DataChanged::color_changed},
        SetterRow{"name", [](Part& p) { p.SetName("gear"); }, &Part::DataChanged::name_changed},
        SetterRow{"mode", [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true); },
                  &Part::DataChanged::visualization_mode_changed},
        SetterRow{"transform", [](Part& p) { p.SetTransformToWorld(Translation(1, 2, 3)); },
                  &Part::DataChanged::transform_changed},
        SetterRow{"quality", [](Part& p) { p.UpdatePartQuality({1, 2, 3}); }, &Part::DataChanged::info_changed},
        SetterRow{"print", [](Part& p) { p.UpdatePrintInfo({1}); }, &Part::DataChanged::info_changed}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(PartTest, ANewQualityReplacesTheOldOneWhenAnyCountDiffers)
{
    Part part;
    FlagRecorder recorder(part);
    part.UpdatePartQuality({1, 2, 3});
    // Each entry differs from the one before it in a single count: the first goes from 1 to 0,
    // then the second from 2 to 0, then the third from 3 to 1. A comparison that overlooked one of
    // the counts would miss a step. With the initial quality that makes four notifications.
    for (PartInfo::Quality const quality : {PartInfo::Quality{0, 2, 3}, PartInfo::Quality{0, 0, 3},
                                            PartInfo::Quality{0, 0, 1}})
    {
        part.UpdatePartQuality(quality);
        EXPECT_EQ(part.GetPartInfo().quality, quality);
    }
    part.UpdatePartQuality({0, 0, 1});
    EXPECT_EQ(recorder.seen.size(), 4u) << "one for each change, none for the same counts again";
}

TEST(PartTest, BoxFollowsMeshAndTransform)
{
    Part part;
    FlagRecorder recorder(part);
    // Without a mesh the box becomes a cube from -1 to 1 instead of staying empty. This call fires
    // the first of the three notifications counted in this test; the move and the last attach fire
    // the others.
    part.NotifyGeometryChanged();
    EXPECT_EQ(part.GetBoundingBox(), (std::vector<double>{-1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(part.GetPartInfo().x, (PartInfo::Dimension{0.0f, 0.0f})) << "no mesh: the sizes stay";

    auto mesh = BoxMm(0, 20);
    part.AttachStl(mesh, false);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(part.GetNumberOfTriangles(), 12u);
    EXPECT_EQ(part.GetNumberOfVertices(), 8u);
    EXPECT_EQ(recorder.seen.size(), 1u) << "no notification when not asked";

    // The move shifts the 0 to 20 mm box to 10 to 30 in x and leaves z ending at 5. The sizes in
    // the part info follow the moved box, not the bare mesh.
    part.SetTransformToWorld(Translation(10, 0, 0));
    std::vector<double> const box = part.GetBoundingBox();
    EXPECT_DOUBLE_EQ(box[0], 10.0);
    EXPECT_DOUBLE_EQ(box[3], 30.0);
    EXPECT_DOUBLE_EQ(box[5], 5.0);
    EXPECT_EQ(part.GetPartInfo().x, (PartInfo::Dimension{10.0f, 30.0f}));

    // The transform survives a change of mesh: 40 mm long and moved by 10, the new box ends at 50.
    auto bigger = BoxMm(0, 40);
    part.AttachStl(bigger, true);
    EXPECT_DOUBLE_EQ(part.GetBoundingBox()[3], 50.0);
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_TRUE(recorder.seen.back().geometry_changed);
}

/// As during an import: the operation's thread attaches meshes of 40 and 20 mm by turns, ending with 20 mm
/// (telling nobody; the part's handlers are told on the UI thread), while this thread calls `read` until the
/// importer has ended and at least 200 times; stops at the first fatal failure of `read`.
template <class Read> void ReadWhileAnImportThreadAttachesMeshes(Part& part, Read read)
{
    auto first = BoxMm(0, 20);
    // A mesh is attached before the thread starts, so no read can meet the empty box of a new
    // part.
    part.AttachStl(first, false);
    std::atomic<bool> done{false};
    std::thread importer([&] {
        for (int i = 0; i < 200; ++i)
        {
            // Even rounds attach 40 mm and odd ones 20 mm; the last round is 199, hence the 20 mm
            // that the callers expect at the end.
            auto mesh = BoxMm(0, i % 2 == 0 ? 40 : 20);
            part.AttachStl(mesh, false);
        }
        done = true;
    });
    // A fatal assertion inside `read` only returns from that call, so the loop has to ask for the
    // failure itself. Leaving the loop rather than the function makes sure that the importer is
    // still joined.
    for (int reads = 0; (!done || reads < 200) && !::testing::Test::HasFatalFailure(); ++reads)
        read();
    importer.join();
}

TEST(PartTest, TheBoxReadWhileAnotherThreadAttachesMeshesIsAlwaysAWholeOne)
{
    // The scene reads the box: every box read is one the part can have, from 0 to 20 or to 40 mm.
    Part part;
    ReadWhileAnImportThreadAttachesMeshes(part, [&] {
        std::vector<double> const box = part.GetBoundingBox();
        ASSERT_EQ(box[0], 0.0);
        ASSERT_TRUE(box[3] == 20.0 || box[3] == 40.0) << box[3];
        ASSERT_EQ(box[5], 5.0);
    });
    EXPECT_EQ(part.GetBoundingBox()[3], 20.0) << "the last mesh attached is 20 mm long";
}

TEST(PartTest, TheDimensionsReadWhileAnotherThreadAttachesMeshesAreAlwaysWholeOnes)
{
    // The part list reads the dimensions, made with the box on the importer's thread: every extent read is
    // one the part can have.
    Part part;
    ReadWhileAnImportThreadAttachesMeshes(part, [&] {
        // One copy is taken and all checks use it, since a second call could already see the next
        // mesh.
        PartInfo const info = part.GetPartInfo();
        ASSERT_EQ(info.x.min, 0.0f);
        ASSERT_TRUE(info.x.max == 20.0f || info.x.max == 40.0f) << info.x.max;
        ASSERT_EQ(info.z, (PartInfo::Dimension{0.0f, 5.0f}));
    });
    EXPECT_EQ(part.GetPartInfo().x, (PartInfo::Dimension{0.0f, 20.0f})) << "the last mesh attached is 20 mm long";
}

// As when a placement moves parts on the UI thread while a repair on the operations' thread replaces a mesh:
// the move neither waits for the busy mesh nor walks it, and the box follows the move once the mesh is free.
TEST(PartTest, AMoveWhileAnotherThreadHoldsTheMeshNeitherWaitsNorWalksItAndTheBoxFollowsLater)
{
    Part part;
    auto first = BoxMm(0, 20);
    part.AttachStl(first, false);
    std::promise<void> held;
    std::promise<void> release;
    std::thread repair([&] {
        auto mesh = BoxMm(0, 40);
        {
            auto locked = part.GetLockedStlBase();
            // Signalled only after the lock is taken, so the move on the main thread is certain to
            // find the mesh busy.
            held.set_value();
            release.get_future().wait();
        }
        part.AttachStl(mesh, false);
    });
    held.get_future().wait();
    // The mesh is released only after this call returns, so a move that waited for the lock would
    // hang the test here.
    part.SetTransformToWorld(Translation(10, 0, 0));
    EXPECT_DOUBLE_EQ(part.GetBoundingBox()[3], 20.0) << "the last whole box until the mesh is free";
    release.set_value();
    repair.join();
    // Both changes show in the box now: the new 40 mm mesh moved by 10 runs from 10 to 50.
    std::vector<double> const box = part.GetBoundingBox();
    EXPECT_DOUBLE_EQ(box[0], 10.0);
    EXPECT_DOUBLE_EQ(box[3], 50.0) << "the new mesh, moved";

    // A move while the mesh is held by a reader: the next holder makes the box.
    std::promise<void> readerHolds;
    std::promise<void> readerDone;
    std::thread reader([&] {
        auto locked = part.GetLockedStlBase();
        readerHolds.set_value();
        readerDone.get_future().wait();
    });
    readerHolds.get_future().wait();
    part.SetTransformToWorld(Translation(0, 0, 0));
    readerDone.set_value();
    reader.join();
    // Releasing the mesh does not refresh the box by itself, so it still shows the earlier
    // position.
    EXPECT_DOUBLE_EQ(part.GetBoundingBox()[0], 10.0);
    // Called only for its effect: taking the lock brings the box up to date with the pending move,
    // and the unused holder frees the mesh again at once.
    part.GetLockedStlBase();
    EXPECT_DOUBLE_EQ(part.GetBoundingBox()[0], 0.0);
}

TEST(PartTest, MeshLockIsExclusive)
{
    Part part;
    auto mesh = BoxMm(0, 1);
    part.AttachStl(mesh, false);
    {
        LockedResource<MStlBase> held = part.GetLockedStlBase();
        ASSERT_NE(held.Get(), nullptr);
        EXPECT_EQ(part.TryGetLockedStlBase(), nullptr) << "busy elsewhere";
    }
    EXPECT_NE(part.TryGetLockedStlBase(), nullptr) << "released with its holder";
}

TEST(PartTest, AnAttemptOnTheMeshTellsAMissingMeshFromABusyOne)
{
    Part part;
    {
        // Two levels tell the cases apart: an empty optional means that the mesh is busy, while a
        // holder with a null mesh means that there is none.
        std::optional<LockedResource<MStlBase>> attempt = part.TryLockStlBase();
        ASSERT_TRUE(attempt.has_value()) << "a part without a mesh is not busy";
        EXPECT_TRUE(attempt->OwnsLock());
        EXPECT_EQ(attempt->Get(), nullptr);
    }
    auto mesh = BoxMm(0, 1);
    part.AttachStl(mesh, false);
    LockedResource<MStlBase> held = part.GetLockedStlBase();
    // Asked from another thread: a mutex may not be tried by the thread that holds it.
    auto busy = std::async(std::launch::async, [&part] { return part.TryLockStlBase().has_value(); });
    // Only the yes or no leaves the other thread; any lock it got would be dropped there. Waiting
    // for the result also keeps `held` in place during the attempt.
    EXPECT_FALSE(busy.get()) << "a held mesh is busy";
}

TEST(PartTest, ThumbnailWithoutPixelsDropsTheOldOnes)
{
    Part part;
    FlagRecorder recorder(part);
    // 2 by 3 pixels of 4 bytes make 24 bytes, so reading index 23 below checks that the copy
    // reaches the last one.
    std::vector<unsigned char> pixels(2 * 3 * 4, 7);
    part.SetThumbnail({2, 3, pixels.data()});
    ASSERT_NE(part.GetThumbnailPixels(), nullptr);
    EXPECT_EQ(part.GetThumbnailPixels()[23], 7);
    part.SetThumbnail({2, 3, pixels.data()});
    EXPECT_EQ(recorder.seen.size(), 2u) << "a new copy was stored, so the pointer differs";

    // Null pixels still count as a change and the new size is kept, here a width of 40 with
    // nothing stored.
    part.SetThumbnail({40, 50, nullptr});
    EXPECT_EQ(part.GetThumbnailPixels(), nullptr);
    EXPECT_EQ(part.GetThumbnailWidth(), 40.0);
    part.InvalidateThumbnail();
    part.InvalidateThumbnail();
    // Three calls to SetThumbnail and two invalidations make five: neither is suppressed when
    // repeated, unlike the setters that compare values. Index 2 is the call without pixels, index
    // 4 the second invalidation.
    ASSERT_EQ(recorder.seen.size(), 5u);
    EXPECT_TRUE(recorder.seen[2].thumbnail_changed);
    EXPECT_TRUE(recorder.seen[4].thumbnail_invalidated);
}

TEST(PartTest, CopyTakesMeshNameTransformAndAnalysis)
{
    Part source;
    auto mesh = BoxMm(0, 20);
    source.AttachStl(mesh, false);
    source.SetName("bracket");
    source.SetColor({1, 0, 0, 1});
    source.UpdatePrintInfo({1});
    source.UpdatePartQuality({0, 0, 1});
    source.SetTransformToWorld(Translation(10, 0, 0));

    std::unique_ptr<Part> copy = source.CreateCopy(42);
    EXPECT_EQ(copy->GetID(), 42u);
    EXPECT_EQ(copy->GetName(), "bracket");
    EXPECT_EQ(copy->GetNumberOfTriangles(), 12u);
    // Both meshes are locked at once within this expression, so the copy needs a lock of its own
    // as well as a mesh of its own.
    EXPECT_NE(copy->GetLockedStlBase().Get(), source.GetLockedStlBase().Get()) << "a clone";
    EXPECT_TRUE(copy->GetTransformToWorld() == source.GetTransformToWorld());
    EXPECT_EQ(copy->GetBoundingBox(), source.GetBoundingBox());
    EXPECT_EQ(copy->GetPartInfo(), source.GetPartInfo());
    // Colour and print settings are not carried over: the copy has the colour of a new part, not
    // the red set above, and nozzle 0 instead of 1.
    EXPECT_EQ(copy->GetColor(), Part().GetColor());
    EXPECT_EQ(copy->GetPrintInfo().nozzleIndex, 0);
}

TEST(PartTest, CopyOfPartWithoutMeshIsRefused)
{
    Part source;
    EXPECT_THROW(source.CreateCopy(1), std::logic_error);
}

TEST(PartInfoTest, CopyKeepsQualityButNotPrintInfo)
{
    PartInfo source;
    source.x = {1, 2};
    source.quality = PartInfo::Quality{1, 0, 1};
    source.printInfo.nozzleIndex = 1;
    // Copy construction carries the sizes and the quality but resets the nozzle from 1 to 0.
    PartInfo const copied(source);
    EXPECT_EQ(copied.x, source.x);
    EXPECT_EQ(copied.quality, source.quality);
    EXPECT_EQ(copied.printInfo.nozzleIndex, 0);

    PartInfo target;
    target.quality = PartInfo::Quality{5, 5, 5};
    target.printInfo.nozzleIndex = 1;
    // Assignment differs from construction: the target keeps its own nozzle, and its quality too
    // when the source has none.
    target = PartInfo();
    EXPECT_EQ(target.quality, (PartInfo::Quality{5, 5, 5})) << "no quality in the source keeps the target's";
    EXPECT_EQ(target.printInfo.nozzleIndex, 1);

    // The third count must be above zero, as {0, 0, 0} is refused, and a nonzero second count
    // rules the part out even when the third is 1.
    EXPECT_TRUE((PartInfo::Quality{0, 0, 1}.IsBuildable()));
    EXPECT_FALSE((PartInfo::Quality{0, 0, 0}.IsBuildable()));
    EXPECT_FALSE((PartInfo::Quality{0, 1, 1}.IsBuildable()));
}

} // namespace
