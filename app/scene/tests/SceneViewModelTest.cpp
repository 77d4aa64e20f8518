// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "SceneTestDoubles.h"
#include "SceneViewFixture.h"

#include "app/core/ApplicationContext.h"
#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/ICommandManager.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/PartDatabaseListeners.h"
#include "app/scene/Scene3D.h"
#include "app/scene/SceneViewModel.h"
#include "app/scene/VisualizationModeModel.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <map>

using namespace SceneTest;

namespace
{

// Collects the handlers that AddCameraHandlers registers, so a test can run them by name. The map
// sorts by name, so the order of registration is kept in a separate list.
class CommandTable final : public ICommandManager
{
public:
    // The handler gets a fresh context without the fixture's scene; its effect shows on the scene
    // that was given to AddCameraHandlers. An unregistered name makes at() throw
    // std::out_of_range.
    void InvokeCommand(std::string const& name) override
    {
        ApplicationContext context;
        handlers.at(name)(context, {});
    }
    void RegisterCommand(std::string const& name, CommandHandler handler) override
    {
        order.push_back(name);
        handlers[name] = std::move(handler);
    }
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
    std::map<std::string, CommandHandler> handlers;
    std::vector<std::string> order;
};

// Wires parts, scene, mode model, listeners and view model together. Tests change a switch or a
// part and then check that the other side follows.
class ViewModel : public testing::Test
{
protected:
    ViewModel()
    {
        // Each step needs the ones before it: a Qt application must exist before the QML engine,
        // the property set uses the engine's root context, and the listeners take both the scene
        // and the mode model. They are attached before a test adds its first part.
        SceneViewTest::AnyApp();
        engine = std::make_unique<QQmlEngine>();
        properties = CreatePropertySet(*engine->rootContext());
        scene = CreateScene3D(logger);
        scene->GetCameraInteraction().SetViewportSize(100, 100);
        modes = CreateVisualisationModeModel(*scene, parts, logger);
        listeners = AddDatabaseListeners(parts, *scene, *modes, logger);
        viewModel = std::make_unique<SceneViewModel>(*properties, *modes, logger);
        AddCameraHandlers(*scene, commands, parts);
    }

    // The centre lies at x + 5, so the part spans x to x + 10 along x and 0 to 10 in y and z. The
    // helper returns a value, so it checks with EXPECT_TRUE; the fatal ASSERT macros need a void
    // function.
    std::shared_ptr<Part> Add(double x)
    {
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(x + 5, 5, 5), 10, 10, 10, edge));
        auto part = std::make_shared<Part>("box");
        part->AttachStl(mesh, false);
        parts.AddPart(part);
        return part;
    }

    // The name must be that of a published bool property, because the result of the cast is
    // dereferenced directly.
    IPropertyBool& Switch(char const* name)
    {
        return *dynamic_cast<IPropertyBool*>(viewModel->GetMap().Get(name));
    }

    // Empties the whole log, other lines included, so a later call sees only what was logged after
    // this one.
    std::vector<std::string> SelectorLines()
    {
        std::vector<std::string> lines;
        for (std::string const& line : logger.lines)
            if (line.find("Visualization mode selector") != std::string::npos)
                lines.push_back(line);
        logger.lines.clear();
        return lines;
    }

    // Members are destroyed in reverse order, so each object goes before those it was built on. A
    // new member belongs below whatever it refers to.
    TestLogger logger;
    PartDatabase parts;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<IPropertySet> properties;
    std::unique_ptr<IScene3D> scene;
    std::unique_ptr<IVisualizationModeModel> modes;
    std::unique_ptr<PartDatabaseListeners> listeners;
    std::unique_ptr<SceneViewModel> viewModel;
    CommandTable commands;
};

TEST_F(ViewModel, PublishesTheSevenSwitchesFromTheModel)
{
    EXPECT_EQ(7, viewModel->GetMap().Count());
    EXPECT_TRUE(Switch("m_selected_shading").GetValue());
    EXPECT_FALSE(Switch("m_selected_wireframe").GetValue());
    EXPECT_FALSE(Switch("m_selected_shading_and_wireframe").GetValue());
    EXPECT_FALSE(Switch("m_selected_triangles").GetValue());
    EXPECT_FALSE(Switch("m_selected_smooth_shading").GetValue());
    EXPECT_TRUE(Switch("m_selected_bad_edges").GetValue());
    EXPECT_TRUE(Switch("m_selected_flipped_triangles").GetValue());
}

TEST_F(ViewModel, SwitchingOffTheOnlyStyleSwitchesItBackOn)
{
    auto part = Add(0);
    // Drops whatever adding the part has logged, so that the comparison below covers the switch
    // alone.
    logger.lines.clear();
    Switch("m_selected_shading").SetValue(false);
    EXPECT_TRUE(Switch("m_selected_shading").GetValue());
    EXPECT_TRUE(modes->GetVisualizationMode().ShadingEnabled());
    EXPECT_TRUE(part->GetVisualizationMode().ShadingEnabled());
    // A single line is expected: the style comes back on without a logged change of mode 1 to 0.
    EXPECT_EQ(std::vector<std::string>{"trace: Visualization mode selector for mode 1 was set to 1."}, SelectorLines());
}

TEST_F(ViewModel, SwitchingWireframeOnTurnsShadingOffAndLogsBoth)
{
    auto part = Add(0);
    logger.lines.clear();
    Switch("m_selected_wireframe").SetValue(true);
    EXPECT_TRUE(part->GetVisualizationMode().WireframeEnabled());
    EXPECT_FALSE(Switch("m_selected_shading").GetValue());
    // The order counts: the old style is reported off before the new one is reported on.
    EXPECT_EQ((std::vector<std::string>{"trace: Visualization mode selector for mode 1 was set to 0.",
                                        "trace: Visualization mode selector for mode 2 was set to 1."}),
              SelectorLines());
}

// Smooth shading adds to a style instead of replacing it, so shading stays on and no line reports
// mode 1 going to 0.
TEST_F(ViewModel, SmoothShadingLeavesTheGroup)
{
    auto part = Add(0);
    logger.lines.clear();
    Switch("m_selected_smooth_shading").SetValue(true);
    EXPECT_TRUE(part->GetVisualizationMode().SmoothShadingEnabled());
    EXPECT_TRUE(Switch("m_selected_shading").GetValue());
    EXPECT_EQ(std::vector<std::string>{"trace: Visualization mode selector for mode 5 was set to 1."}, SelectorLines());
}

TEST_F(ViewModel, DisagreeingPartsShowNoStyleUntilOneIsChosen)
{
    auto a = Add(0), b = Add(20);
    // The part is changed directly, not through a switch, and the model then reads the parts
    // again. With one part on shading and the other on wireframe there is no common style, so both
    // switches go off.
    b->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    modes->UpdateFromVisibleParts();
    EXPECT_FALSE(Switch("m_selected_shading").GetValue());
    EXPECT_FALSE(Switch("m_selected_wireframe").GetValue());
    EXPECT_TRUE(a->GetVisualizationMode().ShadingEnabled()); // no part changed
    Switch("m_selected_triangles").SetValue(true);
    EXPECT_TRUE(a->GetVisualizationMode().TrianglesEnabled());
    EXPECT_TRUE(b->GetVisualizationMode().TrianglesEnabled());
}

// When every visible part shows one style, its switch alone is on.
TEST_F(ViewModel, ThePartsCommonStyleIsShownOnItsSwitchAlone)
{
    auto a = Add(0), b = Add(20);
    struct Row
    {
        VisualizationMode::EVisualizationMode style;
        char const* on;
    };
    char const* const group[] = {"m_selected_shading", "m_selected_wireframe",
                                 "m_selected_shading_and_wireframe", "m_selected_triangles"};
    // The parts start with shading, so as the first row it would match without any change; placed
    // last, it is reached from wireframe. No row disables the style before it: enabling the new
    // one has to replace it.
    for (Row const row : {Row{VisualizationMode::VM_ShadingAndWireframe, "m_selected_shading_and_wireframe"},
                          Row{VisualizationMode::VM_Triangles, "m_selected_triangles"},
                          Row{VisualizationMode::VM_Wireframe, "m_selected_wireframe"},
                          Row{VisualizationMode::VM_Shading, "m_selected_shading"}})
    {
        a->SetVisualizationModeEnabled(row.style, true);
        b->SetVisualizationModeEnabled(row.style, true);
        modes->UpdateFromVisibleParts();
        for (char const* name : group)
            EXPECT_EQ(std::string(name) == row.on, Switch(name).GetValue()) << row.on << ": " << name;
    }
}

TEST_F(ViewModel, CommandsMoveTheCamera)
{
    EXPECT_EQ((std::vector<std::string>{"View.Isometric", "View.Top", "View.Bottom", "View.Left", "View.Right",
                                        "View.Front", "View.Back", "View.ZoomSelection"}),
              commands.order);
    commands.InvokeCommand("View.Top"); // an empty scene still turns
    EXPECT_EQ((Vector3{0, 0, -1}), scene->GetCameraInfo().viewDirection);
    commands.InvokeCommand("View.Front");
    EXPECT_NEAR(1.0, scene->GetCameraInfo().viewDirection.y, 1e-12);

    auto a = Add(0), b = Add(200);
    commands.InvokeCommand("View.Top");
    // Both are deselected explicitly, so the test does not depend on whether a newly added part is
    // selected.
    a->SetIsSelected(false);
    b->SetIsSelected(false);
    CameraWindow const before = scene->GetCameraInfo().window;
    commands.InvokeCommand("View.ZoomSelection"); // nothing selected: nothing moves
    EXPECT_EQ(before, scene->GetCameraInfo().window);
    b->SetIsSelected(true);
    commands.InvokeCommand("View.ZoomSelection");
    // The selection fills 80 % of the window, centred, with room on both sides.
    CameraWindow const zoomed = scene->GetCameraInfo().window;
    // Part b spans 200 to 210, and 10 / 0.8 = 12.5. Half of that on each side of the centre 205
    // gives 198.75 and 211.25.
    EXPECT_FLOAT_EQ(198.75f, zoomed.left);
    EXPECT_FLOAT_EQ(211.25f, zoomed.right);
    // Together the parts span 0 to 210, and 210 / 0.8 = 262.5. Around the centre 105 that gives
    // 105 - 131.25 = -26.25 and 105 + 131.25 = 236.25. The y range of 10 has no influence, because
    // the larger side sets the square window.
    a->SetIsSelected(true);
    commands.InvokeCommand("View.ZoomSelection");
    EXPECT_FLOAT_EQ(-26.25f, scene->GetCameraInfo().window.left);
    EXPECT_FLOAT_EQ(236.25f, scene->GetCameraInfo().window.right);
}

} // namespace
