// The layer preview in the real program: a 20 mm cube sliced by the real build processor, shown from the
// front, stepped through with the preview controls' keys. The pictures are checked for red contours and
// green infill, and for the cut: nothing drawn above the current layer.
#include "PreviewSupport.h"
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
            ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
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
                WaitForTheStillFrame(driver);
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

            // A click on the view bar turns the camera and leaves the keys with the layer slider.
            ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Isometric")));
            driver.Key(Qt::Key_Up);
            EXPECT_TRUE(driver.WaitFor([&] { return Published(driver, "m_slice_current") == 2; }))
                << "the layer keys still work after a click on the view bar";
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
