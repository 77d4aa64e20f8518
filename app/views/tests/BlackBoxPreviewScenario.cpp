// The layer preview as a user reaches it from outside the program: xdotool clicks the Print tab, the preview
// button and the view bar's Iso and Zoom, then steps the layers with keys; import takes the pictures from the
// X server, which show red walls and green infill at the middle layer and nothing above it.
#include "BlackBoxSupport.h"
#include "PreviewSupport.h"
#include "ScenarioSupport.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <climits>
#include <iostream>

namespace ViewsTest
{
namespace
{

TEST(BlackBoxPreviewScenario, LayersSteppedWithKeysThroughTheXServer)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    std::string const input = ScratchFolder() + "blackbox-cube.stl";
    WriteBox(input, 110, 110, 20);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        ProvideProfiles(driver, context);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // From the side and above, zoomed onto the (selected) cube, as the view bar's buttons set it; before the
        // preview, since a view bar button takes the keyboard focus from the preview's controls.
        for (char const* name : {"viewBar_View.Isometric", "viewBar_View.ZoomSelection"})
        {
            QQuickItem* viewButton = driver.WaitForItem(name);
            ASSERT_NE(viewButton, nullptr) << name;
            ASSERT_TRUE(ClickThroughX(driver, *viewButton)) << name;
        }
        QQuickItem* tab = driver.WaitForItem("tabPrint");
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(ClickThroughX(driver, *tab));
        QQuickItem* button = driver.WaitForItem("printPreviewButton", 30000);
        ASSERT_TRUE(driver.WaitFor([&] { return button != nullptr && button->isVisible() && button->isEnabled(); },
                                   30000));
        driver.WaitForFrame();
        ASSERT_TRUE(ClickThroughX(driver, *button));
        auto* active = driver.ContextProperty("m_preview_active").value<QObject*>();
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(active, "m_value", true, 300000)) << "the preview is shown";
        int const layers = Published(driver, "m_slice_total");
        ASSERT_EQ(layers, 100) << "20 mm in 0.2 mm layers";

        // The camera reaches the render thread with a later frame: wait until two frames agree.
        QImage previous;
        EXPECT_TRUE(driver.WaitFor(
            [&] {
                driver.WaitForFrame();
                QImage const now = driver.Window().grabWindow();
                bool const settled = !previous.isNull() && now == previous;
                previous = now;
                return settled;
            },
            30000));
        QQuickItem* controls = driver.WaitForItem("previewControls");
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return controls->hasActiveFocus(); }, 20000)) << "the controls take the keys";
        QQuickItem* view = driver.Find("view3D");
        ASSERT_NE(view, nullptr);
        std::vector<QRect> const panels{PixelRect(driver.Find("previewLegend")),
                                        PixelRect(driver.Find("previewLayerPanel"))};
        QQuickItem* label = driver.Find("layerLabel");
        ASSERT_NE(label, nullptr);

        struct Row
        {
            QStringList keys;
            int layer;
            char const* picture;
        };
        // Home, four Page Ups (1 to 41) and nine Ups reach the middle layer.
        QStringList toMiddle{"Home"};
        for (int i = 0; i < 4; ++i)
            toMiddle << "Page_Up";
        for (int i = 0; i < 9; ++i)
            toMiddle << "Up";
        PathPixels last;
        PathPixels middle;
        for (Row const& row : {Row{{"End"}, layers, "preview-last-layer"}, Row{toMiddle, layers / 2, "preview-middle-layer"}})
        {
            SCOPED_TRACE(row.picture);
            ASSERT_TRUE(KeyThroughX(driver, row.keys));
            ASSERT_TRUE(driver.WaitFor([&] { return Published(driver, "m_slice_current") == row.layer; }, 30000))
                << "at layer " << Published(driver, "m_slice_current");
            EXPECT_TRUE(driver.WaitForProperty(label, "text", QString("Layer %1 / %2").arg(row.layer).arg(layers),
                                               20000));
            WaitForTheStillFrame(driver);
            QImage const picture = PictureThroughX(driver, row.picture);
            ASSERT_FALSE(picture.isNull());
            EXPECT_FALSE(IsBlank(picture));
            (row.layer == layers ? last : middle) = CountPaths(picture, PixelRect(view), panels);
        }
        EXPECT_GT(middle.red, 100) << "red contours at the middle layer";
        EXPECT_GT(middle.green, 100) << "green infill at the middle layer";
        ASSERT_LT(last.top, INT_MAX) << "the last layer shows paths";
        ASSERT_LT(middle.top, INT_MAX);
        EXPECT_GT(middle.top - last.top, 20) << "nothing is drawn above the cut at the middle layer";
        std::cout << "path pixels red/green, top row: middle " << middle.red << "/" << middle.green << ", "
                  << middle.top << "; last " << last.red << "/" << last.green << ", " << last.top << "\n";

        // The page's exit button, clicked from outside, leaves the preview.
        ASSERT_TRUE(ClickThroughX(driver, *button));
        EXPECT_TRUE(driver.WaitForProperty(active, "m_value", false, 30000));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
