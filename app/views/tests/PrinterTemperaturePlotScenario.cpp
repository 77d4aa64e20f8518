// The temperature plot of the real program: the build processor connects to the scripted printer on a
// pseudo-terminal, both heaters warm slowly, the plot on the printer page follows the history, and a
// disconnect starts a fresh one.
#include "ScenarioSupport.h"

#include "app/coreqt/ApplicationContextQt.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "SpawnFakePrinter.h"

namespace ViewsTest
{
namespace
{

/// The scripted printer of the printer host's tests, its heaters warming by `rate` °C a second.
class HeatingPrinter
{
public:
    HeatingPrinter(std::filesystem::path const& folder, double rate)
    {
        std::filesystem::path const script = std::filesystem::path(TREV_VIEWS_TESTDATA) / ".." / "server" /
                                             "printer" / "tests" / "tools" / "fake_printer.py";
        std::filesystem::create_directories(folder);
        try
        {
            auto spawned =
                PrinterTest::SpawnFakePrinter({"/usr/bin/python3", script.string(), "--fixture",
                                               folder.string(), "--heat-rate", std::to_string(rate)});
            _pid = spawned.pid;
            port = spawned.port;
        }
        catch (std::exception const& e)
        {
            error = e.what();
        }
        // The build processor, started by the program, looks for serial ports in the fixture tree.
        ::setenv("FABRIVO_SYSFS_ROOT", (folder / "sys").c_str(), 1);
        ::setenv("FABRIVO_DEV_ROOT", (folder / "dev").c_str(), 1);
    }
    ~HeatingPrinter()
    {
        ::unsetenv("FABRIVO_SYSFS_ROOT");
        ::unsetenv("FABRIVO_DEV_ROOT");
        if (_pid > 0)
        {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    HeatingPrinter(HeatingPrinter const&) = delete;
    HeatingPrinter& operator=(HeatingPrinter const&) = delete;

    std::string port;
    std::string error;

private:
    pid_t _pid = -1;
};

QVariant Evaluate(ProgramDriver& driver, QString const& expression)
{
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr, expression);
    QVariant const value = qml.evaluate();
    return qml.hasError() ? QVariant() : value;
}

void SetValue(ProgramDriver& driver, QString const& map, QString const& path, QVariant const& value)
{
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr,
                       map + path + " = " + value.toString());
    qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << (map + path).toStdString() << ": "
                                 << qml.error().toString().toStdString();
}

void Invoke(ProgramDriver& driver, QString const& map, QString const& path)
{
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr, map + path + ".Invoke()");
    qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << (map + path).toStdString();
}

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
    HeatingPrinter printer(std::filesystem::path(ScratchFolder()) / "printer", 2.5);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        QString const creation = "m_printer_creation_view_model.get";
        QString const control = "m_printer_control.get";
        QString const selection = "m_printer_selection_view_model.get";
        // The printer list arrives once the build processor has loaded its configuration.
        ASSERT_TRUE(driver.WaitFor(
            [&] { return Evaluate(driver, selection + "(\"m_printer_option\").m_list.length").toInt() > 0; },
            60000));

        // A Marlin printer driven over its port, as the printer page's editor makes one.
        SetValue(driver, creation, "(\"m_name\").m_value", "\"Bench\"");
        SetValue(driver, creation, "(\"m_firmware\").m_selected_index", 0);
        SetValue(driver, creation, "(\"m_number_of_extruders\").m_selected_index", 0);
        SetValue(driver, creation, "(\"m_baudrate\").m_value", 115200);
        SetValue(driver, creation, "(\"m_direct_communication\").m_value", "true");
        for (char const* axis : {"m_x_size", "m_y_size", "m_z_size"})
            SetValue(driver, creation, QString("(\"%1\").m_value").arg(axis), 200);
        Invoke(driver, creation, "(\"m_create_printer\")");
        int bench = -1;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                bench =
                    Evaluate(driver, selection + "(\"m_printer_option\").m_list.indexOf(\"Bench\")").toInt();
                return bench >= 0;
            },
            20000));
        SetValue(driver, selection, "(\"m_printer_option\").m_selected_index", bench);
        Invoke(driver, selection, "(\"m_confirm_selection\")");

        // Open the printer page and connect through its controls.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
        Invoke(driver, control, "(\"m_refresh_ports_list\")");
        int port = -1;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                port = Evaluate(driver, control + QString("(\"m_ports\").m_list.indexOf(\"%1\")")
                                                      .arg(QString::fromStdString(printer.port)))
                           .toInt();
                return port >= 0;
            },
            20000))
            << printer.port;
        SetValue(driver, control, "(\"m_ports\").m_selected_index", port);
        // The page's connect button may lie below the window's edge; its action is what it invokes.
        ASSERT_TRUE(driver.WaitForItem("connectButton") != nullptr);
        Invoke(driver, control, "(\"m_printer_connect\")");
        ASSERT_TRUE(
            driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 4; }, 30000))
            << "state " << Evaluate(driver, "m_printer_state.m_value").toInt();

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
