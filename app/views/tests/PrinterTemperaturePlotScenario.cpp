// The temperature plot of the real program: the build processor connects to the scripted printer on a
// pseudo-terminal, both heaters warm slowly, the plot on the printer page follows the history, and a
// disconnect starts a fresh one.
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QQuickItem>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace ViewsTest
{
namespace
{

/// Rows of the published history: time, bed, nozzle 1, in order.
struct Sample
{
    int time;
    int bed;
    int nozzle;
};
std::vector<Sample> History(ProgramDriver& driver)
{
    std::vector<Sample> samples;
    int const count = Evaluate(driver, "m_temperature_history.m_list.length").toInt();
    for (int i = 0; i < count; ++i)
    {
        QString const at = QString("m_temperature_history.m_list[%1].get(\"%2\").m_value").arg(i);
        samples.push_back({Evaluate(driver, at.arg("m_time")).toInt(),
                           Evaluate(driver, at.arg("m_bed")).toInt(),
                           Evaluate(driver, at.arg("m_nozzle_1")).toInt()});
    }
    return samples;
}

/// The lowest pixel of the nozzle's colour in column `x` of `area`, or -1.
int LowestNozzlePixel(QImage const& image, QRect const& area, int x)
{
    for (int y = area.bottom(); y >= area.top(); --y)
        if (CountColour(image, QRect(x, y, 1, 1), QColor("#1c7ed6"), 40) == 1)
            return y;
    return -1;
}

TEST(PrinterTemperaturePlotScenario, HeatingIsPlottedAndADisconnectStartsAFreshPlot)
{
    // Warming at 4 °C a second, the nozzle reaches 210 °C in under a minute: about 24 reports, one every two
    // seconds.
    ScriptedPrinter printer(std::filesystem::path(ScratchFolder()) / "printer", 4.0);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        QString const control = "m_printer_control.get";
        ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver));
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));

        // Heat the nozzle to 210 °C and the bed to 60 °C.
        SetValue(driver, control, "(\"m_nozzles\").m_list[0].get(\"m_target_temperature\").m_value", 210);
        SetValue(driver, control, "(\"m_platform_bed\").get(\"m_target_temperature\").m_value", 60);
        SetValue(driver, control, "(\"m_nozzles\").m_list[0].get(\"m_heating_enabled\").m_value", "true");
        SetValue(driver, control, "(\"m_platform_bed\").get(\"m_heating_enabled\").m_value", "true");
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                std::vector<Sample> const samples = History(driver);
                return !samples.empty() && samples.back().nozzle >= 209 && samples.back().bed >= 59;
            },
            180000))
            << "samples: " << History(driver).size();
        // A few more reports at the targets, and the plot's next drawing (at most once a second).
        driver.WaitFor([] { return false; }, 5000);

        std::vector<Sample> const samples = History(driver);
        ASSERT_GE(samples.size(), 20u);
        for (std::size_t i = 1; i < samples.size(); ++i)
        {
            EXPECT_GT(samples[i].time, samples[i - 1].time) << i;
            EXPECT_GE(samples[i].nozzle, samples[i - 1].nozzle - 1) << "the nozzle only warms: " << i;
        }
        EXPECT_LE(samples.front().nozzle, 60);
        EXPECT_NEAR(samples.back().nozzle, 210, 1);
        EXPECT_NEAR(samples.back().bed, 60, 1);

        ASSERT_TRUE(driver.Click(driver.WaitForItem("controlsTabButton")));
        driver.WaitFor([] { return false; }, 1500); // the plot draws at most once a second
        QQuickItem* canvas = nullptr;
        for (QQuickItem* item : driver.FindAll("temperatureCanvas"))
            if (item->isVisible())
                canvas = item;
        ASSERT_TRUE(canvas != nullptr);
        QImage const image = driver.Screenshot("printer-temperature-plot.png");
        ASSERT_FALSE(IsBlank(image));
        QRect const area = SceneRect(*canvas, image.devicePixelRatio()).toRect();
        // Where the history starts and ends on the plot's 10-minute axis.
        QQuickItem* plot = canvas->parentItem();
        int const left = plot->property("axisLeft").toInt(), margin = plot->property("margin").toInt();
        double const width = area.width() - left - margin;
        double const span = samples.back().time - samples.front().time;
        int const xFirst = area.left() + left + static_cast<int>(width * (1 - span / 600000.0)) + 2;
        int const xLast = area.right() - margin - 2;
        int const yFirst = LowestNozzlePixel(image, area, xFirst),
                  yLast = LowestNozzlePixel(image, area, xLast);
        ASSERT_GE(yFirst, 0) << "nozzle line at the first samples, x " << xFirst;
        ASSERT_GE(yLast, 0) << "nozzle line at the last samples, x " << xLast;
        EXPECT_LT(yLast, yFirst - 40) << "the nozzle line rises from left to right";

        QQuickItem* latest = nullptr;
        for (QQuickItem* item : driver.FindAll("latest_m_nozzle_1"))
            if (item->isVisible())
                latest = item;
        ASSERT_TRUE(latest != nullptr);
        EXPECT_TRUE(latest->property("text").toString().startsWith("Nozzle 1 210 / 210"))
            << latest->property("text").toString().toStdString();

        // A disconnect empties the history: the next connection starts a fresh plot.
        Invoke(driver, control, "(\"m_printer_disconnect\")");
        ASSERT_TRUE(
            driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 1; }, 30000));
        EXPECT_TRUE(driver.WaitFor([&] { return History(driver).empty(); }, 5000));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
