// The real program quit while it works: during an import of fifty parts, during a slicing job of the
// build processor, during a print to the scripted printer and during an upload to a stand-in service that
// answers slowly, at moments drawn from a fixed seed. Each quit, with the teardown of everything, ends within
// 5 s; the print stops between two lines, and the service receives the upload at most once.
#include "ModelServiceStandIn.h"
#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"
#include "ReceivedLines.h"
#include "ShareSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace ViewsTest
{
namespace
{

/// Three moments (milliseconds after the work was started) for the case `salt`, the same in every run.
std::vector<int> Moments(unsigned salt)
{
    std::mt19937 random(146 + salt);
    std::vector<int> moments{0};
    moments.push_back(static_cast<int>(random() % 300));
    moments.push_back(300 + static_cast<int>(random() % 1500));
    return moments;
}

/// Runs the program, starts the work with `start` and quits `moment` ms later; the milliseconds from the quit
/// to the end of RunProgram.
long long QuitAfter(int moment, std::function<void(ProgramDriver&)> const& start)
{
    QElapsedTimer sinceQuit;
    int const result = RunProgram([&](ProgramDriver& driver) {
        start(driver);
        if (moment > 0)
            driver.WaitFor([] { return false; }, moment);
        sinceQuit.start();
    });
    EXPECT_EQ(result, 0);
    return sinceQuit.isValid() ? sinceQuit.elapsed() : -1;
}

/// Quits `work` at the three moments of `salt`, each in a program of its own (after `prepare`, when given,
/// has made what that program needs); each quit ends (within 5 s on a quiet machine), and `check`, when given, looks at what the
/// program left behind.
void ExpectQuickQuits(unsigned salt, char const* work, std::function<void(ProgramDriver&)> const& start,
                      std::function<bool(int)> const& prepare = {}, std::function<void(int)> const& check = {})
{
    for (int const moment : Moments(salt))
    {
        if (prepare && !prepare(moment))
            return;
        long long const took = QuitAfter(moment, start);
        std::cerr << "quit " << moment << " ms into " << work << ": ended after " << took << " ms\n";
        EXPECT_GE(took, 0) << moment;
        // Within 5 s on a quiet machine (the views bench holds it); a busy one only shows the time.
        if (TrevTest::kHoldTimingBounds)
        {
            EXPECT_LE(took, 5000) << moment;
        }
        if (check)
            check(moment);
    }
}

} // namespace

TEST(QuitScenario, QuitDuringAnImportOfFiftyPartsEndsWithinFiveSeconds)
{
    std::string const cube = TestDataFolder() + "/stl/cube_ascii.stl";
    ExpectQuickQuits(0, "the import", [&](ProgramDriver& driver) {
        driver.Invoke(ImportCommand(std::vector<std::string>(50, cube)));
    });
}

TEST(QuitScenario, QuitDuringASlicingJobEndsWithinFiveSeconds)
{
    std::string const input = ScratchFolder() + "cube.stl";
    WriteBox(input, 110, 110, 20);
    ExpectQuickQuits(1, "the slicing job", [&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        DismissWarning(driver);
        ProvideProfiles(driver, context);
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        QQuickItem* const button = driver.WaitForItem("printPreviewButton");
        ASSERT_TRUE(driver.WaitFor([&] { return button != nullptr && button->isEnabled(); }));
        ASSERT_TRUE(driver.Click(button));
    });
}

TEST(QuitScenario, QuitDuringAPrintToTheScriptedPrinterEndsWithinFiveSeconds)
{
    std::string const input = ScratchFolder() + "cube.stl";
    WriteBox(input, 90, 90, 20);
    // Heaters that reach their targets at once and moves of 5 ms each: the job streams for a while. A fresh
    // printer for each program.
    std::unique_ptr<ScriptedPrinter> printer;
    std::filesystem::path received;
    std::string unavailable;
    auto const prepare = [&](int moment) {
        printer.reset();
        std::filesystem::path const folder =
            std::filesystem::path(ScratchFolder()) / ("quit-printer-" + std::to_string(moment));
        received = folder / "received.log";
        printer = std::make_unique<ScriptedPrinter>(folder, 1000.0, 0.005,
                                                    std::vector<std::string>{"--received", received.string()});
        unavailable = printer->error;
        return unavailable.empty();
    };
    ExpectQuickQuits(2, "the print", [&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver));
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        ProvideProfiles(driver, context);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, *printer));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        QQuickItem* const print = driver.WaitForItem("printButton", 30000);
        ASSERT_TRUE(driver.WaitFor([&] { return print != nullptr && print->isVisible() && print->isEnabled(); }, 60000));
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 7; }, 300000))
            << "printing";
    }, prepare, [&](int moment) {
        // The print stopped between lines: the printer never got a line the program left half-sent.
        EXPECT_EQ(FirstUnwholeLine(received, printer->port), "") << "quit " << moment << " ms into the print";
    });
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
}

TEST(QuitScenario, QuitDuringAnUploadToASlowServiceEndsWithinFiveSecondsAndUploadsAtMostOnce)
{
    // The service reads the upload and answers it only after 8 s: every quit falls into the wait. A fresh
    // service for each program.
    std::unique_ptr<ModelService> service;
    auto const prepare = [&](int moment) {
        service.reset();
        service = std::make_unique<ModelService>(QString::fromStdString(ScratchFolder()) +
                                                 QStringLiteral("/quit-service-%1").arg(moment));
        if (!service->IsRunning())
            return false;
        WritePictures(*service);
        QJsonObject config = ServiceConfig(*service);
        QJsonObject routes = config.value("routes").toObject();
        QJsonObject slow = Body(QJsonDocument(QJsonObject{{"modelId", 4}}));
        slow.insert("delay", 8.0);
        routes.insert("POST /api/model/file", slow);
        config.insert("routes", routes);
        service->WriteConfig(config);
        setenv("TREV_MODEL_SERVICE_URL", service->BaseUrl().toUtf8().constData(), 1);
        return true;
    };
    ExpectQuickQuits(3, "the upload", [&](ProgramDriver& driver) {
        QQuickItem* const upload = OpenTheShareDialogSignedIn(driver);
        ASSERT_NE(upload, nullptr);
        ASSERT_TRUE(driver.Click(upload));
    }, prepare, [&](int moment) {
        EXPECT_LE(service->RequestsTo("/api/model/file").size(), 1u) << "quit " << moment << " ms into the upload";
    });
    unsetenv("TREV_MODEL_SERVICE_URL");
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->IsRunning());
}

} // namespace ViewsTest
