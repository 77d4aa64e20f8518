// The layer preview in the real program: a 20 mm cube sliced by the real build processor, shown from the
// front, stepped through with the preview controls' keys. The pictures are checked for red contours and
// green infill, and for the cut: nothing drawn above the current layer.
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/PartDatabase.h"
#include "app/operations/Autoplacement.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace ViewsTest
{
namespace
{

/// An ASCII STL of an axis-aligned box from (x, y, 0) with the given edge lengths (millimetres).
void WriteBox(std::string const& path, double x, double y, double size)
{
    double const X[2] = {x, x + size}, Y[2] = {y, y + size}, Z[2] = {0.0, size};
    auto corner = [&](int i) { return std::array<double, 3>{X[i & 1], Y[(i >> 1) & 1], Z[(i >> 2) & 1]}; };
    // Two triangles per face, wound outwards.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::ofstream out(path);
    out << "solid box\n";
    for (auto const& f : faces)
        for (auto const& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}})
        {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (int const i : t)
            {
                auto const p = corner(i);
                out << "   vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
            }
            out << "  endloop\n endfacet\n";
        }
    out << "endsolid box\n";
}

/// What of the preview's colours a picture shows inside `area`, leaving out the controls' own panels.
struct PathPixels
{
    int red = 0;
    int green = 0;
    int top = INT_MAX; ///< the highest row (smallest y) that shows a path
};

PathPixels CountPaths(QImage const& image, QRect const& area, std::vector<QRect> const& skipped)
{
    PathPixels found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            QPoint const p(x, y);
            bool inPanel = false;
            for (QRect const& r : skipped)
                inPanel = inPanel || r.contains(p);
            if (inPanel)
                continue;
            QColor const c = image.pixelColor(p);
            // Shaded tubes: one channel clearly ahead of both others.
            bool const red = c.red() > 80 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
            bool const green = c.green() > 80 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
            found.red += red;
            found.green += green;
            if (red || green)
                found.top = std::min(found.top, y);
        }
    return found;
}

QRect PixelRect(QQuickItem const* item)
{
    return item == nullptr ? QRect() : SceneRect(*item).toAlignedRect();
}

int Published(ProgramDriver& driver, char const* name)
{
    auto* map = driver.ContextProperty("m_slice_vectors").value<QObject*>();
    QObject* entry = nullptr;
    if (map != nullptr)
        QMetaObject::invokeMethod(map, "get", Q_RETURN_ARG(QObject*, entry), Q_ARG(QString, QString(name)));
    return entry != nullptr ? entry->property("m_value").toInt() : -1;
}

/// Gives the build processor one profile of each kind and waits until the choosers can offer them.
void ProvideProfiles(ProgramDriver& driver, ApplicationContext& context)
{
    Printer::IDuzedIzirovora& client = context.GetPrinterClient();
    std::string const folder = PlatformServices::GetUserDataFolder(true) + "/Profiles/";
    std::filesystem::create_directories(folder);
    FabrivoBuildParameters::ParameterDatabase profiles;
    profiles.GetSlicing().GetProfile("Slice", true);
    profiles.GetStrategy().GetProfile("Strategy", true);
    profiles.GetSupport().GetProfile("Support", true);
    profiles.GetMaterial().GetProfile("PLA", true);
    // The printer's own copy too, which a later selection of the same printer loads.
    ASSERT_TRUE(profiles.Save(folder + "fdm.bpprof", false));
    ASSERT_TRUE(profiles.Save(folder + client.GetPrinterSelectionModel().GetSelectedPrinter() + ".bpprof", false));
    client.RequestBuildParameters(folder + "fdm.bpprof");
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            auto const parameters = client.GetBuildParameters();
            if (parameters.empty())
                return false;
            for (auto const& parameter : parameters)
                if (parameter.options.empty())
                    return false;
            return true;
        },
        30000))
        << "every profile kind has a profile";
}

struct LayerPicture
{
    QImage image;
    PathPixels paths;
};

TEST(PreviewScenario, StepsThroughTheLayersOfASlicedCube)
{
    std::string const input = ScratchFolder() + "cube.stl";
    WriteBox(input, 110, 110, 20);
    int const result = RunProgram(
        [&](ProgramDriver& driver) {
            ApplicationContext& context = driver.Session().context;
            ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }));
            // The part is placed on the bed of the selected printer: import it once there is one.
            Printer::IDuzedIzirovora& client = context.GetPrinterClient();
            ASSERT_TRUE(driver.WaitFor(
                [&] {
                    return !client.GetPrinterSelectionModel().GetSelectedPrinter().empty() &&
                           context.GetSelectedPlatform().values[1] > 0;
                },
                30000))
                << "a printer with a bed is selected";
            driver.Invoke(ImportCommand({input}));
            ASSERT_TRUE(driver.WaitFor([&] { return context.GetPartDatabase().GetVisibleParts().size() == 1; }, 60000))
                << "the cube is imported";
            ASSERT_TRUE(WaitForOperationsToEnd(driver));
            EXPECT_FALSE(DismissWarning(driver)) << "no warning on the way";
            ProvideProfiles(driver, context);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());

            // The print page offers the profiles the build processor reported.
            ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
            QQuickItem* button = driver.WaitForItem("printPreviewButton");
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(driver.WaitFor([&] { return driver.Find("noProfilesText") == nullptr ||
                                                    !driver.Find("noProfilesText")->isVisible(); }))
                << "every chooser has a profile";
            QQuickItem* print = driver.Find("printButton");
            ASSERT_NE(print, nullptr);
            EXPECT_TRUE(print->isVisible());
            EXPECT_TRUE(QRectF(0, 0, driver.Window().width(), driver.Window().height()).contains(SceneRect(*print)))
                << "the print button is in view without scrolling";
            EXPECT_FALSE(IsBlank(driver.Screenshot("main-window-print-page.png")));
            ASSERT_TRUE(driver.Click(button));
            auto* active = driver.ContextProperty("m_preview_active").value<QObject*>();
            ASSERT_NE(active, nullptr);
            ASSERT_TRUE(driver.WaitForProperty(active, "m_value", true, 300000)) << "the preview is shown";
            int const layers = Published(driver, "m_slice_total");
            ASSERT_EQ(layers, 100) << "20 mm in 0.2 mm layers";

            // From the side and above, so that each layer's infill shows and higher layers lie higher on
            // the screen; zoomed onto the (selected) cube.
            driver.Invoke("View.Isometric");
            driver.Invoke("View.ZoomSelection");
            // The camera reaches the render thread with a later frame: wait until two frames agree.
            QImage previous;
            EXPECT_TRUE(driver.WaitFor([&] {
                driver.WaitForFrame();
                QImage const now = driver.Window().grabWindow();
                bool const settled = !previous.isNull() && now == previous;
                previous = now;
                return settled;
            }));
            QQuickItem* controls = driver.WaitForItem("previewControls");
            ASSERT_NE(controls, nullptr) << "the main window shows the preview controls";
            ASSERT_TRUE(driver.WaitFor([&] { return controls->hasActiveFocus(); })) << "the controls take the keys";
            QQuickItem* view = driver.Find("view3D");
            std::vector<QRect> const panels{PixelRect(driver.Find("previewLegend")),
                                            PixelRect(driver.Find("previewLayerPanel"))};
            QQuickItem* label = driver.Find("layerLabel");
            ASSERT_NE(label, nullptr);

            // End and Home reach the ends; Page Up and Up climb from the first layer to the others.
            auto show = [&](int layer, QString const& file) {
                driver.Key(layer == layers ? Qt::Key_End : Qt::Key_Home);
                if (layer != layers)
                {
                    for (int i = 1; i + 10 <= layer; i += 10)
                        driver.Key(Qt::Key_PageUp);
                    for (int i = Published(driver, "m_slice_current"); i < layer; ++i)
                        driver.Key(Qt::Key_Up);
                }
                EXPECT_EQ(Published(driver, "m_slice_current"), layer);
                EXPECT_TRUE(driver.WaitForProperty(label, "text", QString("Layer %1 / %2").arg(layer).arg(layers)));
                LayerPicture picture;
                picture.image = driver.Screenshot(file);
                EXPECT_FALSE(IsBlank(picture.image)) << file.toStdString();
                picture.paths = CountPaths(picture.image, PixelRect(view), panels);
                return picture;
            };
            LayerPicture const last = show(layers, "preview-last-layer.png");
            LayerPicture const middle = show(layers / 2, "preview-middle-layer.png");
            LayerPicture const first = show(1, "preview-first-layer.png");

            EXPECT_GT(middle.paths.red, 100) << "red contours at the middle layer";
            EXPECT_GT(middle.paths.green, 100) << "green infill at the middle layer";
            ASSERT_LT(last.paths.top, INT_MAX) << "the last layer shows paths";
            ASSERT_LT(middle.paths.top, INT_MAX);
            // The upper half of the cube, drawn at the last layer, lies above the middle layer's paths.
            int const cubeHeight = middle.paths.top - last.paths.top;
            EXPECT_GT(cubeHeight, 20) << "nothing is drawn above the cut at the middle layer";
            EXPECT_GT(first.paths.red, 0) << "the first layer is drawn";
            EXPECT_GT(first.paths.top, middle.paths.top + cubeHeight / 2) << "the first layer lies at the bottom";
            std::cout << "path pixels red/green, top row: first " << first.paths.red << "/" << first.paths.green
                      << ", " << first.paths.top << "; middle " << middle.paths.red << "/" << middle.paths.green
                      << ", " << middle.paths.top << "; last " << last.paths.red << "/" << last.paths.green << ", "
                      << last.paths.top << "\n";

            // The page's exit button leaves the preview.
            EXPECT_TRUE(driver.Click(button));
            EXPECT_TRUE(driver.WaitForProperty(active, "m_value", false));
            EXPECT_EQ(driver.Find("previewControls"), nullptr);
        });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
