// The Printers page as a user meets it: three firmware choices, a width and a baud rate typed in, a connect
// and a restart. At each step the page shows what the program holds: the firmware and the baud rate the
// next connect uses, the platform that Move → Center and the placement use, and what the printer database
// keeps at quit.
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/operations/Autoplacement.h"

#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace ViewsTest
{
namespace
{

QQuickItem* PrintersPage(ProgramDriver& driver)
{
    return driver.Find("printerPage");
}

/// What the page's editor shows.
struct PageShows
{
    std::string firmware;
    int width = -1;
    std::string baud;
};

PageShows ShownOnThePage(ProgramDriver& driver)
{
    PageShows shown;
    shown.firmware = driver.Find("firmwareCombo")->property("currentText").toString().toStdString();
    shown.width = driver.Find("xSize")->property("value").toInt();
    shown.baud = driver.Find("baudRate")->property("text").toString().toStdString();
    return shown;
}

/// The width of the platform that Move → Center and the placement use.
double PlacementWidth(ProgramDriver& driver)
{
    PlatformInfo const& platform = driver.Session().context.GetSelectedPlatform();
    return platform.values[1] - platform.values[0];
}

/// Waits until the program holds and the page shows `firmware`, `width` and `baud` for the shown printer.
/// Call under ASSERT_NO_FATAL_FAILURE.
void ExpectAgreement(ProgramDriver& driver, std::string const& firmware, int width, int baud,
                     char const* step)
{
    bool const held = driver.WaitFor(
        [&] {
            return PrinterShown(driver, "m_firmware") == firmware &&
                   PrinterShown(driver, "m_x_size") == std::to_string(width) &&
                   PrinterShown(driver, "m_baudrate") == std::to_string(baud);
        },
        20000);
    EXPECT_TRUE(held) << step << ": the program holds " << PrinterShown(driver, "m_firmware") << ", "
                      << PrinterShown(driver, "m_x_size") << " mm, " << PrinterShown(driver, "m_baudrate");
    driver.WaitForFrame();
    PageShows const shown = ShownOnThePage(driver);
    EXPECT_EQ(shown.firmware, firmware) << step << ": the page";
    EXPECT_EQ(shown.width, width) << step << ": the page";
    EXPECT_EQ(shown.baud, std::to_string(baud)) << step << ": the page";
    EXPECT_EQ(PlacementWidth(driver), width) << step << ": the platform of the placement";
}

/// Types `text` into the page's field `objectName` as a user does: a click into it, all selected, the
/// text, Enter.
void TypeInto(ProgramDriver& driver, QString const& objectName, QString const& text)
{
    QQuickItem* field = driver.Find(objectName);
    ASSERT_NE(field, nullptr) << objectName.toStdString();
    ASSERT_TRUE(driver.Click(field));
    driver.Key(Qt::Key_A, Qt::ControlModifier);
    driver.Type(text);
    driver.Key(Qt::Key_Return);
}

/// The printer database the build processor kept at quit, as text (it writes UTF-16).
std::string KeptPrinterDatabase()
{
    for (auto const& entry : std::filesystem::recursive_directory_iterator(ScratchFolder() + "program/data"))
        if (entry.path().filename() == "printers.xml")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string text;
            for (char c : bytes)
                if (c != '\0' && static_cast<unsigned char>(c) < 0x80)
                    text += c;
            return text;
        }
    return {};
}

/// The value of `element` in the record of `printer` in the kept database; empty when missing.
std::string Kept(std::string const& database, std::string const& printer, std::string const& element)
{
    std::size_t const begin = database.find("<Printer name=\"" + printer + "\">");
    if (begin == std::string::npos)
        return {};
    std::size_t const end = database.find("</Printer>", begin);
    std::smatch found;
    std::string const record = database.substr(begin, end - begin);
    if (!std::regex_search(record, found, std::regex("<" + element + ">([^<]*)</" + element + ">")))
        return {};
    return found[1];
}

/// The serial speed the fake printer saw the host set; empty before a connect.
std::string SpeedSeen(std::filesystem::path const& file)
{
    std::ifstream in(file);
    std::string speed;
    in >> speed;
    return speed;
}

TEST(PrintersPageScenario, ThePageShowsWhatTheNextConnectThePlacementAndTheNextStartUse)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "marlin-printer";
    std::filesystem::path const speed = folder / "speed";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(speed);
    // A Marlin printer: it answers only a connect that talks Marlin.
    ScriptedPrinter printer(folder, 1000.0, 0, {"--baud-file", speed.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string name;
    int result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        name = PrintersPage(driver)->property("shownName").toString().toStdString();
        int const width = std::stoi(PrinterShown(driver, "m_x_size"));
        int const baud = std::stoi(PrinterShown(driver, "m_baudrate"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Repetier", width, baud, "the built-in printer"));

        // Three firmware choices, each shown as soon as the program holds it.
        ASSERT_NO_FATAL_FAILURE(ChooseFirmware(driver, "Marlin"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Marlin", width, baud, "Marlin chosen"));
        driver.Screenshot("printers-page-edits-marlin-chosen.png");
        ASSERT_NO_FATAL_FAILURE(ChooseFirmware(driver, "Repetier"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Repetier", width, baud, "Repetier chosen"));
        ASSERT_NO_FATAL_FAILURE(ChooseFirmware(driver, "Marlin"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Marlin", width, baud, "Marlin chosen again"));

        // A width and a baud rate typed in: applied at once, each keeping the other and the firmware.
        ASSERT_NO_FATAL_FAILURE(TypeInto(driver, "xSize", "236"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Marlin", 236, baud, "the width typed in"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(driver, "baudRate", "250000"));
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Marlin", 236, 250000, "the baud rate typed in"));
        // The firmware already shown, chosen again: nothing is undone.
        ASSERT_NO_FATAL_FAILURE(ChooseFirmware(driver, "Marlin"));
        ASSERT_NO_FATAL_FAILURE(
            ExpectAgreement(driver, "Marlin", 236, 250000, "the shown firmware chosen again"));
        driver.Screenshot("printers-page-edits-width-and-baud-typed.png");

        // The next connect talks Marlin at the speed shown.
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
        EXPECT_EQ(SpeedSeen(speed), "250000");
    });
    ASSERT_EQ(result, 0);
    std::string const database = KeptPrinterDatabase();
    ASSERT_FALSE(database.empty()) << "printers.xml";
    EXPECT_EQ(Kept(database, name, "Firmware"), "Marlin");
    EXPECT_EQ(Kept(database, name, "BaudRate"), "250000");
    EXPECT_EQ(Kept(database, name, "DeltaX"), "236");

    // The next start shows and uses what the quit kept.
    std::string const kept = ScratchFolder() + "kept";
    KeepUserFolders(kept);
    std::filesystem::remove(speed);
    result = RunProgram(
        [&](ProgramDriver& driver) {
            ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
            EXPECT_EQ(PrintersPage(driver)->property("shownName").toString().toStdString(), name);
            ASSERT_NO_FATAL_FAILURE(ExpectAgreement(driver, "Marlin", 236, 250000, "after a restart"));
            QImage const shot = driver.Screenshot("printers-page-edits-after-a-restart.png");
            // The selected printer's row, in a window that is not the active one: its name can be read.
            int const shownIndex = PrintersPage(driver)->property("shownIndex").toInt();
            QQuickItem* row = driver.Find(QString("printer_%1").arg(shownIndex));
            ASSERT_NE(row, nullptr);
            QRect const area = SceneRect(*row).toRect().adjusted(2, 2, -2, -2);
            QColor const background = shot.pixelColor(area.topLeft());
            int const inked = area.width() * area.height() - CountColour(shot, area, background, 60);
            EXPECT_GT(inked, 50) << "pixels of the name in the selected row";
            ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
            EXPECT_EQ(SpeedSeen(speed), "250000");
        },
        {}, [&](std::string const& dataFolder) { RestoreUserFolders(kept, dataFolder); });
    EXPECT_EQ(result, 0);
    std::string const again = KeptPrinterDatabase();
    EXPECT_EQ(Kept(again, name, "Firmware"), "Marlin");
    EXPECT_EQ(Kept(again, name, "BaudRate"), "250000");
    EXPECT_EQ(Kept(again, name, "DeltaX"), "236");
}

} // namespace
} // namespace ViewsTest
