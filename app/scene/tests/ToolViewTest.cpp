// The move, rotate and lay-flat tools drawn in the program's 3-D view under the X display, driven by
// xdotool as a user's mouse, with the results read back by admesh.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "AdmeshCheck.h"
#include "SceneViewFixture.h"

#include "app/core/CameraInfo.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/BottomTopPage.h"
#include "app/scene/InteractiveRotatePage.h"
#include "app/scene/InteractiveTranslatePage.h"
#include "app/scene/Platform.h"

#include "testsupport/Scratch.h"

#include <QColor>
#include <QQmlEngine>

#include <cmath>
#include <cstdlib>
#include <numbers>

/// One xdotool step of a test body; the test ends there when it cannot drive its window.
#define XDO(command)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        XDo(command);                                                                                        \
        if (IsSkipped() || HasFatalFailure())                                                                \
            return;                                                                                          \
    } while (false)

namespace
{

bool IsGreen(QColor const& c)
{
    return c.green() > 120 && c.red() < 90 && c.blue() < 90;
}
bool IsYellow(QColor const& c)
{
    return c.red() > 120 && c.green() > 120 && c.blue() < 70;
}
/// The move tool's rectangle under the selection, lit from above (180, 180, 255).
bool IsRectangle(QColor const& c)
{
    return c.blue() > 240 && std::abs(c.red() - 180) < 12 && std::abs(c.green() - 180) < 12;
}
/// The move tool's shaded blue-grey outline, not the paler rectangle it surrounds.
bool IsOutline(QColor const& c)
{
    return c.blue() > 150 && c.blue() > c.red() + 40 && c.red() < 165 && std::abs(c.red() - c.green()) < 30;
}

int Count(QImage const& image, QRect const& within, bool (*wanted)(QColor const&))
{
    int n = 0;
    QRect const r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += wanted(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

class ToolView : public SceneViewTest::Fixture
{
protected:
    void SetUp() override
    {
        SceneViewTest::Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xdotool";
        Scene().AddItem(std::make_unique<Platform_Rendering>(Platform({200, 200, 200}, {0, 0, 0}, 16)), true);
    }

    /// Moves the window to a place of this test's own, away from the corner where the windows of other
    /// tests on this display open (ctest runs them side by side).
    void Place()
    {
        _window->setPosition(860, 0);
        QTest::qWait(100);
    }
    void TearDown() override
    {
        _page.reset();
        SceneViewTest::Fixture::TearDown();
    }

    std::shared_ptr<Part> AddBox(double x, double y, double sx, double sy, double sz)
    {
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(
            *mesh, MMPoint3d<double>(x + sx / 2, y + sy / 2, sz / 2), sx, sy, sz, edge));
        auto part = std::make_shared<Part>("box");
        part->AttachStl(mesh, false);
        part->SetColor(TrevSDK::Common::Color(0.8f, 0.1f, 0.1f, 1.0f));
        _context->GetPartDatabase().AddPart(part);
        return part;
    }

    template <class T> T& Open()
    {
        std::unique_ptr<IPropertySet> set = CreatePropertySet(*_window->engine()->rootContext());
        _query = dynamic_cast<IPropertiesQuery*>(set.get());
        OperationPageBase::BaseMembers members{set, *_context};
        auto page = std::make_unique<T>(members);
        T& result = *page;
        _page = std::move(page);
        result._Activate();
        return result;
    }
    template <class Node> Node& Property(std::string const& name)
    {
        return dynamic_cast<Node&>(*_query->_GetProperty(name));
    }

    QPoint OnScreen(double x, double y, double z)
    {
        CameraInfo const c = Scene().GetCameraInfo();
        MMPoint3d<double> p(x, y, z);
        c.view.Transform(p, false);
        c.projection.Transform(p, false);
        return QPoint(static_cast<int>(std::lround((p.x + 1) / 2 * c.viewportWidth)),
                      static_cast<int>(std::lround((1 - p.y) / 2 * c.viewportHeight)));
    }
    double WindowToWorld() { return Scene().GetCameraInfo().GetWindowToWorldScale(); }

    /// Runs xdotool with the pointer at window points, letting the program take each event. The window
    /// is raised first; when another test's window still lies under the pointer the test cannot drive its
    /// own and stops (skipped).
    void XDo(std::string const& command)
    {
        std::string const id = std::to_string(_window->winId());
        ASSERT_EQ(0, std::system(("xdotool windowraise " + id + " " + command).c_str())) << command;
        QTest::qWait(80);
        if (!PointerOnOurWindow())
            GTEST_SKIP() << "another window covers the view on this display";
    }
    bool PointerOnOurWindow()
    {
        std::FILE* pipe = ::popen("xdotool getmouselocation --shell 2>/dev/null", "r");
        if (pipe == nullptr)
            return false;
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
        return text.find("WINDOW=" + std::to_string(_window->winId()) + "\n") != std::string::npos;
    }
    /// After a drag: the pointer is still where this test put it (nobody else moved it meanwhile).
    void ExpectPointerAt(QPoint window)
    {
        std::FILE* pipe = ::popen("xdotool getmouselocation --shell 2>/dev/null", "r");
        ASSERT_NE(nullptr, pipe);
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
        QPoint const g = _window->mapToGlobal(window);
        if (text.find("X=" + std::to_string(g.x()) + "\nY=" + std::to_string(g.y()) + "\n") ==
            std::string::npos)
            GTEST_SKIP() << "another program moved the pointer on this display";
    }
    std::string At(QPoint window)
    {
        QPoint const g = _window->mapToGlobal(window);
        return std::to_string(g.x()) + " " + std::to_string(g.y());
    }

    static BoundingBox Box(Part const& part)
    {
        std::vector<double> const b = part.GetBoundingBox();
        return {b[0], b[1], b[2], b[3], b[4], b[5]};
    }
    AdmeshCheck::Range Admesh(Part& part, std::string const& name, char axis)
    {
        std::string const path = TrevTest::ScratchPath(name + ".stl");
        EXPECT_TRUE(AdmeshCheck::ExportWorld(part, path));
        return AdmeshCheck::Read(AdmeshCheck::Report(path), axis);
    }

    std::unique_ptr<OperationPageBase> _page;
    IPropertiesQuery* _query = nullptr;
};

// The drags share the display's one pointer, so they run one after the other in one test.
class MouseTools : public ToolView
{
protected:
    void DragTheXArrow();
    void HoverTheRectangle();
    void DragTheZRing();
    void PickAFace();
};

TEST_F(MouseTools, DragTurnAndPick)
{
    Place();
    DragTheXArrow();
    if (IsSkipped() || HasFatalFailure())
        return;
    _page.reset();
    _context->GetPartDatabase().RemoveItems([](Part const&) { return true; });
    HoverTheRectangle();
    if (IsSkipped() || HasFatalFailure())
        return;
    _page.reset();
    _context->GetPartDatabase().RemoveItems([](Part const&) { return true; });
    DragTheZRing();
    if (IsSkipped() || HasFatalFailure())
        return;
    _page.reset();
    _context->GetPartDatabase().RemoveItems([](Part const&) { return true; });
    PickAFace();
}

void MouseTools::DragTheXArrow()
{
    std::shared_ptr<Part> box = AddBox(60.3, 40, 10, 20, 30);
    Scene().SetCameraPosition(Top);
    Open<InteractiveTranslatePage>();
    Property<IPropertyInteger>("m_snap_amount").SetValue(5);
    Property<IPropertyBool>("m_snap").SetValue(true);
    BoundingBox const before = Box(*box);
    Vector3 const origin{(before.minX + before.maxX) / 2, (before.minY + before.maxY) / 2, 0};
    double const s = 20.0 * WindowToWorld();
    QPoint const arrow = OnScreen(origin.x + 5 * s, origin.y, 0);
    QRect const around(arrow - QPoint(60, 30), arrow + QPoint(60, 30));
    EXPECT_GT(Count(Shot("move-tool-0"), around, IsGreen), 30) << "the X arrow is drawn";

    XDO("mousemove " + At(arrow));
    XDO("mousedown 1");
    XDO("mousemove " + At(arrow + QPoint(50, 0)));
    XDO("mousemove " + At(arrow + QPoint(100, 0)));
    XDO("mouseup 1");
    ExpectPointerAt(arrow + QPoint(100, 0));
    if (IsSkipped())
        return;
    double const moved = std::floor(100 * 2 * WindowToWorld() / 5 + 0.5) * 5;
    EXPECT_GT(moved, 0.0);
    BoundingBox const after = Box(*box);
    EXPECT_NEAR(moved, after.minX - before.minX, 2e-4);
    EXPECT_NEAR(before.minY, after.minY, 2e-4);
    EXPECT_NEAR(origin.x + moved, Property<IPropertyReal>("m_x").GetValue(), 2e-4);
    AdmeshCheck::Range const x = Admesh(*box, "moved", 'X');
    EXPECT_NEAR(before.minX + moved, x.min, 1e-3);
    EXPECT_NEAR(10.0, x.Extent(), 1e-3);

    box->SetIsSelected(false);
    QPoint const idle = OnScreen(origin.x + 5 * s, origin.y, 0);
    EXPECT_EQ(0, Count(Shot("move-tool-1-unselected"), QRect(idle - QPoint(60, 30), idle + QPoint(60, 30)),
                       IsGreen))
        << "no tool without a selection";
}

void MouseTools::HoverTheRectangle()
{
    // Two parts 60 mm apart: between them, seen from above, the rectangle under the selection shows.
    AddBox(40, 40, 20, 20, 10);
    AddBox(120, 40, 20, 20, 10);
    Scene().SetCameraPosition(Top);
    Open<InteractiveTranslatePage>();
    // Across the footprint's lower side between the parts (2 mm either way): the outline's tube there.
    QRect const below(OnScreen(62, 42, 0), OnScreen(118, 38, 0));
    QPoint const away = OnScreen(10, 150, 0);
    XDO("mousemove " + At(away));
    QImage const shot = Shot("move-tool-2-away");
    int const thin = Count(shot, below, IsOutline);
    EXPECT_GT(thin, 100) << "the outline is drawn";
    // The rectangle's two triangles meet on its diagonal, from (40, 40) to (140, 60): one on either side of
    // it between the parts, clear of the arrows, shows the rectangle.
    for (QRect const& within :
         {QRect(OnScreen(62, 58, 0), OnScreen(85, 51, 0)), QRect(OnScreen(95, 45, 0), OnScreen(118, 41, 0))})
        EXPECT_GT(Count(shot, within, IsRectangle), within.width() * within.height() * 3 / 4)
            << within.x() << ", " << within.y();
    QPoint const gap = OnScreen(75, 45, 0);
    XDO("mousemove " + At(gap));
    ExpectPointerAt(gap);
    if (IsSkipped())
        return;
    int const thick = Count(Shot("move-tool-3-rectangle-hovered"), below, IsOutline);
    EXPECT_GT(thick, thin * 3 / 2) << "the outline is thicker while the rectangle is hovered";
    QPoint const onPart = OnScreen(50, 50, 10);
    XDO("mousemove " + At(onPart));
    EXPECT_LT(Count(Shot("move-tool-4-part-hovered"), below, IsOutline), thin * 5 / 4)
        << "thin again over a part";
}

void MouseTools::DragTheZRing()
{
    std::shared_ptr<Part> box = AddBox(90, 90, 10, 20, 30);
    Scene().SetCameraPosition(Top);
    Open<InteractiveRotatePage>();
    // As the page's QML sets them when it loads.
    Property<IPropertyInteger>("m_snap_amount").SetValue(15);
    Property<IPropertyBool>("m_snap").SetValue(true);
    double const radius = 20.0 * 20.0 * WindowToWorld();
    auto onRing = [&](double degrees) {
        double const a = degrees * std::numbers::pi / 180.0;
        return OnScreen(95 + radius * std::cos(a), 100 + radius * std::sin(a), 15);
    };
    for (double a : {30.0, 125.0})
        ASSERT_TRUE(QRect(5, 5, kSide - 10, kSide - 10).contains(onRing(a))) << a << " degrees";
    XDO("mousemove " + At(onRing(30)));
    XDO("mousedown 1");
    for (double a = 35; a <= 125; a += 5)
        XDO("mousemove " + At(onRing(a)));
    XDO("mouseup 1");
    ExpectPointerAt(onRing(125));
    if (IsSkipped())
        return;
    MMPoint3d<double> xAxis(1, 0, 0);
    box->GetTransformToWorld().Transform(xAxis, true);
    EXPECT_NEAR(90.0, std::atan2(xAxis.y, xAxis.x) * 180.0 / std::numbers::pi, 1e-6);
    EXPECT_NEAR(20.0, Admesh(*box, "turned", 'X').Extent(), 1e-3);
    EXPECT_NEAR(10.0, Admesh(*box, "turned", 'Y').Extent(), 1e-3);
    EXPECT_NEAR(30.0, Admesh(*box, "turned", 'Z').Extent(), 1e-3);

    // Seen from above the Y ring is a yellow line through the centre along X.
    QRect const band(OnScreen(95 - radius, 100, 15) - QPoint(0, 6),
                     OnScreen(95 - radius * 0.2, 100, 15) + QPoint(0, 6));
    int const shown = Count(Shot("rotate-tool-0"), band, IsYellow);
    EXPECT_GT(shown, 20);
    Property<IPropertyBool>("m_lock_y").SetValue(true);
    EXPECT_LT(Count(Shot("rotate-tool-1-locked"), band, IsYellow), shown / 4);
}

void MouseTools::PickAFace()
{
    // The patch over a picked face never waits for a busy mesh and keeps its last picture meanwhile.
    std::shared_ptr<Part> a = AddBox(40, 40, 10, 20, 30);
    std::shared_ptr<Part> b = AddBox(120, 40, 10, 20, 30);
    Scene().SetCameraPosition(Front);
    BottomTopPage& page = Open<BottomTopPage>();
    QPoint const faceA = OnScreen(45, 40, 15);
    QRect const aroundA(OnScreen(40, 40, 30), OnScreen(50, 40, 0));
    EXPECT_EQ(0, Count(Shot("lay-flat-0"), aroundA, IsGreen));
    XDO("mousemove " + At(faceA));
    XDO("click 1");
    ExpectPointerAt(faceA);
    if (IsSkipped())
        return;
    int const patch = Count(Shot("lay-flat-1-picked"), aroundA, IsGreen);
    EXPECT_GT(patch, aroundA.width() * aroundA.height() / 2) << "the clicked face is green";
    {
        // A new plane on a part whose mesh an operation holds: frames go on with the old patch.
        LockedResource<MStlBase> const busy = b->GetLockedStlBase();
        page.GetData().PickPlane(b->GetID(), MMPlaneEq<double>(0, -1, 0, 0), nullptr);
        EXPECT_GT(Count(Shot("lay-flat-2-busy"), aroundA, IsGreen), patch / 2);
    }
    // Free again: the patch is rebuilt for the new plane (part b has no marked face).
    EXPECT_EQ(0, Count(Shot("lay-flat-3-free"), aroundA, IsGreen));
}

} // namespace
