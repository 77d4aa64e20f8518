// The layer preview's legend in the real program, on a new user's default profiles: each colour the sliced
// part is drawn in has a row of the legend, and every row shown has a colour the part is drawn in (the
// shipped profiles draw the infill along contours, in teal).
#include "FirstStartSupport.h"
#include "PreviewSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/scene/PrintPreviewModel.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include <QColor>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <iostream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

QColor Swatch(SliceModel::EVectorType type)
{
    float r = 0, g = 0, b = 0, a = 0;
    GetVectorColor(type).Get(r, g, b, a);
    return QColor::fromRgbF(r, g, b, a);
}

bool SameColour(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

TEST(PreviewLegendScenario, TheLegendNamesTheColoursTheSlicedPartIsDrawnIn)
{
    std::string const input = ScratchFolder() + "legend-cube.stl";
    WriteBox(input, 90, 90, 20);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        auto& operations = context.GetOperationDatabase();
        std::size_t const before = operations.GetItems().size();
        ASSERT_TRUE(driver.Click(driver.WaitForItem("printPreviewButton")));
        // The click starts the preview's slicing, or the program says why it cannot.
        QObject* warning = driver.MapNode("m_notification_service", "m_notification_show");
        QObject* code = driver.MapNode("m_notification_service", "m_notification_code");
        ASSERT_NE(warning, nullptr);
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(driver.WaitFor(
            [&] { return operations.GetItems().size() > before || warning->property("m_value").toBool(); }, 60000))
            << "the click on the preview button starts nothing";
        ASSERT_FALSE(warning->property("m_value").toBool()) << "warning " << code->property("m_value").toInt();
        auto* active = driver.ContextProperty("m_preview_active").value<QObject*>();
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(active, "m_value", true, 300000)) << "the preview is shown";

        // The path kinds of every layer, and how many pieces each has.
        std::map<int, std::size_t> pieces;
        PrintPreviewModel const& model = context._GetMembers().printPreview->GetModel();
        for (SliceModel const& layer : model.layers)
            for (SliceModel::VectorBlock const& block : layer.GetBlocks())
                pieces[block.type] += block.vectors.size();
        ASSERT_FALSE(pieces.empty()) << "the preview holds paths";
        std::vector<QColor> drawn;
        for (auto const& [type, count] : pieces)
        {
            QColor const colour = Swatch(static_cast<SliceModel::EVectorType>(type));
            std::cout << "path kind " << type << ": " << count << " pieces, drawn in " << colour.name().toStdString()
                      << "\n";
            drawn.push_back(colour);
        }

        QQuickItem* legend = driver.WaitForItem("previewLegend");
        ASSERT_NE(legend, nullptr);
        // The rows shown.
        std::vector<QQuickItem*> swatches;
        for (char const* row : {"wallsAndSkins", "innerWalls", "hatchedInfill", "contourInfill", "support"})
        {
            QQuickItem* swatch = driver.Find(QString("legendSwatch_") + row);
            ASSERT_NE(swatch, nullptr) << row;
            if (swatch->isVisible())
                swatches.push_back(swatch);
        }
        ASSERT_FALSE(swatches.empty());
        for (QQuickItem* swatch : swatches)
        {
            QColor const colour = swatch->property("color").value<QColor>();
            QString const name = swatch->objectName().mid(QString("legendSwatch_").size());
            QQuickItem* text = driver.Find("legendText_" + name);
            ASSERT_NE(text, nullptr) << name.toStdString();
            std::cout << "legend: " << colour.name().toStdString() << " \"" << text->property("text").toString().toStdString()
                      << "\"\n";
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](QColor const& c) { return SameColour(c, colour); }))
                << "the legend's \"" << text->property("text").toString().toStdString() << "\" ("
                << colour.name().toStdString() << ") is a colour the part is not drawn in";
        }
        for (QColor const& colour : drawn)
            EXPECT_TRUE(std::any_of(swatches.begin(), swatches.end(),
                                    [&](QQuickItem* s) { return SameColour(s->property("color").value<QColor>(), colour); }))
                << colour.name().toStdString() << " has no row in the legend";
        driver.Invoke("View.Isometric");
        driver.Invoke("View.ZoomSelection");
        WaitForTheStillFrame(driver);
        driver.Screenshot("preview-legend.png");
    });
    EXPECT_EQ(result, 0);
}

/// Prints an item's rectangle in the window, for the record of a run.
void Report(char const* name, QQuickItem const* item)
{
    QRectF const r = item != nullptr ? SceneRect(*item) : QRectF();
    std::cout << name << ": " << r.x() << ", " << r.y() << " " << r.width() << " x " << r.height() << "\n";
}

/// The path pixels the 3-D view draws inside `area` (window pixels) of the picture, the view's own corner
/// where the axes are drawn left out.
int PathPixelsIn(QImage const& image, QRect const& area, QRect const& axes)
{
    PathPixels const found = CountPaths(image, area, {axes});
    return found.red + found.green;
}

// At the smallest window the preview's controls leave the part in view and do not cover each other: the layer
// slider, the path panel and the legend keep to the view's edges, clear of the part at its middle, the legend
// clear of the path count and the path slider's knob.
TEST(PreviewLegendScenario, AtTheSmallestWindowTheControlsLeaveThePartAndEachOtherInView)
{
    std::string const input = ScratchFolder() + "small-window-cube.stl";
    WriteBox(input, 100, 100, 40);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        QQuickWindow& window = driver.Window();
        window.resize(QSize(window.minimumWidth(), window.minimumHeight()));
        ASSERT_TRUE(driver.WaitFor([&] { return window.width() == 1024 && window.height() == 640; }))
            << window.width() << " x " << window.height();
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        EXPECT_FALSE(DismissWarning(driver)) << "no warning on the way";
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        QQuickItem* previewButton = driver.WaitForItem("printPreviewButton", 30000);
        ASSERT_NE(previewButton, nullptr);
        ASSERT_TRUE(
            driver.WaitFor([&] { return previewButton->isVisible() && previewButton->width() > 0; }, 30000));
        ASSERT_TRUE(driver.Click(previewButton));
        auto* active = driver.ContextProperty("m_preview_active").value<QObject*>();
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(active, "m_value", true, 300000)) << "the preview is shown";
        QQuickItem* controls = driver.WaitForItem("previewControls");
        ASSERT_NE(controls, nullptr);
        // The whole part, up to its last layer.
        ASSERT_TRUE(driver.WaitFor([&] { return controls->hasActiveFocus(); }))
            << "the controls take the keys";
        driver.Key(Qt::Key_End);
        ASSERT_TRUE(driver.WaitFor(
            [&] { return Published(driver, "m_slice_current") == Published(driver, "m_slice_total"); }));
        WaitForTheStillFrame(driver);

        QQuickItem* view = driver.Find("view3D");
        QQuickItem* panel = driver.Find("previewLayerPanel");
        QQuickItem* legend = driver.Find("previewLegend");
        QQuickItem* pathLabel = driver.Find("pathLabel");
        QQuickItem* pathSlider = driver.Find("pathSlider");
        QQuickItem* pathPanel = driver.Find("previewPathPanel");
        ASSERT_TRUE(view && panel && legend && pathLabel && pathSlider && pathPanel);
        auto* knob = pathSlider->property("handle").value<QQuickItem*>();
        ASSERT_NE(knob, nullptr);
        for (auto const& [name, item] :
             std::vector<std::pair<char const*, QQuickItem*>>{{"view", view},
                                                              {"layer panel", panel},
                                                              {"path panel", pathPanel},
                                                              {"legend", legend},
                                                              {"path label", pathLabel},
                                                              {"path slider", pathSlider},
                                                              {"its knob", knob}})
            Report(name, item);
        QImage const shown = driver.Screenshot("preview-smallest-window.png");

        // Every control inside the view, the legend clear of the path count and of the knob.
        QRectF const inView = SceneRect(*view);
        for (QQuickItem* item : {panel, legend, pathPanel})
            EXPECT_TRUE(inView.contains(SceneRect(*item)))
                << item->objectName().toStdString() << " inside the view";
        EXPECT_FALSE(SceneRect(*pathPanel).intersects(SceneRect(*panel)))
            << "the path panel and the layer panel overlap";
        EXPECT_FALSE(SceneRect(*pathPanel).intersects(SceneRect(*legend)))
            << "the path panel and the legend overlap";
        EXPECT_TRUE(SceneRect(*pathPanel).contains(SceneRect(*knob))) << "the knob inside its panel";
        EXPECT_FALSE(SceneRect(*legend).intersects(SceneRect(*pathLabel)))
            << "the legend covers the path count";
        EXPECT_FALSE(SceneRect(*legend).intersects(SceneRect(*knob)))
            << "the legend covers the path slider's knob";
        EXPECT_FALSE(SceneRect(*legend).intersects(SceneRect(*panel)))
            << "the legend and the layer panel overlap";
        // Where the panel and the legend lie, the view draws no part: both hidden, the same frame shows no
        // path there.
        QRect const axes =
            PixelRect(view).adjusted(PixelRect(view).width() - 140, 0, 0, -(PixelRect(view).height() - 140));
        controls->setOpacity(0.0);
        WaitForTheStillFrame(driver);
        QImage const bare = driver.Screenshot("preview-smallest-window-without-controls.png");
        controls->setOpacity(1.0);
        EXPECT_GT(PathPixelsIn(bare, PixelRect(view), axes), 100) << "the part is drawn";
        EXPECT_EQ(PathPixelsIn(bare, PixelRect(panel), axes), 0) << "the layer panel covers the part";
        EXPECT_EQ(PathPixelsIn(bare, PixelRect(legend), axes), 0) << "the legend covers the part";
        EXPECT_EQ(PathPixelsIn(bare, PixelRect(pathPanel), axes), 0) << "the path panel covers the part";
        EXPECT_FALSE(IsBlank(shown));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
