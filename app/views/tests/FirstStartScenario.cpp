// A new user's first start of the real program: the default profiles are in place at once, a cube exports
// as sound G-code through the print page, the profile editor opened from the print page saves profiles the
// choosers show without a restart, and a damaged profile database is kept aside, not overwritten.
#include "BlackBoxSupport.h"
#include "FirstStartSupport.h"
#include "PreviewSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"
#include "common/string/StringConversion.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace ViewsTest
{
namespace
{

std::string Read(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The warning dialog's last shown code: 0 while no warning was ever shown.
int ShownWarning(ProgramDriver& driver)
{
    QObject* dialog = driver.FindObject("warningDialog");
    return dialog == nullptr ? -1 : dialog->property("shownCode").toInt();
}

/// Exports through the print page and checks that the G-code was written.
void ExportThroughThePrintPage(ProgramDriver& driver, std::string const& output)
{
    std::string error;
    ASSERT_NO_FATAL_FAILURE(ExportThroughThePrintPage(driver, output, error));
    EXPECT_EQ(error, "");
    ASSERT_TRUE(std::filesystem::exists(output)) << "the G-code is written";
}

/// A 20 mm cube written as STL, and the path of its G-code (no file there yet).
std::pair<std::string, std::string> CubeAndGCode()
{
    std::string const input = ScratchFolder() + "cube.stl";
    std::string const output = ScratchFolder() + "cube.gcode";
    std::filesystem::remove(output);
    WriteBox(input, 110, 110, 20);
    return {input, output};
}

TEST(FirstStartScenario, AnEmptyHomeExportsACubeAsSoundGCode)
{
    auto const files = CubeAndGCode();
    std::string const input = files.first;
    std::string const output = files.second;
    std::map<std::string, std::string> others; // printer name, its G-code
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        std::string const database = PlatformServices::GetUserDataFolder(true) + "/Profiles/fdm.bpprof";
        EXPECT_EQ(Read(database), Read(InstalledProfiles())) << "the default profiles are copied at the start";
        QElapsedTimer sinceWindow;
        sinceWindow.start();
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        std::cout << "default profiles offered " << sinceWindow.elapsed() << " ms after the main window\n";
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        ASSERT_NO_FATAL_FAILURE(ExportThroughThePrintPage(driver, output));
        EXPECT_FALSE(DismissWarning(driver)) << "no warning on the way";
        EXPECT_FALSE(IsBlank(driver.Screenshot("first-start-print-page.png")));

        // Every other built-in printer starts on the default profiles too.
        Printer::PrinterSelectionModel& selection = context.GetPrinterClient().GetPrinterSelectionModel();
        std::string const first = selection.GetSelectedPrinter();
        auto const printers = selection.GetPrinterList();
        EXPECT_EQ(printers.size(), 5u) << "the built-in printers";
        for (auto const& entry : printers)
        {
            std::string const name = StringConversion::ConvertUTF8ToTrevString(entry.first);
            if (name == first)
                continue;
            std::string const gcode = ScratchFolder() + "cube-" + std::to_string(others.size()) + ".gcode";
            std::filesystem::remove(gcode);
            others[name] = gcode;
            selection.SelectPrinter(name);
            ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
            ASSERT_NO_FATAL_FAILURE(ExportThroughThePrintPage(driver, gcode)) << name;
        }
        EXPECT_EQ(ShownWarning(driver), 0) << "no warning was shown at all";
    });
    EXPECT_EQ(result, 0);

    GCodeReport const report = ReadGCode(output);
    std::cout << "exported cube: " << report.Summary() << "\n";
    EXPECT_TRUE(report.Sound(20.0)) << report.Summary();
    for (auto const& [printer, gcode] : others)
    {
        GCodeReport const other = ReadGCode(gcode);
        std::cout << "exported cube for " << printer << ": " << other.Summary() << "\n";
        EXPECT_TRUE(other.Sound(20.0)) << printer << ": " << other.Summary();
    }
}

TEST(FirstStartScenario, ProfilesSavedInTheEditorShowInThePrintPageAtOnce)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool and ImageMagick's import drive the profile editor's window";
    auto const files = CubeAndGCode();
    std::string const input = files.first;
    std::string const output = files.second;
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        // The choosers are made anew whenever the build processor reports its profiles: found each time.
        auto slicing = [&] { return driver.Find("profileChooser_Fabrivo.ProfileSlice"); };
        ASSERT_NE(driver.WaitForItem("profileChooser_Fabrivo.ProfileSlice"), nullptr);

        // The real editor, started by the print page's button, on the same display.
        QQuickItem* editButton = driver.WaitForItem("editProfilesButton");
        ASSERT_NE(editButton, nullptr);
        ASSERT_TRUE(driver.Click(editButton));
        EditorWindow editor(driver);
        ASSERT_NO_FATAL_FAILURE(editor.WaitUntilShown());
        PictureOfWindow(editor.Id(), "first-start-editor.png");
        // A second click brings the running editor forward instead of starting another.
        ASSERT_TRUE(driver.Click(driver.Find("editProfilesButton")));
        EXPECT_EQ(editor.CountWindows(), 1) << "one editor";

        // Duplicate the slicing group's "Default" profile, name the copy, save (Ctrl+S).
        ASSERT_NO_FATAL_FAILURE(editor.DuplicateFirstSlicingProfileAs("Coarse 0.3"));
        ASSERT_NO_FATAL_FAILURE(editor.SetFirstNumber("0.3")); // its layer thickness, mm
        PictureOfWindow(editor.Id(), "first-start-editor-renamed.png");
        ASSERT_NO_FATAL_FAILURE(editor.Save());

        auto texts = [&] {
            QQuickItem* chooser = slicing();
            if (chooser == nullptr)
                return QStringList();
            QVariant texts = chooser->property("texts");
            if (texts.userType() == qMetaTypeId<QJSValue>())
                texts = texts.value<QJSValue>().toVariant();
            return texts.toStringList();
        };
        EXPECT_TRUE(driver.WaitFor([&] { return texts().contains("Coarse 0.3"); }, 120000))
            << "the chooser lists the saved profile; it lists " << texts().join(", ").toStdString();
        EXPECT_EQ(texts(), (QStringList{"Coarse 0.3", "Default"})) << "in the build processor's order";
        ASSERT_NE(slicing(), nullptr);
        EXPECT_EQ(slicing()->property("selectedIndex").toInt(), 1) << "\"Default\" stays selected";

        // Choose it, as a user would, and keep the picture.
        QMetaObject::invokeMethod(slicing(), "choose", Q_ARG(QVariant, 0));
        EXPECT_TRUE(driver.WaitFor([&] { return slicing() && slicing()->property("selectedIndex").toInt() == 0; }));
        QImage const picture = driver.Screenshot("first-start-edited-profile.png");
        EXPECT_FALSE(IsBlank(picture));

        // The next job slices with it: 0.3 mm layers.
        ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, input));
        ASSERT_NO_FATAL_FAILURE(ExportThroughThePrintPage(driver, output));
        EXPECT_EQ(ShownWarning(driver), 0) << "no warning was shown";
        editor.Close();
    });
    EXPECT_EQ(result, 0);

    GCodeReport const report = ReadGCode(output);
    std::cout << "cube exported with the edited profile: " << report.Summary() << "\n";
    EXPECT_TRUE(report.Sound(20.0)) << report.Summary();
    EXPECT_NEAR(report.layers, 20.0 / 0.3, 1.0) << "layers of the edited thickness";
}

TEST(FirstStartScenario, ADamagedProfileDatabaseIsKeptAsideAndTheDefaultsUsed)
{
    std::string const damaged = "<FabrivoBuildParameterFile Version=\"1.0\"><Slicing><Profile Name=\"Mine\">";
    std::string profiles;
    int const result = RunProgram(
        [&](ProgramDriver& driver) {
            ApplicationContext& context = driver.Session().context;
            QObject* dialog = driver.FindObject("warningDialog");
            QObject* text = driver.FindObject("warningText");
            ASSERT_TRUE(dialog && text);
            ASSERT_TRUE(driver.WaitFor([&] { return dialog->property("opened").toBool(); })) << "a warning";
            EXPECT_EQ(ShownWarning(driver), 16);
            EXPECT_TRUE(text->property("text").toString().contains("under a new name"));
            EXPECT_FALSE(IsBlank(driver.Screenshot("first-start-damaged-profiles.png")));
            EXPECT_TRUE(DismissWarning(driver));

            profiles = PlatformServices::GetUserDataFolder(true) + "/Profiles/";
            EXPECT_EQ(Read(profiles + "fdm.damaged.bpprof"), damaged) << "the damaged database is kept";
            EXPECT_EQ(Read(profiles + "fdm.bpprof"), Read(InstalledProfiles()));
            ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
            // Once: nothing more is shown while the program goes on.
            driver.WaitFor([] { return false; }, 1000);
            EXPECT_FALSE(dialog->property("visible").toBool());
        },
        {}, [&](std::string const& dataFolder) { PlantProfileDatabase(dataFolder, damaged); });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
