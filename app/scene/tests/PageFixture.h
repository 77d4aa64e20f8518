#pragma once
// TrevBuilder's context with its scene (no window) and the operation pages made on it, as the page
// manager makes them: each on a property set of its own, whose values the tests read and write by name.

// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "SceneViewFixture.h"

#include "app/core/ApplicationState.h"
#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/OperationPageBase.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/scene/SceneServices.h"

#include "testsupport/Scratch.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace PageTest
{

class Fixture : public ::testing::Test
{
protected:
    static constexpr int kSide = 400;

    Fixture()
    {
        SceneViewTest::AnyApp();
        engine = std::make_unique<QQmlEngine>();
        rootSet = CreatePropertySet(*engine->rootContext());
        std::string const folder = TrevTest::ScratchPath("page-context");
        std::filesystem::remove_all(folder);
        TrevBuilderContextSettings settings;
        settings.userDataFolder = folder;
        settings.createScene = CreateSceneServices;
        context = CreateTrevBuilderContext("/opt/trevbuilder", *rootSet, [] {}, settings);
        Scene().GetCameraInteraction().SetViewportSize(kSide, kSide);
    }

    ~Fixture() override
    {
        // The pages first (they pop their tools), then the context's parts and services.
        pages.clear();
        context.reset();
    }

    IScene3D& Scene() { return context->GetScene(); }
    PartDatabase& Parts() { return context->GetPartDatabase(); }
    IApplicationStateManager& States() { return context->GetApplicationStateManager(); }

    /// A box part with its minimum corner at (x, y, z), selected as new parts are.
    std::shared_ptr<Part> AddBox(double x, double y, double z, double sx, double sy, double sz,
                                 std::string const& name = "box")
    {
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(
            *mesh, MMPoint3d<double>(x + sx / 2, y + sy / 2, z + sz / 2), sx, sy, sz, edge));
        auto part = std::make_shared<Part>(name);
        part->AttachStl(mesh, false);
        Parts().AddPart(part);
        return part;
    }

    /// Makes a page of type T on a property set of its own; the set stays readable through `Property`.
    template <class T> T& MakePage()
    {
        std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine->rootContext());
        query = dynamic_cast<IPropertiesQuery*>(set.get());
        OperationPageBase::BaseMembers members{set, *context};
        auto page = std::make_unique<T>(members);
        T& result = *page;
        pages.push_back(std::move(page));
        return result;
    }

    /// A value node of the page made last.
    template <class Node> Node& Property(std::string const& name)
    {
        auto* node = dynamic_cast<Node*>(query->_GetProperty(name));
        if (node == nullptr)
            throw std::runtime_error("no property " + name);
        return *node;
    }
    double Real(std::string const& name) { return Property<IPropertyReal>(name).GetValue(); }
    void Invoke(std::string const& name) { Property<IPropertyAction>(name).Invoke(); }

    /// Where a world point lands in the view (pixels, origin top left).
    Vector2 OnScreen(double x, double y, double z)
    {
        CameraInfo const c = Scene().GetCameraInfo();
        MMPoint3d<double> p(x, y, z);
        c.view.Transform(p, false);
        c.projection.Transform(p, false);
        return {(p.x + 1) / 2 * c.viewportWidth, (1 - p.y) / 2 * c.viewportHeight};
    }
    /// Millimetres per pixel across the view.
    double MmPerPixel() { return 2.0 * Scene().GetCameraInfo().GetWindowToWorldScale(); }

    void Press(Vector2 p) { States().OnMouseDown(p, IApplicationStateManager::None); }
    void Move(Vector2 p) { States().OnMouseMove(p, IApplicationStateManager::None); }
    void Release(Vector2 p, IApplicationStateManager::EKeyModifiers m = IApplicationStateManager::None)
    {
        States().OnMouseUp(p, m);
    }

    static BoundingBox Box(Part const& part)
    {
        std::vector<double> const b = part.GetBoundingBox();
        return {b[0], b[1], b[2], b[3], b[4], b[5]};
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<IPropertySet> rootSet;
    std::unique_ptr<ApplicationContext> context;
    std::vector<std::unique_ptr<OperationPageBase>> pages;
    IPropertiesQuery* query = nullptr;
};

} // namespace PageTest
