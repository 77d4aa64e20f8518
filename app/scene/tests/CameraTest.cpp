/*
 * Tests the camera, its fitting helpers, the mouse-to-world conversion of CameraInfo and the mouse
 * interaction built on top of them. Most tests start from a new camera, whose top view and window
 * of -500 to 500 are the base of the expected numbers, and compare the window, view direction or
 * matrices after a few calls. The viewport size matters throughout: until one is set the window is
 * reported as stored, and afterwards it is widened to the viewport's aspect ratio.
 */
#include "app/core/CameraInfo.h"
#include "app/scene/Camera.h"
#include "app/scene/CameraHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{

void ExpectVector(Vector3 const& expected, Vector3 const& actual, double tolerance = 1e-9)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The default tolerance is wider than for vectors because the window's sides are compared as
// floats.
void ExpectWindow(CameraWindow const& expected, CameraWindow const& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.left, actual.left, tolerance);
    EXPECT_NEAR(expected.right, actual.right, tolerance);
    EXPECT_NEAR(expected.bottom, actual.bottom, tolerance);
    EXPECT_NEAR(expected.top, actual.top, tolerance);
    EXPECT_NEAR(expected.nearPlane, actual.nearPlane, tolerance);
    EXPECT_NEAR(expected.farPlane, actual.farPlane, tolerance);
}

// Looks at the matrix and its inverse, since a window without width, height or depth would show up
// as an infinite or undefined element in one of them.
void ExpectFiniteMatrix(MMTransformMatrix const& m)
{
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
        {
            EXPECT_TRUE(std::isfinite(m.GetElement(r, c, false))) << r << "," << c;
            EXPECT_TRUE(std::isfinite(m.GetElement(r, c, true))) << "inverse " << r << "," << c;
        }
}

TEST(Camera, StartsAsTopViewWithSquareWindow)
{
    auto camera = CreateCamera();
    ExpectVector({0, 0, -1}, camera->GetViewDirection());
    ExpectVector({0, 1, 0}, camera->GetUpVector());
    ExpectVector({0, 0, 0}, camera->GetRotationCenter());
    ExpectWindow({-500, 500, -500, 500, 0, 100}, camera->GetWindow());
    // Starting at -1 shows that GetViewportSize really writes the zeros.
    float w = -1, h = -1;
    camera->GetViewportSize(w, h);
    EXPECT_EQ(0.0f, w);
    EXPECT_EQ(0.0f, h);
}

// The text in `what` also becomes the test's name, so it must stay unique among the cases after
// its other characters are replaced.
struct EffectiveWindowCase
{
    char const* what;
    float width, height;
    CameraWindow expected;
};

class EffectiveWindow : public testing::TestWithParam<EffectiveWindowCase>
{
};

// The window grows on one axis and does not shrink on the other: at 1000 by 500 the ratio is 2, so
// the width goes from 1000 to 2000 while the height stays 1000. A size of zero or less leaves the
// window square.
TEST_P(EffectiveWindow, WidensToTheAspectRatio)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(GetParam().width, GetParam().height);
    ExpectWindow(GetParam().expected, camera->GetWindow());
    ExpectFiniteMatrix(camera->GetProjectionMatrix());
}

INSTANTIATE_TEST_SUITE_P(
    Viewports, EffectiveWindow,
    testing::Values(EffectiveWindowCase{"wide view widens x", 1000, 500, {-1000, 1000, -500, 500, 0, 100}},
                    EffectiveWindowCase{"tall view widens y", 500, 1000, {-500, 500, -1000, 1000, 0, 100}},
                    EffectiveWindowCase{"square view keeps it", 300, 300, {-500, 500, -500, 500, 0, 100}},
                    EffectiveWindowCase{"zero width is ignored", 0, 300, {-500, 500, -500, 500, 0, 100}},
                    EffectiveWindowCase{"zero height is ignored", 300, 0, {-500, 500, -500, 500, 0, 100}},
                    EffectiveWindowCase{"negative size is ignored", -5, -5, {-500, 500, -500, 500, 0, 100}}),
    [](auto const& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "wide view widens
        // x" becomes "wide_view_widens_x".
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A zero size must not replace a usable one.
TEST(Camera, ZeroViewportAfterARealOneKeepsTheRealOne)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(1000, 500);
    camera->SetViewportSize(0, 0);
    float w = 0, h = 0;
    camera->GetViewportSize(w, h);
    EXPECT_EQ(1000.0f, w);
    EXPECT_EQ(500.0f, h);
}

TEST(Camera, ProjectionMapsTheEffectiveWindowOntoTheUnitCube)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(1000, 500);
    MMTransformMatrix const p = camera->GetProjectionMatrix();
    // The right, bottom and far limits of the widened window, so the expected result is (1, -1,
    // 1).
    MMPoint3d<double> corner(1000, -500, 100);
    p.Transform(corner, false);
    EXPECT_NEAR(1.0, corner.x, 1e-9);
    EXPECT_NEAR(-1.0, corner.y, 1e-9);
    EXPECT_NEAR(1.0, corner.z, 1e-9);
    ExpectFiniteMatrix(p);
}

struct PresetCase
{
    ECameraPosition position;
    Vector3 direction; // the world direction the camera looks along
    Vector3 up;        // the world direction that is up on screen
};

class Preset : public testing::TestWithParam<PresetCase>
{
};

TEST_P(Preset, LooksAlongItsAxis)
{
    auto camera = CreateCamera();
    CameraHelpers::SetDefaultCamera(*camera, GetParam().position);
    ExpectVector(GetParam().direction, camera->GetViewDirection());
    ExpectVector(GetParam().up, camera->GetUpVector());
}

// The isometric direction has a z of -cos 70, about -0.342, which is 20 degrees below the
// horizontal. Its horizontal length, sin 70, is split by the 30 degree angle into about 0.470 in x
// and 0.814 in y.
double const kSin70 = std::sin(70.0 * M_PI / 180.0), kCos70 = std::cos(70.0 * M_PI / 180.0);
double const kSin30 = 0.5, kCos30 = std::sqrt(3.0) / 2.0;

// The last row passes a position by its number, 3, and expects the same view as for Top.
INSTANTIATE_TEST_SUITE_P(
    Positions, Preset,
    testing::Values(PresetCase{Top, {0, 0, -1}, {0, 1, 0}}, PresetCase{Bottom, {0, 0, 1}, {0, 1, 0}},
                    PresetCase{Front, {0, 1, 0}, {0, 0, 1}}, PresetCase{Back, {0, -1, 0}, {0, 0, 1}},
                    PresetCase{Left, {1, 0, 0}, {0, 0, 1}}, PresetCase{Right, {-1, 0, 0}, {0, 0, 1}},
                    // From the front left, looking down 20 degrees off the horizontal.
                    PresetCase{Isometric,
                               {kSin30 * kSin70, kCos30 * kSin70, -kCos70},
                               {kSin30 * kCos70, kCos30 * kCos70, kSin70}},
                    PresetCase{static_cast<ECameraPosition>(3), {0, 0, -1}, {0, 1, 0}}));

// The box is given as three minima and then three maxima. Its centre in x and y is (20, 40), and
// the turning point takes the lowest z, 5. No viewport is set, so the window is the box itself,
// with its z range as near and far planes.
TEST(Camera, FitOfTheTopViewTakesTheBoxAndTurnsAboutItsBottomCentre)
{
    auto camera = CreateCamera();
    CameraHelpers::UnzoomCamera(*camera, BoundingBox{10, 20, 5, 30, 60, 15});
    ExpectVector({20, 40, 5}, camera->GetRotationCenter());
    ExpectWindow({10, 30, 20, 60, 5, 15}, camera->GetWindow());
}

struct DegenerateFitCase
{
    char const* what;
    BoundingBox box;
    CameraWindow expected;
};

class DegenerateFit : public testing::TestWithParam<DegenerateFitCase>
{
};

// The viewport changes after the fit to show that the fit does not store a window widened for 800
// by 600. For the box flat at x = 4, the fit gives 3.5 to 4.5 in x; the square viewport then
// widens that about its middle to -1 to 9, to match the 10 in y.
TEST_P(DegenerateFit, WidensFlatSidesToOneMillimetre)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(800, 600);
    CameraHelpers::UnzoomCamera(*camera, GetParam().box);
    camera->SetViewportSize(100, 100);
    ExpectWindow(GetParam().expected, camera->GetWindow());
    ExpectFiniteMatrix(camera->GetProjectionMatrix());
    // A mouse position must also give a finite world point in a window fitted to a flat box.
    CameraInfo const info(*camera);
    Vector3 const p = info.ConvertMouseToWorldSpace(10, 90);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DegenerateFit,
    testing::Values(DegenerateFitCase{"a point", {0, 0, 0, 0, 0, 0}, {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f}},
                    DegenerateFitCase{"flat in x", {4, 0, 0, 4, 10, 10}, {-1, 9, 0, 10, 0, 10}},
                    DegenerateFitCase{"flat in z", {0, 0, 2, 10, 10, 2}, {0, 10, 0, 10, 1.5f, 2.5f}}));

// A framed box, fitted in any view, leaves the box itself 80 % of the window's width or height (the side
// that limits it) and less of the other, centred.
TEST(Camera, FramedBoxFillsAtMostTheGivenPartOfTheWindowInEveryView)
{
    BoundingBox const box{10, 20, 5, 30, 60, 15};
    for (ECameraPosition const position : {Isometric, Front, Back, Left, Right, Bottom, Top})
    {
        auto camera = CreateCamera();
        CameraHelpers::SetDefaultCamera(*camera, position);
        CameraHelpers::UnzoomCamera(*camera, CameraHelpers::Framed(box, CameraHelpers::SelectionFill));
        CameraWindow const window = camera->GetWindow();
        // Start values beyond any corner, so that the first corner sets both limits.
        double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
        for (int i = 0; i < 8; ++i)
        {
            // The bits of i pick the minimum or maximum on each axis, which runs through all eight
            // corners. They are measured in view space, because the window's sides are given
            // there.
            MMPoint3d<double> corner((i & 4) ? box.maxX : box.minX, (i & 2) ? box.maxY : box.minY,
                                     (i & 1) ? box.maxZ : box.minZ);
            camera->GetViewMatrix().Transform(corner, false);
            for (int axis = 0; axis < 2; ++axis)
            {
                lo[axis] = std::min(lo[axis], corner[axis]);
                hi[axis] = std::max(hi[axis], corner[axis]);
            }
        }
        double const across = (hi[0] - lo[0]) / (window.right - window.left);
        double const up = (hi[1] - lo[1]) / (window.top - window.bottom);
        // The larger of the two shares is the side that limits the fit. Without a viewport the
        // window is not widened, so the shares are those of the fit alone.
        EXPECT_NEAR(0.8, std::max(across, up), 1e-4) << position;
        EXPECT_LE(std::min(across, up), 0.8 + 1e-4) << position;
        EXPECT_NEAR((lo[0] + hi[0]) / 2, (window.left + window.right) / 2, 1e-3) << position;
        EXPECT_NEAR((lo[1] + hi[1]) / 2, (window.bottom + window.top) / 2, 1e-3) << position;
    }
    // An empty box has nothing to frame and comes back empty.
    EXPECT_EQ(BoundingBox{}, CameraHelpers::Framed(BoundingBox{}, 0.8));
}

TEST(Camera, EmptyBoxLeavesTheCameraAsItWas)
{
    auto camera = CreateCamera();
    CameraHelpers::UnzoomCamera(*camera, BoundingBox{});
    ExpectWindow({-500, 500, -500, 500, 0, 100}, camera->GetWindow());
}

TEST(Camera, ZoomKeepsTheWorldPointUnderTheCursor)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(1000, 500);
    for (float factor : {0.9f, 1.1f, 0.9f, 0.9f})
    {
        // The point lies off the middle, at about (400, 260) in the first round, so a zoom about
        // the window's centre would move it. CameraInfo is made again after the zoom to convert
        // with the new window.
        Vector3 const before = CameraInfo(*camera).ConvertMouseToWorldSpace(700, 120);
        camera->ZoomAt(700, 120, factor);
        Vector3 const after = CameraInfo(*camera).ConvertMouseToWorldSpace(700, 120);
        EXPECT_NEAR(before.x, after.x, 1e-3);
        EXPECT_NEAR(before.y, after.y, 1e-3);
    }
}

// Without a viewport size a pixel has no place in the window, so the call must leave the window
// alone.
TEST(Camera, ZoomWithoutViewportChangesNothing)
{
    auto camera = CreateCamera();
    camera->ZoomAt(10, 10, 0.9f);
    ExpectWindow({-500, 500, -500, 500, 0, 100}, camera->GetWindow());
}

// The centre is compared in view space: the world point does not move, but its place on screen
// would if the camera turned about another point.
TEST(Camera, RotationKeepsTheRotationCentreInPlace)
{
    auto camera = CreateCamera();
    camera->SetRotationCenter({10, 20, 30});
    MMPoint3d<double> before(10, 20, 30);
    camera->GetViewMatrix().Transform(before, false);
    camera->Rotate(25, -40);
    MMPoint3d<double> after(10, 20, 30);
    camera->GetViewMatrix().Transform(after, false);
    EXPECT_NEAR(before.x, after.x, 1e-9);
    EXPECT_NEAR(before.y, after.y, 1e-9);
    EXPECT_NEAR(before.z, after.z, 1e-9);
    // 90 pixels to the right turn the top view a quarter turn about the view's y axis.
    auto turned = CreateCamera();
    turned->Rotate(90, 0);
    ExpectVector({1, 0, 0}, turned->GetViewDirection(), 1e-9);
}

// The rotation by -90 gives the front view, looking along +Y, while the translation of (5, 6, 7)
// must vanish. The array starts at 1 so that zeros left unwritten would be noticed.
TEST(Camera, SetOrientationDropsTranslation)
{
    auto camera = CreateCamera();
    MMTransformMatrix m;
    m.MakeRotationZYX(-90, 0, 0);
    m.AddTranslation(MMPoint3d<double>(5, 6, 7));
    camera->SetOrientation(m);
    double t[3] = {1, 1, 1};
    camera->GetViewMatrix().GetTranslation(t);
    EXPECT_EQ(0.0, t[0]);
    EXPECT_EQ(0.0, t[1]);
    EXPECT_EQ(0.0, t[2]);
    ExpectVector({0, 1, 0}, camera->GetViewDirection());
}

TEST(CameraInfo, ScaleAndMouseConversion)
{
    auto camera = CreateCamera();
    camera->SetViewportSize(1000, 500);
    CameraInfo const info(*camera);
    EXPECT_NEAR(1.0, info.GetWindowToWorldScale(), 1e-9); // half of 2000 mm over 1000 px
    // Pixel (0, 0) is the upper left corner, so y runs down on screen and up in the world. The
    // depth is replaced by 0 because it is not under test here.
    ExpectVector({-1000, 500, 0}, {info.ConvertMouseToWorldSpace(0, 0).x, info.ConvertMouseToWorldSpace(0, 0).y, 0});
    Vector3 const middle = info.ConvertMouseToWorldSpace(500, 250);
    EXPECT_NEAR(0.0, middle.x, 1e-9);
    EXPECT_NEAR(0.0, middle.y, 1e-9);
    // A CameraInfo made without a camera has a scale of zero, which callers must not divide by.
    EXPECT_EQ(0.0, CameraInfo().GetWindowToWorldScale());
}

struct WheelCase
{
    float delta;
    float factor;
};

class Wheel : public testing::TestWithParam<WheelCase>
{
};

// The pointer is in the middle of the viewport, so the window stays symmetric: a positive delta
// gives 450 on each side and a negative one 550. A delta of zero counts as negative.
TEST_P(Wheel, OnlyTheSignOfTheDeltaCounts)
{
    // The mutex and the camera are declared before the interaction that uses them, so they are
    // destroyed after it.
    std::mutex lock;
    auto camera = CreateCamera();
    auto interaction = CreateCameraInteraction(*camera, lock);
    interaction->SetViewportSize(100, 100);
    interaction->Zoom(50, 50, GetParam().delta);
    float const half = 500 * GetParam().factor;
    ExpectWindow({-half, half, -half, half, 0, 100}, camera->GetWindow(), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Deltas, Wheel,
                         testing::Values(WheelCase{120, 0.9f}, WheelCase{1, 0.9f}, WheelCase{0, 1.1f},
                                         WheelCase{-120, 1.1f}));

TEST(CameraInteraction, RepeatedZoomHasNoLimit)
{
    std::mutex lock;
    auto camera = CreateCamera();
    auto interaction = CreateCameraInteraction(*camera, lock);
    interaction->SetViewportSize(100, 100);
    for (int i = 0; i < 100; ++i)
        interaction->Zoom(50, 50, 1);
    // About 0.0133, so a lower limit on the window size would show up here.
    float const half = 500 * std::pow(0.9f, 100);
    ExpectWindow({-half, half, -half, half, 0, 100}, camera->GetWindow(), 1e-3f);
}

// At 2 mm per pixel, moving the mouse right shifts the window left and moving it down shifts the
// window up, so the scene follows the pointer. Going back to the first point must restore the
// window.
TEST(CameraInteraction, PanFollowsTheMouseAndReturnsHome)
{
    std::mutex lock;
    auto camera = CreateCamera();
    auto interaction = CreateCameraInteraction(*camera, lock);
    interaction->SetViewportSize(1000, 500);
    interaction->Pan(true, 100, 100);
    EXPECT_EQ(ICameraInteraction::Panning, interaction->GetState());
    interaction->Pan(false, 200, 150); // 100 px right, 50 px down: 200 mm and 100 mm
    ExpectWindow({-1200, 800, -400, 600, 0, 100}, camera->GetWindow());
    interaction->Pan(false, 100, 100);
    ExpectWindow({-1000, 1000, -500, 500, 0, 100}, camera->GetWindow());
    interaction->EndInteraction();
    EXPECT_EQ(ICameraInteraction::None, interaction->GetState());
    interaction->Pan(false, 300, 300); // not panning: nothing happens
    ExpectWindow({-1000, 1000, -500, 500, 0, 100}, camera->GetWindow());
}

// Each move turns by the distance from the point before it. Measured from the press at x = 10, the
// two moves would add 45 and 90 degrees, and the final direction would be wrong.
TEST(CameraInteraction, RotateTurnsByTheStepsSinceTheLastPoint)
{
    std::mutex lock;
    auto camera = CreateCamera();
    auto interaction = CreateCameraInteraction(*camera, lock);
    interaction->Rotate(false, 50, 0); // not rotating yet
    ExpectVector({0, 0, -1}, camera->GetViewDirection());
    interaction->Rotate(true, 10, 10);
    EXPECT_EQ(ICameraInteraction::Rotating, interaction->GetState());
    interaction->Rotate(false, 55, 10);
    interaction->Rotate(false, 100, 10); // 45 + 45 degrees about the view's y axis
    ExpectVector({1, 0, 0}, camera->GetViewDirection(), 1e-6);
    interaction->Pan(true, 0, 0); // a new start replaces the state
    EXPECT_EQ(ICameraInteraction::Panning, interaction->GetState());
}

} // namespace
