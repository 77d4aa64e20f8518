// The preview's view model and the operation that reads a finished preview: sliders, entering and
// leaving the preview, and the preview file read from disk.
// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "PreviewQueue.h"
#include "PreviewRenderDoubles.h"
#include "PrintPreviewTestSupport.h"
#include "SceneTestDoubles.h"
#include "SceneViewFixture.h"

#include "app/core/ApplicationContext.h"
#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/OperationParsePrintPreview.h"
#include "app/scene/PrintPreviewSceneItem.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/RenderContext.h"
#include "app/scene/Scene3D.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO.h"
#include "testsupport/Scratch.h"

#include <QQmlEngine>

#include <fstream>
#include <map>
#include <thread>

namespace
{

using namespace PreviewTest;

class CommandTable final : public ICommandManager
{
public:
    // Runs the handler on the calling thread with empty arguments. A name nobody registered makes
    // at() throw std::out_of_range, so a test that invokes a command also proves that it was
    // registered.
    void InvokeCommand(std::string const& name) override
    {
        ApplicationContext context;
        handlers.at(name)(context, {});
    }
    // A second registration under the same name replaces the first. Entries are not removed here,
    // so a handler stays callable after the object that registered it is gone.
    void RegisterCommand(std::string const& name, CommandHandler handler) override
    {
        handlers[name] = handler;
    }
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
    std::map<std::string, CommandHandler> handlers;
};

// Keeps the calls in the order they came, so that comparing a whole vector also catches a missing
// or doubled call. The view models are stored by address and compared, not used.
class RecordingBuildParameters final : public IPrintPreviewBuildParameters
{
public:
    void CreatePrintPreviewFile(PrintPreviewViewModel& preview) override { started.push_back(&preview); }
    void SetIsPrintPreview(bool shown) override { shownStates.push_back(shown); }
    std::vector<PrintPreviewViewModel*> started;
    std::vector<bool> shownStates;
};

struct PreviewFixture : ::testing::Test
{
    // The order matters: Qt needs an application object before the QML engine, the property set
    // needs the engine's root context, and the preview context takes references to the scene and
    // the properties. The part goes into the database so that tests can see entering and leaving
    // the preview change its print preview state.
    PreviewFixture()
    {
        SceneViewTest::AnyApp();
        engine = std::make_unique<QQmlEngine>();
        properties = CreatePropertySet(*engine->rootContext());
        scene = CreateScene3D(logger);
        context = std::make_unique<PrintPreviewContext>(parts, *properties, logger, buildParameters, *scene,
                                                        commands, queue);
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(
            TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(5, 5, 5), 10, 10, 10, edge));
        part = std::make_shared<Part>("box");
        part->AttachStl(mesh, false);
        parts.AddPart(part);
    }

    PrintPreviewModel& Model() { return context->GetModel(); }
    PrintPreviewViewModel& ViewModel() { return context->GetViewModel(); }

    /// Layers of 1, 2, ... pieces.
    void Fill(int layers) { Fill(layers, Model()); }
    // Appends to the layers already there but sets the box for the new ones alone, so the model
    // should be empty first. With 6 layers the last has 6 pieces end to end from x = 0 to x = 6,
    // at z = 12000 units or 1.2 mm.
    void Fill(int layers, PrintPreviewModel& model)
    {
        for (int i = 0; i < layers; ++i)
        {
            SliceModel layer;
            layer.z = 2000 * (i + 1);
            SliceModel::VectorBlock block;
            // Runs to p == i inclusive: layer index 0 gets one piece and index 5 gets six, so the
            // piece count equals the one-based layer number the slider shows.
            for (int p = 0; p <= i; ++p)
                block.vectors.emplace_back(MMPoint2d<float>(float(p), 0), MMPoint2d<float>(float(p + 1), 0));
            layer.blocks.push_back(std::move(block));
            // The total is taken after the block is in the layer, as it depends on the blocks
            // present at that moment.
            layer.UpdateTotal();
            model.layers.push_back(std::move(layer));
        }
        // Minimum corner first, then maximum, in millimetres. The pieces lie on y = 0, so the box
        // has no depth in y, and it starts at the first layer's height of 0.2 and not at the bed.
        model.box = BoundingBox{0, 0, 0.2, float(layers), 0, 0.2 * layers};
    }

    // Looks a property up by name at the top level of the set; callers cast it to the type they
    // expect. The sliders are not found here but one level down, in the map "m_slice_vectors".
    IProperty* Root(char const* name)
    {
        return dynamic_cast<IPropertiesQuery&>(*properties)._GetProperty(name);
    }
    IPropertyBool& Active() { return *dynamic_cast<IPropertyBool*>(Root("m_preview_active")); }
    IPropertyInteger& Slider(char const* name)
    {
        return *dynamic_cast<IPropertyInteger*>(
            dynamic_cast<IPropertyMap*>(Root("m_slice_vectors"))->Get(name));
    }
    // All four values at once, in the order vector total, vector current, slice total, slice
    // current. {3, 1, 6, 3} reads: layer 3 of 6 is the top one, and 1 of its 3 pieces is shown.
    std::vector<int> Sliders()
    {
        return {Slider("m_vector_total").GetValue(), Slider("m_vector_current").GetValue(),
                Slider("m_slice_total").GetValue(), Slider("m_slice_current").GetValue()};
    }
    // Matches a whole log line, level prefix included, so a message with more text before or after
    // it does not count.
    bool TraceLogged(std::string const& text)
    {
        return std::find(logger.lines.begin(), logger.lines.end(), "trace: " + text) != logger.lines.end();
    }

    SceneTest::TestLogger logger;
    ThreadQueue queue;
    PartDatabase parts;
    std::shared_ptr<Part> part;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<IPropertySet> properties;
    std::unique_ptr<IScene3D> scene;
    CommandTable commands;
    RecordingBuildParameters buildParameters;
    // Declared last and so destroyed first: the context holds references to the members above,
    // which have to outlive it. Tests may reset it early to see what remains reachable afterwards.
    std::unique_ptr<PrintPreviewContext> context;
};

TEST_F(PreviewFixture, TheSceneItemAndTheFirstLayerReachTheUIThreadOnly)
{
    Fill(6);
    // Six layers in the model do not move the sliders by themselves; CreateSceneItem does that.
    EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0, 0}));
    std::thread worker([this] { ViewModel().CreateSceneItem(*scene); });
    worker.join();
    // Nothing of the UI thread was touched from the worker.
    EXPECT_EQ(ViewModel().GetSceneItemId(), 0u);
    EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0, 0}));
    // The item and the slider values travel in one job, so the UI thread cannot see one without
    // the other.
    EXPECT_EQ(queue.Waiting(), 1u);
    queue.Drain();
    EXPECT_NE(ViewModel().GetSceneItemId(), 0u);
    EXPECT_EQ(Sliders(), (std::vector<int>{1, 1, 6, 1}));
    EXPECT_FALSE(Active().GetValue()) << "shown only once the operation completes";
    // Picking anywhere in the preview turns the camera about the preview's centre.
    auto const hit = scene->Pick(DefaultPickParams({0, 0, -1}, {100, 100, 100}));
    ASSERT_TRUE(hit->IsSuccess());
    // The pick is far outside the pieces, yet it hits and gives the middle of the box: (0 + 6) / 2
    // = 3 in x and (0.2 + 1.2) / 2 = 0.7 in z.
    EXPECT_DOUBLE_EQ(hit->GetPoint().x, 3.0);
    EXPECT_DOUBLE_EQ(hit->GetPoint().z, 0.7);
}

TEST_F(PreviewFixture, SlidersDriveTheModelBothWays)
{
    Fill(6);
    ViewModel().CreateSceneItem(*scene); // on the UI thread: at once
    struct Step
    {
        char const* name;
        char const* slider;
        int value;
        std::vector<int> sliders; // vector total, vector current, slice total, slice current
        // Zero-based, while the slice slider counts from one: slider value 3 is index 2.
        std::uint64_t sliceIndex;
    };
    // The rows run in order on one model, so each expects what the rows before it left behind. A
    // refused value leaves the model alone and the slider springs back: 9 pieces in a layer of 3
    // returns to 1. Choosing a layer shows all its pieces again, which is why layer 6 gives 6 of
    // 6. Zero is a valid number of pieces but not a valid layer.
    Step const steps[] = {
        {"layer 3", "m_slice_current", 3, {3, 3, 6, 3}, 2},
        {"one piece", "m_vector_current", 1, {3, 1, 6, 3}, 2},
        {"too many pieces go back", "m_vector_current", 9, {3, 1, 6, 3}, 2},
        {"last layer shows it whole", "m_slice_current", 6, {6, 6, 6, 6}, 5},
        {"layer 0 is no layer", "m_slice_current", 0, {6, 6, 6, 6}, 5},
        {"past the last layer", "m_slice_current", 7, {6, 6, 6, 6}, 5},
        {"no piece", "m_vector_current", 0, {6, 0, 6, 6}, 5},
        {"negative pieces", "m_vector_current", -1, {6, 0, 6, 6}, 5},
    };
    for (Step const& s : steps)
    {
        Slider(s.slider).SetValue(s.value);
        EXPECT_EQ(Sliders(), s.sliders) << s.name;
        EXPECT_EQ(Model().GetInfo().sliceIndexCurrent, s.sliceIndex) << s.name;
    }
    // The last accepted value was 0 pieces. Unlike the slice index, this one is not shifted by one
    // against its slider.
    EXPECT_EQ(Model().GetInfo().vectorIndexCurrent, 0u);
    // The sixth layer lies at 2000 * 6 = 12000 internal units, published in millimetres as 1.2.
    EXPECT_NEAR(
        dynamic_cast<IPropertyReal*>(dynamic_cast<IPropertyMap*>(Root("m_slice_vectors"))->Get("m_slice_z"))
            ->GetValue(),
        1.2, 1e-9);
}

TEST_F(PreviewFixture, EnteringAndLeavingThePreview)
{
    Fill(2);
    ViewModel().CreateSceneItem(*scene);
    // Kept to show further down that the next preview's item does not get this id again.
    unsigned long const first = ViewModel().GetSceneItemId();
    ViewModel().EnterPrintPreviewMode();
    EXPECT_TRUE(Active().GetValue());
    EXPECT_TRUE(part->GetIsPrintPreview());
    EXPECT_TRUE(TraceLogged("activated print preview"));
    EXPECT_EQ(buildParameters.shownStates, (std::vector<bool>{true}));

    // Switching the property off is enough to leave the preview: the handler behind it removes the
    // item, empties the model, resets the part and tells the build parameters.
    Active().SetValue(false);
    EXPECT_TRUE(TraceLogged("cancelled print preview"));
    EXPECT_FALSE(part->GetIsPrintPreview());
    EXPECT_EQ(ViewModel().GetSceneItemId(), 0u);
    auto const miss = scene->Pick(DefaultPickParams({0, 0, -1}, {1, 0, 100}));
    // A pick that meets nothing may return no result at all or one without success; both count as
    // a miss.
    EXPECT_TRUE(miss == nullptr || !miss->IsSuccess()) << "item removed";
    EXPECT_TRUE(Model().layers.empty());
    EXPECT_TRUE(Model().GetBoundingBox().IsEmpty());
    EXPECT_EQ(buildParameters.shownStates, (std::vector<bool>{true, false}));

    // A second preview gets an item of its own.
    Fill(3);
    ViewModel().CreateSceneItem(*scene);
    EXPECT_NE(ViewModel().GetSceneItemId(), 0u);
    EXPECT_NE(ViewModel().GetSceneItemId(), first);
    // Three layers and not five, and back at the first one: nothing of the earlier preview's
    // layers or cut carries over.
    EXPECT_EQ(Sliders(), (std::vector<int>{1, 1, 3, 1}));
}

// Turning the view while a preview is shown turns it about the middle of the preview's box.
TEST_F(PreviewFixture, TheViewTurnsAboutTheMiddleOfThePreview)
{
    Fill(4);
    ViewModel().CreateSceneItem(*scene);
    BoundingBox const& box = Model().GetBoundingBox();
    // Where the box's middle lies in view coordinates under the current camera. For 4 layers it is
    // the point (2, 0, 0.5). A rotation about that point changes the view but leaves this result
    // the same, whereas any other pivot would shift it.
    auto const middleInView = [&] {
        MMPoint3d<double> middle((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2,
                                 (box.minZ + box.maxZ) / 2);
        scene->GetCameraInfo().view.Transform(middle, false);
        return middle;
    };
    MMPoint3d<double> const before = middleInView();
    ICameraInteraction& interaction = scene->GetCameraInteraction();
    // One drag: the call with true opens it, the call with false carries it on to a new position,
    // and EndInteraction closes it.
    interaction.Rotate(true, 10, 10);
    interaction.Rotate(false, 70, 50);
    interaction.EndInteraction();
    MMPoint3d<double> const after = middleInView();
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_NEAR(after.z, before.z, 1e-6);
}

// The legend lists the colours the shown preview draws in: each once, whatever kinds share it, none while
// no preview is shown.
TEST_F(PreviewFixture, ThePreviewPublishesTheColoursItDrawsIn)
{
    auto& colours = *dynamic_cast<IPropertyString*>(Root("m_preview_colours"));
    EXPECT_EQ(colours.GetValue(), "");
    SliceModel layer;
    layer.z = 2000;
    // Skins and walls share red; an empty block of support draws nothing.
    for (auto const type : {SliceModel::UpSkinHatch, SliceModel::FillContour, SliceModel::SliceBorder,
                            SliceModel::AdditionalBorder, SliceModel::Support})
    {
        SliceModel::VectorBlock block;
        block.type = type;
        if (type != SliceModel::Support)
            block.vectors.emplace_back(MMPoint2d<float>(0, 0), MMPoint2d<float>(1, 0));
        layer.blocks.push_back(std::move(block));
    }
    // Four blocks have a piece and the support block has none.
    layer.UpdateTotal();
    Model().layers.push_back(std::move(layer));
    Model().box = BoundingBox{0, 0, 0.2, 1, 0, 0.2};
    ViewModel().CreateSceneItem(*scene);
    // Four drawn blocks give three entries because red is listed once. The list is already
    // published when the item is created, before the preview is switched on.
    EXPECT_EQ(colours.GetValue(), "#ff0000 #ffc12b #006363");
    Active().SetValue(true);
    Active().SetValue(false);
    EXPECT_EQ(colours.GetValue(), "") << "no preview shown";
}

/// A scene that draws a preview item once as it joins, as the render thread may do before the view
/// model's next line runs; otherwise the wrapped scene.
class DrawingAtJoinScene final : public IScene3D
{
public:
    // Both references are borrowed: the wrapped scene and the logger have to outlive this object.
    DrawingAtJoinScene(IScene3D& scene, TrevSDK::Common::Logging::ILogger& logger) : _scene(scene), _logger(logger) {}
    void SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                     std::function<void()> redraw) override
    {
        _scene.SetRenderer(std::move(renderer), std::move(redraw));
    }
    void RequestRedraw() override { _scene.RequestRedraw(); }
    bool IsRedrawRequested() const override { return _scene.IsRedrawRequested(); }
    void InvalidateInterim() override { _scene.InvalidateInterim(); }
    bool TakeInterimRedraw() override { return _scene.TakeInterimRedraw(); }
    void Render(TrevSDK::Rendering::Size const& size,
                std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue) override
    {
        _scene.Render(size, queue);
    }
    ICameraInteraction& GetCameraInteraction() override { return _scene.GetCameraInteraction(); }
    // Draws the item before handing it on, since ownership goes to the wrapped scene with the
    // move. Other kinds of item pass straight through.
    unsigned long AddItem(std::unique_ptr<ISceneItem> item, bool fitCamera) override
    {
        if (auto* preview = dynamic_cast<PrintPreviewSceneItem*>(item.get()))
        {
            auto renderer = std::make_shared<PreviewTest::KeepingRenderer>();
            RenderContext context(renderer, std::make_shared<SceneTest::RecordingQueue>(), CameraInfo(), _logger);
            preview->Render(context);
            // Taken right after the one Render call, so the build count covers that frame alone.
            // The first mesh kept by the renderer stands for the first layer; at() throws if the
            // item made none.
            joins.push_back(Join{preview->GetGeometryBuilds(), renderer->meshes.at(0)->Vertices()});
        }
        return _scene.AddItem(std::move(item), fitCamera);
    }
    void RemoveItem(unsigned long id) override { _scene.RemoveItem(id); }
    void FitCamera(bool resetOrientation, bool force) override { _scene.FitCamera(resetOrientation, force); }
    void SetCameraPosition(ECameraPosition position) override { _scene.SetCameraPosition(position); }
    void ZoomToBox(BoundingBox const& box) override { _scene.ZoomToBox(box); }
    CameraInfo GetCameraInfo() const override { return _scene.GetCameraInfo(); }
    std::unique_ptr<IPickResult> Pick(double x, double y) override { return _scene.Pick(x, y); }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) override
    {
        return _scene.Pick(parameters);
    }

    struct Join
    {
        std::uint64_t geometryBuilds;
        std::uint64_t firstLayerVertices; ///< of its tubes
    };
    std::vector<Join> joins;

private:
    IScene3D& _scene;
    TrevSDK::Common::Logging::ILogger& _logger;
};

/// The item's first frame may come at once: by then the cut shows the first layer whole, so that frame
/// builds each layer once and none again. So for a second preview after the first was cut elsewhere.
TEST_F(PreviewFixture, ANewPreviewsCutIsCompleteBeforeItsItemJoinsTheScene)
{
    // The wrapper shares the fixture's scene, but this preview has an engine and a property set of
    // its own, as the fixture's context already uses the other one. Being declared after them, the
    // preview is destroyed before the scene wrapper and the properties it refers to.
    DrawingAtJoinScene drawing(*scene, logger);
    QQmlEngine ownEngine;
    std::unique_ptr<IPropertySet> const own = CreatePropertySet(*ownEngine.rootContext());
    PrintPreviewContext preview(parts, *own, logger, buildParameters, drawing, commands, queue);
    Fill(6, preview.GetModel());
    preview.GetViewModel().CreateSceneItem(drawing);
    // Moves the first preview's cut away from the first layer. Were it still in force when the
    // second item joins, that item's first frame would be built for the wrong cut.
    preview.GetModel().SetSliceIndexCurrent(2);
    preview.GetModel().SetVectorIndexCurrent(2);
    // Serves just as a holder for Fill; its layers are moved into the preview and its box goes
    // with them.
    PrintPreviewModel layers(drawing);
    Fill(4, layers);
    preview.GetViewModel().CreateSceneItem(drawing, std::move(layers.layers), layers.box);
    ASSERT_EQ(drawing.joins.size(), 2u);
    // One build per layer: 6 for the first preview and 4 for the second. A cut corrected after
    // joining would cost further builds.
    std::uint64_t const builds[] = {6, 4};
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(drawing.joins[i].geometryBuilds, builds[i]) << "preview " << i + 1;
        // With a cut still showing nothing, the build count alone could look right while the first
        // layer had no tubes.
        EXPECT_GT(drawing.joins[i].firstLayerVertices, 0u) << "preview " << i + 1;
    }
}

TEST_F(PreviewFixture, TheCommandStartsAPreviewJobForThisViewModel)
{
    commands.InvokeCommand("StartPrintPreview");
    EXPECT_EQ(buildParameters.started, (std::vector<PrintPreviewViewModel*>{&ViewModel()}));
}

// The handler is still in the table, so the call does reach it. It has to notice that its view
// model is gone and start no job.
TEST_F(PreviewFixture, TheCommandDoesNothingOnceTheViewModelWent)
{
    context.reset();
    commands.InvokeCommand("StartPrintPreview");
    EXPECT_TRUE(buildParameters.started.empty());
}

// The worker has finished, but its job is still queued when the context dies. Draining then runs
// that job, and it must not touch the destroyed view model; getting through the drain is the whole
// check.
TEST_F(PreviewFixture, WorkPostedBeforeTheViewModelWentReachesNothing)
{
    Fill(1);
    std::thread worker([this] { ViewModel().CreateSceneItem(*scene); });
    worker.join();
    context.reset();
    queue.Drain();
    SUCCEED();
}

/// Two platforms, one sliced instance each, at the same heights, written as a QRX project.
std::string WritePreviewFile(std::vector<long> const& heights = {2000, 4000},
                             std::string const& name = "preview")
{
    // Squares of 10 mm at x = 0 and of 5 mm at x = 20 mm. Each slice has 4 contour sides and 2
    // infill pieces, so both instances together give 12 pieces per height.
    TrevAM::Database database;
    auto first = database.AddUniquePart();
    first->SetSliceStack(SquareStack(heights, 0, 0, 100000), true);
    auto second = database.AddUniquePart();
    second->SetSliceStack(SquareStack(heights, 200000, 0, 50000), true);
    database.AddPlatform()->AddPartInstance(first);
    database.AddPlatform()->AddPartInstance(second);
    std::string const path = TrevTest::ScratchPath(name + ".TrevQRX");
    EXPECT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, database));
    return path;
}

bool Exists(std::string const& path)
{
    return std::ifstream(path).good();
}

struct ParseFixture : PreviewFixture
{
    // Runs one parse to its end and returns the finished operation for its error message and
    // output path. `messages` keeps growing from run to run unless the test clears it.
    std::shared_ptr<OperationParsePrintPreview> Run(std::string const& path)
    {
        auto operation = std::make_shared<OperationParsePrintPreview>(path, parts, ViewModel(), *scene);
        EXPECT_EQ(operation->GetName(), "Parsing print preview");
        // Attached before the operation is added, since the work may begin at once and its first
        // message would be missed otherwise.
        operation->AddProgressHandler([this](OperationID, OperationProgressUpdate const& u) {
            if (u.HasProgressMessageChanged())
                messages.push_back(u.GetProgressMessage());
        });
        operations.AddOperation(operation);
        // Completion alone is not enough: jobs for the UI thread may still be waiting, and they
        // are what puts the layers and the item in place.
        EXPECT_TRUE(
            queue.DrainUntil([&] { return operation->GetProgressComplete() && queue.Waiting() == 0; }));
        queue.Drain();
        return operation;
    }
    // Built after the base fixture and destroyed before it, so the queue, the logger and the view
    // model outlive the operations that refer to them.
    OperationDatabase operations{queue, logger};
    std::vector<std::string> messages;
};

TEST_F(ParseFixture, APreviewFileBecomesOneLayerPerHeightAndIsShown)
{
    std::string const path = WritePreviewFile();
    auto const operation = Run(path);
    EXPECT_EQ(operation->GetErrorMessage(), "");
    ASSERT_EQ(Model().layers.size(), 2u);
    for (SliceModel const& layer : Model().layers)
    {
        ASSERT_EQ(layer.blocks.size(), 4u) << "contour and infill of both instances";
        // The second contour side starts at the square's second corner: 100000 units or 10 mm for
        // the first instance. Block 2 is the second instance's contour, whose corner is at 200000
        // + 50000 = 250000 units or 25 mm. This checks the block order and the scale together.
        EXPECT_FLOAT_EQ(layer.blocks[0].vectors[1].startX, 10.0f);
        EXPECT_FLOAT_EQ(layer.blocks[2].vectors[1].startX, 25.0f);
    }
    EXPECT_TRUE(Active().GetValue());
    EXPECT_NE(ViewModel().GetSceneItemId(), 0u);
    // 12 pieces from the two instances of 6, on 2 layers, starting at the first layer with all of
    // it shown.
    EXPECT_EQ(Sliders(), (std::vector<int>{12, 12, 2, 1}));
    EXPECT_EQ(messages.front(), "Loading file.");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Done parsing print preview."), messages.end());
    EXPECT_FALSE(Exists(path)) << "the build processor's output is removed once read";
    EXPECT_EQ(operation->GetOutputFilePath(), "");
}

TEST_F(ParseFixture, ASecondPreviewWhileOneIsShownReplacesIt)
{
    Run(WritePreviewFile());
    unsigned long const first = ViewModel().GetSceneItemId();
    ASSERT_TRUE(Active().GetValue());
    // The worker reads the second file while the first preview is drawn; only the UI thread swaps them.
    Run(WritePreviewFile({2000, 4000, 6000}, "second"));
    // The files have different numbers of heights on purpose of this check: 3 means replaced, 5
    // would mean appended.
    EXPECT_EQ(Model().layers.size(), 3u) << "replaced, not appended";
    EXPECT_NE(ViewModel().GetSceneItemId(), first);
    EXPECT_EQ(Sliders(), (std::vector<int>{12, 12, 3, 1}));
    EXPECT_TRUE(Active().GetValue());
    Active().SetValue(false);
    EXPECT_TRUE(Model().layers.empty());
}

TEST_F(ParseFixture, AnUnreadableFileLeavesThePreviewOffWithAnError)
{
    struct Case
    {
        char const* name;
        std::string bytes;
    };
    // One file with content that is no archive and one with no bytes at all; both have to end in
    // the same error.
    Case const cases[] = {{"not a project", "no zip here"}, {"empty", ""}};
    for (Case const& c : cases)
    {
        std::string const path = TrevTest::ScratchPath(std::string(c.name) + ".TrevQRX");
        TrevTest::WriteBytes(path, c.bytes);
        // Without this the failure message of the first case would satisfy the search in the
        // second.
        messages.clear();
        auto const operation = Run(path);
        EXPECT_EQ(operation->GetErrorMessage(), "Failed Parsing Print Preview") << c.name;
        EXPECT_NE(std::find(messages.begin(), messages.end(), "Failed Parsing Print Preview"), messages.end())
            << c.name;
        EXPECT_FALSE(Active().GetValue()) << c.name;
        EXPECT_FALSE(part->GetIsPrintPreview()) << c.name;
        EXPECT_EQ(ViewModel().GetSceneItemId(), 0u) << c.name;
        EXPECT_TRUE(Model().layers.empty()) << c.name;
        // A file that cannot be read is removed as well, just like one that was parsed.
        EXPECT_FALSE(Exists(path)) << c.name;
    }
    // A missing file is refused the same way.
    EXPECT_EQ(Run(TrevTest::ScratchPath("missing.TrevQRX"))->GetErrorMessage(),
              "Failed Parsing Print Preview");
}

TEST_F(ParseFixture, ASuccessfulJobQueuesTheParseOfItsOutput)
{
    std::string const path = WritePreviewFile();
    // Takes the path that follows a finished job: the parse is stored in the operation database
    // and not run directly by the test.
    StoreParsePrintPreview(operations, path, parts, ViewModel(), *scene);
    ASSERT_EQ(operations.GetItems().size(), 1u);
    IOperation& stored = *operations.GetItems().front();
    EXPECT_EQ(stored.GetName(), "Parsing print preview");
    // The preview becoming active is the sign that the parse has finished reading and its result
    // has reached the UI thread.
    EXPECT_TRUE(queue.DrainUntil([&] { return Active().GetValue(); }));
    EXPECT_EQ(Model().layers.size(), 2u);
}

} // namespace
