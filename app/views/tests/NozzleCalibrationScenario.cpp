// Nozzle calibration as a user meets it on a fresh install: the calibration blocks of a two-nozzle printer
// print on a two-hotend printer, the blocks are chosen and the finish says what the printer stores; a
// printer whose calibration file the install lacks keeps the first step and says why, and stores nothing.
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ViewsTest
{
namespace
{

std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QString Head(ProgramDriver& driver, char const* name)
{
    return Evaluate(driver, QString("m_head_calibration_view_model.get(\"%1\").m_value").arg(name))
        .toString();
}

/// Selects the printer `name` on the Printers page with a click on its row. Call under
/// ASSERT_NO_FATAL_FAILURE.
void ClickPrinter(ProgramDriver& driver, QString const& name)
{
    int index = -1;
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            index = Evaluate(driver, QString("m_printer_selection_view_model.get(\"m_printer_option\").m_list"
                                             ".indexOf(\"%1\")")
                                         .arg(name))
                        .toInt();
            return index >= 0;
        },
        20000))
        << name.toStdString();
    ASSERT_TRUE(driver.Click(driver.WaitForItem(QString("printer_%1").arg(index))));
    ASSERT_TRUE(
        driver.WaitFor([&] { return driver.Find("printerPage")->property("shownName").toString() == name; }));
}

/// Opens the Nozzles page of the printer tab. Call under ASSERT_NO_FATAL_FAILURE.
void ShowNozzlesPage(ProgramDriver& driver)
{
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
    QQuickItem* tab = driver.WaitForItem("nozzlesTabButton");
    ASSERT_TRUE(tab != nullptr && driver.WaitFor([&] { return tab->isEnabled(); }, 20000))
        << "the printer calibrates its nozzles";
    ASSERT_TRUE(driver.Click(tab));
    QQuickItem* page = driver.WaitForItem("nozzlesTab");
    ASSERT_TRUE(page != nullptr && driver.WaitFor([&] { return page->isVisible(); }));
    driver.WaitForFrame();
}

/// An install without one of its calibration files: the file is moved aside for the guard's life and put
/// back after. A file that a run ended before its guard left aside is put back first. Only this scenario
/// uses this file, which two of the built-in printers name.
class MissingCalibrationFile
{
public:
    explicit MissingCalibrationFile(std::filesystem::path const& file) : _file(file), _aside(file)
    {
        _aside += ".moved-aside";
        if (std::filesystem::exists(_aside) && !std::filesystem::exists(_file))
            std::filesystem::rename(_aside, _file);
        std::filesystem::rename(_file, _aside);
    }
    ~MissingCalibrationFile()
    {
        std::error_code ignored;
        std::filesystem::rename(_aside, _file, ignored);
    }
    MissingCalibrationFile(MissingCalibrationFile const&) = delete;
    MissingCalibrationFile& operator=(MissingCalibrationFile const&) = delete;

private:
    std::filesystem::path _file;
    std::filesystem::path _aside;
};

// With a two-nozzle printer chosen, a part's row offers the nozzle it prints with; a click moves it to the
// other nozzle, and the row shows what the part list holds.
TEST(NozzleCalibrationScenario, WithTwoNozzlesAPartRowChoosesItsNozzle)
{
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        ASSERT_NO_FATAL_FAILURE(ClickPrinter(driver, "Nordax Tarvik 2.0"));
        driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        QQuickItem* row = RowsTopDown(driver, "partListItem")[0];
        EXPECT_EQ(row->property("nozzleCount").toInt(), 2);
        QQuickItem* button = driver.WaitForItem("nozzleButton");
        ASSERT_NE(button, nullptr) << "the row offers the nozzle choice";
        ASSERT_TRUE(driver.WaitFor([&] { return button->isVisible(); }));
        // A part without a choice prints with the first nozzle; each click goes to the other one.
        for (int click = 0; click < 3; ++click)
        {
            int const now = row->property("printColor").toInt();
            EXPECT_EQ(button->property("text").toString(), now == 2 ? "2" : "1");
            int const next = now == 1 ? 2 : 1;
            ASSERT_TRUE(driver.Click(button));
            ASSERT_TRUE(driver.WaitFor([&] { return row->property("printColor").toInt() == next; }))
                << "the part list holds nozzle " << next << " after click " << click;
            EXPECT_TRUE(driver.WaitForProperty(button, "text", QString::number(next)));
            if (next == 2)
                driver.Screenshot("part-row-second-nozzle.png");
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(NozzleCalibrationScenario, OnAFreshInstallTheBlocksPrintOnBothNozzlesAndTheFinishSaysWhatItStores)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "two-hotends";
    std::filesystem::path const record = folder / "record.txt";
    ScriptedPrinter printer(folder, 1000.0, 0,
                            {"--mode", "repetier", "--hotends", "2", "--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        ASSERT_NO_FATAL_FAILURE(ClickPrinter(driver, "Nordax Tarvik 2.0"));
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
        ASSERT_TRUE(WaitForOperationsToEnd(driver)) << "the connect's row";
        ASSERT_NO_FATAL_FAILURE(ShowNozzlesPage(driver));
        EXPECT_FALSE(driver.Find("finishCalibration")->isVisible()) << "nothing to finish before the blocks";
        ASSERT_TRUE(driver.Click(driver.Find("printCalibrationParts")));
        ASSERT_TRUE(WaitWhileAdvancing(
            driver, [&] { return Head(driver, "m_blocks_state") != "1"; },
            [&] { return OperationsProgress(driver) + static_cast<double>(ReadText(record).size()); }, 30000))
            << "the print of the blocks";
        ASSERT_EQ(Head(driver, "m_blocks_state"), "2") << Head(driver, "m_calibration_message").toStdString();
        QQuickItem* blocks = driver.Find("blocks_x");
        ASSERT_TRUE(blocks != nullptr && driver.WaitFor([&] { return blocks->isVisible(); }));
        driver.Screenshot("nozzle-calibration-blocks-printed.png");

        // The fifth X block and the third Y block, then the finish.
        ASSERT_TRUE(driver.Click(driver.Find("block_x_4")));
        ASSERT_TRUE(driver.Click(driver.Find("block_y_2")));
        ASSERT_TRUE(driver.Click(driver.Find("finishCalibration")));
        QQuickItem* said = driver.Find("calibrationMessage");
        ASSERT_TRUE(said != nullptr && driver.WaitFor([&] { return said->isVisible(); }));
        EXPECT_EQ(
            said->property("text").toString().toStdString(),
            "Calibration finished: the printer stores the nozzle offset of X block 5 and Y block 3 in its "
            "memory.");
        // The printer gets the offsets it reported moved by the chosen steps (-61 and -61).
        ASSERT_TRUE(driver.WaitFor([&] { return ReadText(record).find("P335") != std::string::npos; }, 30000))
            << "the offsets stored";
        driver.Screenshot("nozzle-calibration-finished.png");
    });
    EXPECT_EQ(result, 0);
    std::string const sent = ReadText(record);
    // Both nozzles were heated and printed with.
    EXPECT_NE(sent.find("M104 T0 S210"), std::string::npos);
    EXPECT_NE(sent.find("M104 T1 S210"), std::string::npos);
    EXPECT_NE(sent.find("\nT1\n"), std::string::npos);
    EXPECT_NE(sent.find("M206 T2 S-1280 P331"), std::string::npos) << "-1219 reported, step -61";
    EXPECT_NE(sent.find("M206 T2 S-24 P335"), std::string::npos) << "37 reported, step -61";
}

TEST(NozzleCalibrationScenario, APrinterWhoseFileIsMissingKeepsTheFirstStepAndSaysWhy)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "two-hotends";
    std::filesystem::path const record = folder / "record.txt";
    ScriptedPrinter printer(folder, 1000.0, 0,
                            {"--mode", "repetier", "--hotends", "2", "--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    // The program looks for its calibration files beside itself, here beside the test binary.
    std::filesystem::path const installed =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "calibration" / "calibration.gcode";
    ASSERT_TRUE(std::filesystem::exists(installed)) << "the build installs " << installed;
    MissingCalibrationFile const missing(installed);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        ASSERT_NO_FATAL_FAILURE(ClickPrinter(driver, "Nordax dual extruder"));
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
        ASSERT_TRUE(WaitForOperationsToEnd(driver)) << "the connect's row";
        ASSERT_NO_FATAL_FAILURE(ShowNozzlesPage(driver));
        ASSERT_TRUE(driver.Click(driver.Find("printCalibrationParts")));
        ASSERT_TRUE(driver.WaitFor([&] { return Head(driver, "m_blocks_state") == "3"; }, 30000))
            << Head(driver, "m_blocks_state").toStdString();
        QQuickItem* said = driver.Find("calibrationMessage");
        ASSERT_TRUE(said != nullptr && driver.WaitFor([&] { return said->isVisible(); }));
        QString const text = said->property("text").toString();
        EXPECT_TRUE(text.startsWith("The calibration blocks were not printed: ")) << text.toStdString();
        EXPECT_TRUE(text.contains("calibration/calibration.gcode")) << text.toStdString();
        EXPECT_FALSE(driver.Find("blocks_x")->isVisible());
        EXPECT_FALSE(driver.Find("finishCalibration")->isVisible());
        EXPECT_TRUE(driver.Find("printCalibrationParts")->isEnabled()) << "the print can be tried again";
        driver.Screenshot("nozzle-calibration-file-missing.png");
    });
    EXPECT_EQ(result, 0);
    std::string const sent = ReadText(record);
    EXPECT_EQ(sent.find("M206"), std::string::npos) << "nothing stored in the printer";
    EXPECT_EQ(sent.find("M205"), std::string::npos);
}

} // namespace
} // namespace ViewsTest
