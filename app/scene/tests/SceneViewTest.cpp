// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/primitives/Boxes.h"
#include "triangles/primitives/Tori.h"

#include "SceneViewFixture.h"

#include "app/core/ICameraInteraction.h"
#include "app/core/ICommandManager.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/core/ThumbnailImage.h"
#include "app/scene/PartThumbnail.h"
#include "app/scene/Platform.h"
#include "app/scene/Polyline3D.h"
#include "app/scene/RenderContext.h"
#include "app/scene/VisualizationModeModel.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItemGrabResult>
#include <QRect>
#include <QSignalSpy>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <vector>

namespace
{

using SceneViewTest::Fixture;

bool IsEdgeBlue(QColor const& c)
{
    return std::abs(c.red() - 0) <= 12 && std::abs(c.green() - 117) <= 12 && std::abs(c.blue() - 187) <= 12;
}

bool IsPartRed(QColor const& c)
{
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

bool IsBlack(QColor const& c)
{
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

bool IsYellow(QColor const& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 80;
}

/// The orientation indicator's square: 200 pixels, 10 from the top and right edges.
QRect IndicatorSquare(QImage const& image)
{
    return QRect(image.width() - 210, 10, 200, 200);
}

/// The smallest rectangle holding every pixel outside the indicator for which `wanted` holds; null when
/// none does.
QRect Extent(QImage const& image, std::function<bool(QColor const&)> const& wanted)
{
    QRect const indicator = IndicatorSquare(image);
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!indicator.contains(x, y) && wanted(QColor(image.pixel(x, y))))
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

/// The pixels for which `wanted` holds, inside `within` (the whole image when null) and outside
/// `without`.
int Count(QImage const& image, std::function<bool(QColor const&)> const& wanted, QRect within = QRect(),
          QRect without = QRect())
{
    if (within.isNull())
        within = image.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            n += !without.contains(x, y) && wanted(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

/// Pixels outside the orientation indicator.
int CountInScene(QImage const& image, std::function<bool(QColor const&)> const& wanted)
{
    return Count(image, wanted, QRect(), IndicatorSquare(image));
}

/// What admesh prints for the file; empty when it cannot be run.
std::string AdmeshReport(std::string const& path)
{
    std::FILE* pipe = ::popen(("admesh '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    return ::pclose(pipe) == 0 ? text : std::string();
}

/// The extent along "X", "Y" or "Z" that admesh reports; -1 when it cannot be read.
double AdmeshExtent(std::string const& report, char axis)
{
    std::smatch m;
    std::regex const line(std::string("Min ") + axis + " = *([-0-9.]+), Max " + axis + " = *([-0-9.]+)");
    if (!std::regex_search(report, m, line))
        return -1;
    return std::stod(m[2]) - std::stod(m[1]);
}

class SceneView : public Fixture
{
protected:
    /// The platform of a 200 mm cube printer, as the printer client adds it.
    void AddPlatform()
    {
        Scene().AddItem(std::make_unique<Platform_Rendering>(Platform({200, 200, 200}, {0, 0, 0}, 16)), true);
    }

    /// A red box part of the given size standing on the plate at (x, y).
    std::shared_ptr<Part> AddBox(double x, double y, double sx, double sy, double sz)
    {
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(
            *mesh, MMPoint3d<double>(x + sx / 2, y + sy / 2, sz / 2), sx, sy, sz, edge));
        auto part = std::make_shared<Part>("box");
        return AddPart(std::move(mesh));
    }

    std::shared_ptr<Part> AddPart(std::unique_ptr<MStlBase> mesh)
    {
        auto part = std::make_shared<Part>("box");
        part->AttachStl(mesh, false);
        part->SetColor(TrevSDK::Common::Color(0.8f, 0.1f, 0.1f, 1.0f));
        _context->GetPartDatabase().AddPart(part);
        return part;
    }

    void Click(QPoint where, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(_window.get(), Qt::LeftButton, modifiers, where);
        QTest::qWait(50);
    }

    void Wheel(QPoint where, int delta)
    {
        QWheelEvent event(QPointF(where), QPointF(_window->mapToGlobal(where)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_window.get(), &event);
    }

    IVisualizationModeModel& Modes() { return *_context->_GetMembers().visualizationModes; }
};

/// Blue pixels of the brackets around the box (within 12 pixels of its red extent, outside it).
int BracketPixels(QImage const& shot, QRect box)
{
    int n = 0;
    QRect const around = box.adjusted(-12, -12, 12, 12).intersected(shot.rect().adjusted(4, 4, -4, -4));
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            n += !box.contains(x, y) && IsEdgeBlue(QColor(shot.pixel(x, y))) ? 1 : 0;
    return n;
}

TEST_F(SceneView, TopViewShowsTheSquarePlatformAndTheBoxToScale)
{
    AddPlatform();
    std::shared_ptr<Part> part = AddBox(60, 40, 20, 40, 10);
    // The box's extents as admesh reads them from the part's mesh written out.
    double extentX = 20, extentY = 40;
    std::string const path = SceneViewTest::ScratchFolder() + "/box-20x40x10.stl";
    {
        LockedResource<MStlBase> const mesh = part->GetLockedStlBase();
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(mesh.Get(), path));
    }
    std::string const report = AdmeshReport(path);
    if (!report.empty())
    {
        extentX = AdmeshExtent(report, 'X');
        extentY = AdmeshExtent(report, 'Y');
        EXPECT_NEAR(20.0, extentX, 1e-3);
        EXPECT_NEAR(40.0, extentY, 1e-3);
    }
    _context->GetCommandManager().InvokeCommand("View.Top"); // as the view menu does
    QImage const shot = Shot("top-view");
    QRect const plate = Extent(shot, IsEdgeBlue);
    ASSERT_FALSE(plate.isNull());
    EXPECT_NEAR(plate.width(), plate.height(), 2)
        << "blue edges " << plate.width() << " x " << plate.height();
    QRect const box = Extent(shot, IsPartRed);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(extentX / 200.0 * plate.width(), box.width(), 2) << box.width() << " of " << plate.width();
    EXPECT_NEAR(extentY / 200.0 * plate.height(), box.height(), 2)
        << box.height() << " of " << plate.height();
}

TEST_F(SceneView, ClicksSelectTheBoxAndShowItsBrackets)
{
    AddPlatform();
    std::shared_ptr<Part> box = AddBox(60, 40, 20, 40, 10);
    Scene().SetCameraPosition(Top);
    QRect const extent = Extent(Shot("click-0-start"), IsPartRed);
    ASSERT_FALSE(extent.isNull());

    Click(QPoint(300, 100)); // beside the box: nothing selected
    EXPECT_FALSE(box->GetIsSelected());
    EXPECT_EQ(0, BracketPixels(Shot("click-1-beside"), extent));

    Click(extent.center());
    EXPECT_TRUE(box->GetIsSelected());
    EXPECT_GT(BracketPixels(Shot("click-2-on-box"), extent), 20);

    Click(extent.center(), Qt::ControlModifier); // toggles off
    EXPECT_FALSE(box->GetIsSelected());
    EXPECT_EQ(0, BracketPixels(Shot("click-3-ctrl"), extent));
    Click(extent.center(), Qt::ControlModifier); // and on again
    EXPECT_TRUE(box->GetIsSelected());
}

TEST_F(SceneView, APartWhoseMeshIsBusyAppearsOnceTheMeshIsFree)
{
    AddPlatform();
    auto mesh = std::make_unique<MStlBase>();
    double edge = 0.0;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(100, 100, 10), 40, 40, 20, edge));
    auto part = std::make_shared<Part>("busy");
    part->AttachStl(mesh, false);
    part->SetColor(TrevSDK::Common::Color(0.8f, 0.1f, 0.1f, 1.0f));
    {
        LockedResource<MStlBase> const busy = part->GetLockedStlBase(); // as an operation on the worker
        _context->GetPartDatabase().AddPart(part);
        EXPECT_EQ(0, CountInScene(Shot("busy-0-locked"), IsPartRed));
    }
    EXPECT_GT(CountInScene(Shot("busy-1-free"), IsPartRed), 500);
}

TEST_F(SceneView, WheelStepsKeepTheCornerUnderTheCursor)
{
    AddPlatform();
    std::shared_ptr<Part> box = AddBox(60, 40, 20, 40, 10);
    box->SetIsSelected(false);
    Scene().SetCameraPosition(Top);
    QRect const before = Extent(Shot("wheel-0"), IsPartRed);
    ASSERT_FALSE(before.isNull());
    QPoint const corner = before.topLeft();
    for (int step = 0; step < 3; ++step)
        Wheel(corner, 120);
    QRect const zoomedIn = Extent(Shot("wheel-1-in"), IsPartRed);
    EXPECT_GT(zoomedIn.width(), before.width());
    EXPECT_NEAR(corner.x(), zoomedIn.left(), 1);
    EXPECT_NEAR(corner.y(), zoomedIn.top(), 1);
    Wheel(corner, -120);
    QRect const zoomedOut = Extent(Shot("wheel-2-out"), IsPartRed);
    EXPECT_NEAR(corner.x(), zoomedOut.left(), 1);
    EXPECT_NEAR(corner.y(), zoomedOut.top(), 1);
}

TEST_F(SceneView, WireframeShowsBlackEdges)
{
    AddPlatform();
    std::shared_ptr<Part> box = AddBox(60, 40, 20, 40, 10);
    box->SetIsSelected(false);
    Scene().SetCameraPosition(Isometric);
    Scene().ZoomToBox(BoundingBox{55, 35, 0, 85, 85, 10});
    EXPECT_EQ(0, CountInScene(Shot("wireframe-0-shaded"), IsBlack));
    Modes().SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    QImage const wire = Shot("wireframe-1-on");
    EXPECT_GT(CountInScene(wire, IsBlack), 50);
    EXPECT_EQ(0, CountInScene(wire, IsPartRed)); // no shading with the wireframe alone
}

/// A 20 mm cube of the given facets (corners numbered 0 to 3 round the bottom, 4 to 7 round the top),
/// written as binary STL to the scratch folder.
std::string WriteCube(std::string const& name, std::vector<std::array<int, 3>> const& facets)
{
    std::string const path = SceneViewTest::ScratchFolder() + "/" + name;
    float const v[8][3] = {{0, 0, 0},  {20, 0, 0},  {20, 20, 0},  {0, 20, 0},
                           {0, 0, 20}, {20, 0, 20}, {20, 20, 20}, {0, 20, 20}};
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    auto const count = static_cast<std::uint32_t>(facets.size());
    out.write(reinterpret_cast<char const*>(&count), 4);
    for (auto const& t : facets)
    {
        float const normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<char const*>(normal), 12);
        for (int i : t)
            out.write(reinterpret_cast<char const*>(v[i]), 12);
        char const attributes[2] = {};
        out.write(attributes, 2);
    }
    return path;
}

/// The cube's sides and bottom, wound outwards.
std::vector<std::array<int, 3>> const kCubeWithoutTop = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4},
                                                         {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                                         {3, 0, 4}, {3, 4, 7}};

/// A 20 mm cube without its top face: ten facets, four open edges. `name` keeps the file of a test case
/// apart from the others that may run at once in one scratch folder.
std::string WriteOpenCube(std::string const& name = "open-cube")
{
    return WriteCube(name + ".stl", kCubeWithoutTop);
}

/// A closed 20 mm cube whose two top facets are wound inwards.
/// `name` keeps the file of each case apart: the cases may run at once in one scratch folder.
std::string WriteCubeWithFlippedTop(std::string const& name)
{
    std::vector<std::array<int, 3>> facets = kCubeWithoutTop;
    facets.push_back({4, 6, 5});
    facets.push_back({4, 7, 6});
    return WriteCube("flipped-top-cube-" + name + ".stl", facets);
}

/// The open edges admesh finds in the file; -1 when admesh cannot be run.
int AdmeshOpenEdges(std::string const& path)
{
    std::string const text = AdmeshReport(path);
    if (text.empty())
        return -1;
    int edges = 0;
    for (int n = 1; n <= 3; ++n)
    {
        std::smatch m;
        std::regex const line("Facets with " + std::to_string(n) + " disconnected edges? *: *([0-9]+)");
        if (!std::regex_search(text, m, line))
            return -1;
        edges += n * std::stoi(m[1]);
    }
    return edges;
}

TEST_F(SceneView, BadEdgesOfAnOpenCubeShowYellowUntilSwitchedOff)
{
    std::string const path = WriteOpenCube();
    int const open = AdmeshOpenEdges(path);
    if (open < 0)
        GTEST_SKIP() << "admesh is not available";
    EXPECT_EQ(4, open);
    auto mesh = std::make_unique<MStlBase>();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path));
    AddPlatform();
    std::shared_ptr<Part> cube = AddPart(std::move(mesh));
    cube->SetIsSelected(false);
    Scene().SetCameraPosition(Isometric);
    Scene().ZoomToBox(BoundingBox{-5, -5, 0, 25, 25, 20});
    EXPECT_GT(CountInScene(Shot("bad-edges-0-on"), IsYellow), 20);
    Modes().SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, false);
    EXPECT_EQ(0, CountInScene(Shot("bad-edges-1-off"), IsYellow));
}

/// The distinct colours of the image: multisampled edges add the shades between their two sides.
int DistinctColours(QImage const& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(SceneView, ACameraDragDrawsOneSamplePerPixelAndTheFrameAfterItIsMultisampledAgain)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 20, 20, 20);
    box->SetIsSelected(false);
    Scene().SetCameraPosition(Isometric);
    Scene().ZoomToBox(BoundingBox{-5, -5, 0, 25, 25, 20});
    QImage const still = Shot("drag-0-still");
    QPoint const at(30, kSide - 30); // beside the box: the turn starts without moving the view
    QTest::mousePress(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    QImage const dragged = Shot("drag-1-button-down");
    QTest::mouseRelease(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    QImage const released = Shot("drag-2-released");
    EXPECT_EQ(still, released) << "the frame after the drag differs from the one before it";
    EXPECT_NE(still, dragged);
    EXPECT_LT(DistinctColours(dragged) * 2, DistinctColours(still))
        << DistinctColours(dragged) << " colours while dragging, " << DistinctColours(still) << " still";
}

struct CullingCase
{
    char const* what;
    std::optional<PartInfo::Quality> quality; // the analysis' counts; none before the analysis
    bool mirrored;                            // the part's transform mirrors x about its middle
    bool redShown;                            // the flipped top or the mirrored sides show red
};

class BackFaceCulling : public SceneView, public testing::WithParamInterface<CullingCase>
{
};

/// Back faces are culled only for a part that its analysis found closed and facing outwards, and while its
/// transform keeps the winding. The cube's top is wound inwards behind the analysis' back: seen from above
/// it shows red where back faces are drawn and nothing where they are culled.
TEST_P(BackFaceCulling, OnlyForClosedOutwardPartsThatAreNotMirrored)
{
    CullingCase const& c = GetParam();
    auto mesh = std::make_unique<MStlBase>();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(),
                                                                         WriteCubeWithFlippedTop(c.what)));
    std::shared_ptr<Part> cube = AddPart(std::move(mesh));
    cube->SetColor(TrevSDK::Common::Color(0.1f, 0.1f, 0.8f, 1.0f));
    cube->SetIsSelected(false);
    if (c.quality)
        cube->UpdatePartQuality(*c.quality);
    if (c.mirrored)
    {
        double const mirror[12] = {-1, 0, 0, 20, 0, 1, 0, 0, 0, 0, 1, 0};
        MMTransformMatrix transform;
        ASSERT_TRUE(transform.MakeFromDouble12(mirror));
        cube->SetTransformToWorld(transform);
    }
    Scene().SetCameraPosition(Isometric);
    Scene().ZoomToBox(BoundingBox{-5, -5, 0, 25, 25, 20});
    QImage const shot = Shot(std::string("culling-") + c.what);
    int const red = CountInScene(shot, IsPartRed);
    if (c.redShown)
        EXPECT_GT(red, 500) << c.what;
    else
        EXPECT_EQ(0, red) << c.what;
    if (!c.mirrored) // the sides facing the viewer are drawn in the part's blue
        EXPECT_GT(CountInScene(shot, [](QColor const& p) { return p.blue() > p.red() + 60; }), 500) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BackFaceCulling,
    testing::Values(CullingCase{"not-analysed", std::nullopt, false, true},
                    CullingCase{"inverted-normals", PartInfo::Quality{0, 2, 1}, false, true},
                    CullingCase{"open-edges", PartInfo::Quality{4, 0, 1}, false, true},
                    CullingCase{"no-shell", PartInfo::Quality{0, 0, 0}, false, true},
                    CullingCase{"closed-outwards", PartInfo::Quality{0, 0, 1}, false, false},
                    CullingCase{"closed-outwards-mirrored", PartInfo::Quality{0, 0, 1}, true, true}));

struct SmoothCase
{
    char const* what;
    char const* mesh;                           // "torus", "flipped-top-cube" or "open-cube"
    VisualizationMode::EVisualizationMode mode; // switched on besides smoothing
    bool selected;
    bool (*wanted)(QColor const&);
    int atLeast; // pixels of the wanted colour
};

class SmoothShading : public SceneView, public testing::WithParamInterface<SmoothCase>
{
};

/// Smooth shading in each display mode: the part, its edges, its flipped faces, its bad edges and its
/// selection brackets all show (the screenshots are kept to compare builds pixel by pixel).
TEST_P(SmoothShading, ShowsThePartInEveryDisplayMode)
{
    SmoothCase const& c = GetParam();
    auto mesh = std::make_unique<MStlBase>();
    std::string const name = c.mesh;
    if (name == "torus")
        ASSERT_TRUE(
            TrevSDK::Triangles::Primitives::CreateTorus(*mesh, MMPoint3d<double>(10, 10, 5), 9, 4, 0.01));
    else
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
            mesh.get(), name == "open-cube" ? WriteOpenCube(std::string("smooth-") + c.what)
                                            : WriteCubeWithFlippedTop(std::string("smooth-") + c.what)));
    std::shared_ptr<Part> part = AddPart(std::move(mesh));
    if (name != "torus") // the flipped top shows red apart from the blue sides
        part->SetColor(TrevSDK::Common::Color(0.1f, 0.1f, 0.8f, 1.0f));
    part->SetIsSelected(c.selected);
    Modes().SetVisualizationModeEnabled(VisualizationMode::VM_SmoothShading, true);
    Modes().SetVisualizationModeEnabled(c.mode, true);
    ASSERT_TRUE(part->GetVisualizationMode().SmoothShadingEnabled());
    Scene().SetCameraPosition(Isometric);
    Scene().ZoomToBox(BoundingBox{-5, -5, 0, 25, 25, 20});
    QImage const shot = Shot(std::string("smooth-") + c.what);
    EXPECT_GE(CountInScene(shot, c.wanted), c.atLeast) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SmoothShading,
    testing::Values(
        SmoothCase{"torus-shaded", "torus", VisualizationMode::VM_Shading, false, IsPartRed, 5000},
        SmoothCase{"torus-triangles", "torus", VisualizationMode::VM_Triangles, false, IsBlack, 1000},
        // The smooth surface has no feature edge to draw: the shading shows.
        SmoothCase{"torus-shading-and-wireframe", "torus", VisualizationMode::VM_ShadingAndWireframe, false,
                   IsPartRed, 5000},
        SmoothCase{"torus-selected", "torus", VisualizationMode::VM_Shading, true, IsEdgeBlue, 50},
        SmoothCase{"flipped-top-cube", "flipped-top-cube", VisualizationMode::VM_FlippedTriangles, false,
                   IsPartRed, 500},
        SmoothCase{"open-cube-bad-edges", "open-cube", VisualizationMode::VM_BadEdges, false, IsYellow, 20}),
    [](testing::TestParamInfo<SmoothCase> const& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(SceneView, PartThumbnailShowsTheRenderedPicture)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 20, 20, 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Scene().RequestRedraw();
            return box->GetThumbnailPixels() != nullptr;
        },
        20000));
    EXPECT_EQ(72.0, box->GetThumbnailWidth());
    EXPECT_EQ(72.0, box->GetThumbnailHeight());

    RegisterSceneQmlTypes();
    QQuickView list;
    list.setColor(Qt::transparent);
    QQmlComponent component(list.engine());
    component.setData("import QtQuick 2.15\nimport trevalis.scene 1.0\n"
                      "Item { width: 72; height: 72\n"
                      "  PartThumbnail { objectName: \"thumb\"; anchors.fill: parent } }\n",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(nullptr, root) << component.errorString().toStdString();
    list.setContent(QUrl(), &component, root);
    auto* thumb = root->findChild<PartThumbnail*>(QStringLiteral("thumb"));
    ASSERT_NE(nullptr, thumb);
    EXPECT_TRUE(thumb->getUpdatingImage());
    // A value that is no application context is not taken: without a context the item shows nothing.
    thumb->setPartId(static_cast<int>(box->GetID()));
    thumb->setApplicationContext(QVariant::fromValue(static_cast<QObject*>(root)));
    EXPECT_TRUE(thumb->getUpdatingImage());
    thumb->setPartId(-1);
    thumb->setApplicationContext(QVariant::fromValue(static_cast<QObject*>(_base.get())));
    EXPECT_TRUE(thumb->getUpdatingImage()) << "nor without a part";
    thumb->setPartId(static_cast<int>(box->GetID()));
    EXPECT_FALSE(thumb->getUpdatingImage()); // the stored picture shows at once
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSharedPointer<QQuickItemGrabResult> grab = thumb->grabToImage();
    ASSERT_TRUE(grab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grab->image().isNull(); }, 20000));
    QImage const image = grab->image().convertToFormat(QImage::Format_ARGB32);
    image.save(QString::fromStdString(SceneViewTest::ScratchFolder() + "/thumbnail.png"));
    EXPECT_EQ(QSize(72, 72), image.size());
    for (QPoint corner : {QPoint(0, 0), QPoint(71, 0), QPoint(0, 71), QPoint(71, 71)})
        EXPECT_EQ(0, qAlpha(image.pixel(corner))) << corner.x() << "," << corner.y();
    QColor const middle(image.pixel(36, 36));
    EXPECT_EQ(255, middle.alpha());
    EXPECT_GT(middle.red(), 40);
    EXPECT_NEAR(middle.red(), middle.green(), 3);
    EXPECT_NEAR(middle.red(), middle.blue(), 3);
    // The part keeps its picture bottom row first: the item shows it the right way up.
    int differing = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
        {
            unsigned char const* stored = box->GetThumbnailPixels() + ((71 - y) * 72 + x) * 4;
            QRgb const shown = image.pixel(x, y);
            if (stored[3] == 255 &&
                (std::abs(qRed(shown) - stored[0]) > 3 || std::abs(qGreen(shown) - stored[1]) > 3 ||
                 std::abs(qBlue(shown) - stored[2]) > 3))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Without a part the item paints nothing.
    auto painted = [&] {
        QImage canvas(72, 72, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        thumb->paint(&painter);
        painter.end();
        return qAlpha(canvas.pixel(36, 36));
    };
    EXPECT_EQ(255, painted());
    thumb->setPartId(-1);
    EXPECT_EQ(0, painted());
    thumb->setPartId(static_cast<int>(box->GetID()));

    box->InvalidateThumbnail();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->getUpdatingImage(); }, 5000));
}

TEST_F(SceneView, AThumbnailFillsItsPictureAlongThePartsLongSideUpToTheMargin)
{
    std::shared_ptr<Part> bar = AddBox(0, 0, 10, 100, 10);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Scene().RequestRedraw();
            return bar->GetThumbnailPixels() != nullptr;
        },
        20000));
    unsigned char const* pixels = bar->GetThumbnailPixels();
    int minX = 72, maxX = -1, minY = 72, maxY = -1;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            if (pixels[(y * 72 + x) * 4 + 3] > 0)
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // The view is fitted to the part's box grown by 1.2: the wider side of the picture spans 72 / 1.2
    // pixels, with the margin on both sides.
    int const width = maxX - minX + 1, height = maxY - minY + 1;
    EXPECT_NEAR(width, 60, 2);
    EXPECT_LT(height, width);
    EXPECT_NEAR(minX, 71 - maxX, 2) << "centred";
}

TEST_F(SceneView, ARenderedThumbnailReachesItsPartOnTheApplicationThread)
{
    // The render thread makes the picture; the part's listeners, list rows among them, live here.
    std::shared_ptr<Part> box = AddBox(0, 0, 20, 20, 20);
    std::mutex lock;
    std::vector<QThread*> threads;
    EventHandlerId const handler = box->AddDataChangedHandler([&](Part::DataChanged const& change) {
        if (!change.thumbnail_changed)
            return;
        std::lock_guard guard(lock);
        threads.push_back(QThread::currentThread());
    });
    auto const told = [&](std::size_t count) {
        return QTest::qWaitFor(
            [&] {
                Scene().RequestRedraw();
                std::lock_guard guard(lock);
                return threads.size() >= count;
            },
            20000);
    };
    ASSERT_TRUE(told(1));
    box->InvalidateThumbnail();
    ASSERT_TRUE(told(2));
    box->RemoveDataChangedHandler(handler);
    std::lock_guard guard(lock);
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_NE(box->GetThumbnailPixels(), nullptr);
}

TEST_F(SceneView, PartThumbnailMovesItsRegistrationWithThePart)
{
    // Parts without meshes: the scene renders no thumbnails of its own for them.
    auto first = std::make_shared<Part>("first"), second = std::make_shared<Part>("second");
    _context->GetPartDatabase().AddPart(first);
    _context->GetPartDatabase().AddPart(second);
    std::vector<unsigned char> const grey(72 * 72 * 4, 128);
    first->SetThumbnail(ThumbnailImage{72, 72, grey.data()});
    auto thumb = std::make_unique<PartThumbnail>();
    thumb->setApplicationContext(QVariant::fromValue(static_cast<QObject*>(_base.get())));
    thumb->setPartId(static_cast<int>(first->GetID()));
    EXPECT_FALSE(thumb->getUpdatingImage());
    thumb->setPartId(static_cast<int>(second->GetID())); // no picture stored yet: blank
    EXPECT_TRUE(thumb->getUpdatingImage());
    first->InvalidateThumbnail(); // the previous part no longer reaches the item
    QTest::qWait(50);
    QSignalSpy announced(thumb.get(), &PartThumbnail::updatingImageChanged);
    second->SetThumbnail(ThumbnailImage{72, 72, grey.data()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !thumb->getUpdatingImage(); }, 5000));
    EXPECT_GE(announced.count(), 1) << "the view hears that the picture arrived";
    first->InvalidateThumbnail(); // its handler went with the move: the picture shown stays
    QCoreApplication::processEvents();
    EXPECT_FALSE(thumb->getUpdatingImage());
    thumb->setApplicationContext(QVariant(42)); // not a context: kept as it was
    EXPECT_FALSE(thumb->getUpdatingImage());
    thumb.reset();
    second->InvalidateThumbnail(); // a destroyed item is not called
    first->InvalidateThumbnail();
    QTest::qWait(50);
}

TEST_F(SceneView, PartThumbnailGivenTheSamePartAgainRegistersNothingNew)
{
    auto part = std::make_shared<Part>("part");
    _context->GetPartDatabase().AddPart(part);
    auto thumb = std::make_unique<PartThumbnail>();
    thumb->setApplicationContext(QVariant::fromValue(static_cast<QObject*>(_base.get())));
    QSignalSpy changes(thumb.get(), &PartThumbnail::updatingImageChanged);
    thumb->setPartId(static_cast<int>(part->GetID()));
    int const registered = changes.count();
    EXPECT_GE(registered, 1);
    thumb->setPartId(static_cast<int>(part->GetID()));
    EXPECT_EQ(changes.count(), registered) << "the same part again: no new registration";
    // One handler on the part: an invalidation is heard once.
    part->InvalidateThumbnail();
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() > registered; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(changes.count(), registered + 1);
}

bool IsGreen(QColor const& c)
{
    return c.green() > c.red() + 60 && c.green() > c.blue() + 60;
}

/// What happens to a part-list row that shows the green picture of one part.
struct ThumbnailRowCase
{
    char const* what;
    std::function<void(PartThumbnail& item, Part& pictured, Part& bare)> change;
};

void PrintTo(ThumbnailRowCase const& row, std::ostream* out)
{
    *out << row.what;
}

class PartThumbnailRow : public SceneView, public testing::WithParamInterface<ThumbnailRowCase>
{
};

TEST_P(PartThumbnailRow, LeavesNothingOfThePreviousPictureOnScreen)
{
    // Parts without meshes: the scene renders no thumbnails of its own for them.
    auto pictured = std::make_shared<Part>("pictured"), bare = std::make_shared<Part>("bare");
    _context->GetPartDatabase().AddPart(pictured);
    _context->GetPartDatabase().AddPart(bare);
    std::vector<unsigned char> green(72 * 72 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4)
        green[i] = 0, green[i + 1] = 200, green[i + 2] = 0, green[i + 3] = 255;
    pictured->SetThumbnail(ThumbnailImage{72, 72, green.data()});

    // The row reads m_updating_image through a binding, as the part list's rows do: it sees only what the
    // item announces.
    RegisterSceneQmlTypes();
    QQuickView row;
    row.setColor(Qt::white);
    QQmlComponent component(row.engine());
    component.setData("import QtQuick 2.15\nimport trevalis.scene 1.0\n"
                      "Item { width: 72; height: 72\n"
                      "  property bool waiting: thumb.m_updating_image\n"
                      "  PartThumbnail { id: thumb; objectName: \"thumb\"; anchors.fill: parent } }\n",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(nullptr, root) << component.errorString().toStdString();
    row.setContent(QUrl(), &component, root);
    auto* thumb = root->findChild<PartThumbnail*>(QStringLiteral("thumb"));
    ASSERT_NE(nullptr, thumb);
    thumb->setApplicationContext(QVariant::fromValue(static_cast<QObject*>(_base.get())));
    thumb->setPartId(static_cast<int>(pictured->GetID()));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    std::string const shots = SceneViewTest::ScratchFolder() + "/thumbnail-row-" + GetParam().what;
    QImage const before = row.grabWindow().convertToFormat(QImage::Format_ARGB32);
    before.save(QString::fromStdString(shots + "-before.png"));
    ASSERT_EQ(before.width() * before.height(), Count(before, IsGreen));
    ASSERT_FALSE(root->property("waiting").toBool());

    GetParam().change(*thumb, *pictured, *bare);
    // A change of the part's picture reaches the item when its event loop next turns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->getUpdatingImage(); }, 5000));
    QImage const after = row.grabWindow().convertToFormat(QImage::Format_ARGB32);
    after.save(QString::fromStdString(shots + "-after.png"));
    EXPECT_EQ(0, Count(after, IsGreen)) << "the previous picture stays on screen";
    EXPECT_EQ(after.width() * after.height(), Count(after, [](QColor const& c) { return c == Qt::white; }));
    EXPECT_TRUE(root->property("waiting").toBool()) << "the row is not told that no picture is shown";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartThumbnailRow,
    testing::Values(
        ThumbnailRowCase{
            "another-part-without-a-picture",
            [](PartThumbnail& item, Part&, Part& bare) { item.setPartId(static_cast<int>(bare.GetID())); }},
        ThumbnailRowCase{"a-part-not-in-the-list",
                         [](PartThumbnail& item, Part& pictured, Part& bare) {
                             item.setPartId(
                                 static_cast<int>(std::max(pictured.GetID(), bare.GetID()) + 1000));
                         }},
        ThumbnailRowCase{"no-part", [](PartThumbnail& item, Part&, Part&) { item.setPartId(-1); }},
        ThumbnailRowCase{"its-picture-removed",
                         [](PartThumbnail&, Part& pictured, Part&) { pictured.SetThumbnail({}); }},
        ThumbnailRowCase{"its-picture-invalidated",
                         [](PartThumbnail&, Part& pictured, Part&) { pictured.InvalidateThumbnail(); }}),
    [](testing::TestParamInfo<ThumbnailRowCase> const& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

/// Passes everything to the frame's queue and counts the renderables appended.
class CountingQueue final : public TrevSDK::Rendering::IRenderQueue
{
public:
    explicit CountingQueue(TrevSDK::Rendering::IRenderQueue& queue) : _queue(queue) {}
    bool Validate() override { return _queue.Validate(); }
    void Append(std::shared_ptr<TrevSDK::Rendering::IRenderable> const& r, unsigned int layer) override
    {
        ++appended;
        _queue.Append(r, layer);
    }
    void Append(std::shared_ptr<TrevSDK::Rendering::IRenderable> const& r) override
    {
        ++appended;
        _queue.Append(r);
    }
    void SetContext(TrevSDK::Rendering::ViewContext const& c) override { _queue.SetContext(c); }
    void SetContext(TrevSDK::Rendering::ViewContext const& c, unsigned int layer) override
    {
        _queue.SetContext(c, layer);
    }
    void RenderTo(TrevSDK::Rendering::ImageResourceId target, TrevSDK::Common::Color const& colour) override
    {
        _queue.RenderTo(target, colour);
    }
    void Clear() override { _queue.Clear(); }
    std::atomic<int> appended{0};

private:
    TrevSDK::Rendering::IRenderQueue& _queue;
};

/// A green chain of tubes drawn through the polyline; records how many meshes a frame appended.
class ChainItem final : public ISceneItem
{
public:
    ChainItem(std::vector<Vector3> points, bool closed, std::atomic<int>& appended)
        : _points(std::move(points)), _closed(closed), _appended(appended)
    {
    }
    void Render(RenderContext& context) override
    {
        if (!_line)
        {
            _line = CreatePolyLine3D();
            _line->Create(_points, _closed, context.renderer, TrevSDK::Common::Color(0, 0.8f, 0, 1), 0);
        }
        CountingQueue queue(*context.queue);
        MMTransformMatrix identity;
        identity.MakeIdentity();
        _line->Render(queue, identity, 4.0);
        _appended = queue.appended.load();
    }
    BoundingBox GetBoundingBox() const override { return BoundingBox{0, 0, 0, 100, 100, 10}; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override { return nullptr; }

private:
    std::vector<Vector3> _points;
    bool _closed;
    std::atomic<int>& _appended;
    std::unique_ptr<IPolyline3D> _line;
};

struct ChainCase
{
    char const* what;
    std::vector<Vector3> points;
    bool closed;
    int meshes; // tubes, joint balls and the start cap
};

class SceneChain : public SceneView, public testing::WithParamInterface<ChainCase>
{
};

TEST_P(SceneChain, TubesJointsAndCaps)
{
    std::atomic<int> appended{0};
    Scene().AddItem(std::make_unique<ChainItem>(GetParam().points, GetParam().closed, appended), false);
    Scene().SetCameraPosition(Top);
    QImage const shot = Shot(std::string("chain-") + (GetParam().closed ? "closed" : "open"));
    EXPECT_EQ(GetParam().meshes, appended.load());
    EXPECT_GT(CountInScene(shot, IsGreen), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, SceneChain,
    testing::Values(ChainCase{"open pair", {{0, 0, 5}, {100, 100, 5}}, false, 3},
                    ChainCase{"closed triangle", {{0, 0, 5}, {100, 0, 5}, {50, 100, 5}}, true, 6}));

TEST_F(SceneView, TheIndicatorShowsTheAxesInItsCornerButNotInANarrowView)
{
    Scene().SetCameraPosition(Isometric);
    QImage const shot = Shot("indicator-0-isometric");
    QRect const square = IndicatorSquare(shot);
    EXPECT_GT(Count(shot, IsGreen, square), 20);
    EXPECT_GT(Count(shot, IsYellow, square), 20);
    EXPECT_GT(Count(shot, IsPartRed, square), 20);
    EXPECT_EQ(0, Count(shot, IsGreen, QRect(), square)); // nothing of it outside its square

    _window->rootObject()->setWidth(110);
    _window->resize(110, kSide);
    QImage const narrow = Shot("indicator-1-narrow");
    EXPECT_EQ(110, narrow.width());
    EXPECT_EQ(0, Count(narrow, IsGreen));
    EXPECT_EQ(0, Count(narrow, IsYellow));
}

TEST_F(SceneView, TheIndicatorNeedsAViewAtLeast120WideAnd160High)
{
    Scene().SetCameraPosition(Isometric);
    struct Row
    {
        int width, height;
        bool drawn;
    };
    for (Row const row : {Row{120, 160, true}, Row{119, 160, false}, Row{120, 159, false}})
    {
        _window->rootObject()->setWidth(row.width);
        _window->rootObject()->setHeight(row.height);
        _window->resize(row.width, row.height);
        QImage const shot = Shot("indicator-" + std::to_string(row.width) + "x" + std::to_string(row.height));
        ASSERT_EQ(row.width, shot.width());
        ASSERT_EQ(row.height, shot.height());
        int const axes = Count(shot, IsGreen) + Count(shot, IsYellow);
        if (row.drawn)
        {
            EXPECT_GT(axes, 20) << row.width << " x " << row.height;
        }
        else
        {
            EXPECT_EQ(axes, 0) << row.width << " x " << row.height;
        }
    }
}

class TorusFrameRate : public SceneView, public testing::WithParamInterface<bool>
{
};

/// The frame rate of the view while the mouse turns a 1,000,000-triangle torus for 10 s, flat or smooth
/// shaded (a measurement, run on request: --gtest_also_run_disabled_tests).
TEST_P(TorusFrameRate, DISABLED_WhileTurningAMillionTriangleTorus)
{
    std::string const path = SceneViewTest::ScratchFolder() + "/torus-1m.stl";
    std::string const script =
        "import math, struct, sys\n"
        "n, m, R, r = 1000, 500, 60.0, 25.0\n"
        "def p(i, j):\n"
        "    u, v = 2 * math.pi * i / n, 2 * math.pi * j / m\n"
        "    return ((R + r * math.cos(v)) * math.cos(u) + 100, (R + r * math.cos(v)) * math.sin(u) + 100, r "
        "* math.sin(v) + r)\n"
        "with open(sys.argv[1], 'wb') as f:\n"
        "    f.write(b'\\0' * 80 + struct.pack('<I', 2 * n * m))\n"
        "    for i in range(n):\n"
        "        for j in range(m):\n"
        "            a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)\n"
        "            for t in ((a, b, c), (a, c, d)):\n"
        "                f.write(struct.pack('<12fH', 0, 0, 0, *t[0], *t[1], *t[2], 0))\n";
    std::string const scriptPath = SceneViewTest::ScratchFolder() + "/torus.py";
    std::ofstream(scriptPath) << script;
    ASSERT_EQ(0, std::system((std::string(TREV_PYTHON3) + " '" + scriptPath + "' '" + path + "'").c_str()));
    auto mesh = std::make_unique<MStlBase>();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path));
    ASSERT_EQ(1000000u, mesh->GetNumTriangles());
    AddPlatform();
    std::shared_ptr<Part> torus = AddPart(std::move(mesh));
    torus->UpdatePartQuality(
        PartInfo::Quality{0, 0, 1}); // what the import's analysis finds: closed, outwards
    torus->SetIsSelected(false);
    bool const smooth = GetParam();
    Modes().SetVisualizationModeEnabled(VisualizationMode::VM_SmoothShading, smooth);
    Shot(smooth ? "torus-smooth-0" : "torus-0");
    QPoint at(100, 200);
    QTest::mousePress(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    QElapsedTimer clock;
    clock.start();
    double lowest = 1e9, sum = 0;
    int samples = 0;
    while (clock.elapsed() < 10000)
    {
        at.setX(100 + static_cast<int>(clock.elapsed() / 20) % 200);
        QMouseEvent move(QEvent::MouseMove, at, _window->mapToGlobal(at), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(_window.get(), &move);
        QTest::qWait(50);
        if (clock.elapsed() > 1000)
        {
            double const fps = _view->GetFPS();
            lowest = std::min(lowest, fps);
            sum += fps;
            ++samples;
        }
    }
    QTest::mouseRelease(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    Shot(smooth ? "torus-smooth-1-turned" : "torus-1-turned");
    std::printf("%s torus frame rate while turning: mean %.1f, lowest %.1f fps over %d samples\n",
                smooth ? "smooth" : "flat", sum / samples, lowest, samples);
    EXPECT_GE(sum / samples, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Shading, TorusFrameRate, testing::Bool(),
                         [](auto const& info) { return info.param ? "Smooth" : "Flat"; });

} // namespace
