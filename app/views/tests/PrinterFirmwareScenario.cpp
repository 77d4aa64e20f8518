// The printer's firmware as a user meets it: chosen once on the Printers page, it is what the next start
// shows and connects with; a connect with the wrong one says "Connecting…" until the answer, which names
// the other firmware to try and has its row in the operations list.
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ViewsTest
{
namespace
{

TEST(PrinterFirmwareScenario, TheFirmwareChosenOnThePrintersPageIsWhatTheNextStartShowsAndConnectsWith)
{
    // A Marlin printer; the printer selected at the first start runs Repetier by its built-in settings.
    ScriptedPrinter printer(std::filesystem::path(ScratchFolder()) / "marlin-printer", 1000.0);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        EXPECT_EQ(PrinterShown(driver, "m_firmware"), "Repetier") << "the built-in setting";
        ASSERT_NO_FATAL_FAILURE(ChooseFirmware(driver, "Marlin"));
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterShown(driver, "m_firmware") == "Marlin"; }, 20000))
            << "the build processor takes the choice";
        driver.Screenshot("printers-page-marlin-chosen.png");
    });
    ASSERT_EQ(result, 0);

    // The user's data as the quit left it: the printer database among it.
    std::string const kept = ScratchFolder() + "kept";
    KeepUserFolders(kept);
    result = RunProgram(
        [&](ProgramDriver& driver) {
            ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
            EXPECT_EQ(PrinterShown(driver, "m_firmware"), "Marlin");
            QQuickItem* combo = driver.Find("firmwareCombo");
            ASSERT_TRUE(driver.WaitForProperty(combo, "currentText", "Marlin"))
                << "the page shows the choice";
            driver.Screenshot("printers-page-after-a-restart.png");

            ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
            ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
            EXPECT_EQ(driver.Find("connectButton")->property("text").toString(), "Disconnect");
            driver.Screenshot("printer-connected-after-a-restart.png");
        },
        {}, [&](std::string const& dataFolder) { RestoreUserFolders(kept, dataFolder); });
    EXPECT_EQ(result, 0);
}

TEST(PrinterFirmwareScenario, AConnectWithTheWrongFirmwareSaysConnectingUntilTheAnswerNamesTheOther)
{
    ScriptedPrinter printer(std::filesystem::path(ScratchFolder()) / "marlin-printer", 1000.0);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ShowPrintersPage(driver));
        ASSERT_EQ(PrinterShown(driver, "m_firmware"), "Repetier")
            << "the selected printer's built-in setting";
        ASSERT_NO_FATAL_FAILURE(AskToConnectThroughThePrinterPage(driver, printer));
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        QQuickItem* button = driver.Find("connectButton");
        QObject* dialog = driver.FindObject("connectFailureDialog");
        ASSERT_TRUE(button != nullptr && dialog != nullptr);
        EXPECT_EQ(button->property("text").toString(), "Connecting…");
        // Until the answer the button says that the connect is under way, at every turn of the event loop.
        QString early;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                bool const answered = dialog->property("opened").toBool();
                QString const text = button->property("text").toString();
                if (!answered && text != "Connecting…" && early.isEmpty())
                    early = text;
                return answered;
            },
            60000))
            << "the answer";
        EXPECT_TRUE(early.isEmpty()) << "\"" << early.toStdString() << "\" before the answer";
        EXPECT_EQ(button->property("text").toString(), "Connect") << "with the answer";
        QQuickItem* hint = driver.Find("failureHint", dialog);
        ASSERT_NE(hint, nullptr);
        QString const said = hint->property("text").toString();
        EXPECT_TRUE(said.contains("talks to this printer as Repetier")) << said.toStdString();
        EXPECT_TRUE(said.contains("If the printer runs Marlin, choose Marlin")) << said.toStdString();

        // The failure's row, in view, says it.
        QQuickItem* row = nullptr;
        ASSERT_TRUE(driver.WaitFor([&] {
            for (QQuickItem* candidate : RowsTopDown(driver, "operationRow"))
                if (candidate->property("name").toString() == "Connecting to the printer.")
                    row = candidate;
            return row != nullptr && row->property("complete").toBool();
        }));
        EXPECT_TRUE(row->property("errorMessage").toString().contains("did not answer"))
            << row->property("errorMessage").toString().toStdString();
        QRectF const window(0, 0, driver.Window().width(), driver.Window().height());
        EXPECT_TRUE(window.contains(SceneRect(*row))) << "the row in view";
        driver.Screenshot("connect-with-the-wrong-firmware.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
