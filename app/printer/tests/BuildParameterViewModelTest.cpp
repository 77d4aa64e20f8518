/*
 * Tests the build parameter view model through the properties and actions it publishes, with real
 * selection, control and parameter models behind it and a fake client that records requests. A
 * test usually delivers a printer list as a channel message, drains the UI queue and then reads
 * the property tree, the stored preferences, the recorded calls or the files on disk. The later
 * tests follow the profile database, fdm.bpprof, as printers change: it is saved as the copy of
 * the printer it was loaded for, then replaced by the next printer's copy or the default profiles,
 * or removed.
 */
#include "FakeClient.h"
#include "PrinterTestSupport.h"
#include "PropertyPath.h"

#include "app/core/PartDatabase.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/BuildParameterViewModel.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "testsupport/QtWarnings.h"

#include <QQmlEngine>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

using namespace std::chrono_literals;
using Printer::BuildParameterViewModel;
using PrinterTest::Json;
using PrinterTest::Node;

// Keeps the codes in the order shown, so that an equality check also proves that no further
// warning came.
class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// Builds one entry of the printer list in which just the name and nozzle count vary. The name goes
// into the JSON unescaped, so it must hold no quotes, backslashes or control characters.
std::string PrinterRecord(std::string const& name, int nozzles)
{
    return "{\"name\":\"" + name + "\",\"noz\":" + std::to_string(nozzles) +
           ",\"swn\":false,\"ihp\":false,\"fw\":1,\"br\":115200,\"dc\":true,\"cn\":false,\"cp\":false,"
           "\"lbx\":0,\"lby\":0,\"lbz\":0,\"hbx\":200,\"hby\":200,\"hbz\":200}";
}

// Returns the whole text of a file, or an empty string if it cannot be opened. A check that a file
// is gone therefore uses exists() instead.
std::string Read(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns the whole chain from property set to view model. Members are declared so that what is
// referred to is built before what refers to it; the model and view model follow in the
// constructor body, once the folder and the client are ready.
struct BuildParameterViewModelTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    std::filesystem::path profiles = folder / "Profiles";
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::Logger logger;
    std::unique_ptr<IPreferenceRoot> preferences =
        CreatePreferences((folder / "preferences.xml").string(), *set->AddMap("m_preferences"), logger);
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    Warnings warnings;
    PrinterTest::FakeClient client{logger};
    Printer::PrinterControlModel control{logger, channel, queue.Get(), warnings, preferences->GetPrinterPreferences()};
    Printer::PrinterSelectionModel selection{logger, channel, queue.Get(), client, preferences->GetPrinterPreferences()};
    PartDatabase parts;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<Printer::BuildParameterModel> model;
    std::unique_ptr<BuildParameterViewModel> viewModel;
    std::vector<std::string> updatesAsked; ///< the printers whose profile updates were looked up

    BuildParameterViewModelTest()
    {
        // The profile folder must exist before a test writes into it, as opening an output stream
        // creates no folders.
        std::filesystem::create_directories(profiles);
        client.control = &control;
        model = std::make_unique<Printer::BuildParameterModel>(
            client, parts, logger, warnings, *network, queue.Get(), (profiles / "fdm.bpprof").string(),
            [this](std::string const& printer) {
                // Notes the name and returns no address, so the tests see who was asked for
                // without any network traffic.
                updatesAsked.push_back(printer);
                return std::string();
            });
        viewModel = std::make_unique<BuildParameterViewModel>(*model, selection, *set, logger, warnings, *preferences,
                                                              profiles.string());
        // Tests change these entries by index: 1 is the slice parameter and 2 the strategy. A
        // filled list also counts as a first report already received, so a printer list switches
        // the profile database at once; the test of a printer chosen before the first report
        // empties it to get the other case.
        client.parameters = {{"Fabrivo.ProfileMaterial", {"PLA", "ABS"}},
                             {"Fabrivo.ProfileSlice", {"Fine", "Draft"}},
                             {"Fabrivo.ProfileStrategy", {"Solid"}},
                             {"Fabrivo.ProfileSupport", {"Tree", "None"}}};
    }
    ~BuildParameterViewModelTest() override
    {
        // Torn down from the user to the used: the view model refers to the model, and the model
        // to the network service.
        viewModel.reset();
        model.reset();
        network.reset();
    }
    /// Lists the printers (name, nozzles); the stored or else the first becomes the selected one.
    void List(std::vector<std::pair<std::string, int>> const& printers)
    {
        std::string data;
        for (auto const& [name, nozzles] : printers)
            data += (data.empty() ? "" : ",") + PrinterRecord(name, nozzles);
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // its next line.
        ASSERT_TRUE(channel.Deliver(Json("DuzedIzirovora.PrinterList.Response", "{\"printer_data\":[" + data + "]}")));
        // The delivered list takes effect through work put on the UI queue, so expectations hold
        // only after this drain.
        queue.Drain();
    }
    // Finds a node below the view model's map. List entries are addressed by their index as text,
    // so {"m_nozzles", "1", "m_material"} is the material chooser of the second nozzle. T must be
    // the node's real property type.
    template <class T> T& At(std::vector<std::string> path)
    {
        path.insert(path.begin(), "m_buildparameter_viewmodel");
        return Node<T>(*set, path);
    }
    IPropertyList& ParameterList() { return At<IPropertyList>({"m_parameter_list"}); }
    // Gives the internal parameter names in the order shown, which lets a test check both the
    // content and the order of the list.
    std::vector<std::string> Kinds()
    {
        std::vector<std::string> kinds;
        for (int i = 0; i < ParameterList().Count(); ++i)
            kinds.push_back(At<IPropertyString>({"m_parameter_list", std::to_string(i), "m_name"}).GetValue());
        return kinds;
    }
    IPropertyOption& PrintMode(int nozzle) { return At<IPropertyOption>({"m_nozzles", std::to_string(nozzle), "m_print_mode"}); }
    IPropertyOption& Material(int nozzle) { return At<IPropertyOption>({"m_nozzles", std::to_string(nozzle), "m_material"}); }
    int Mode() { return static_cast<int>(viewModel->_GetPrintMode()); }
};

// The profile updates are looked up for each printer chosen.
TEST_F(BuildParameterViewModelTest, EachChosenPrinterIsAskedForItsProfileUpdates)
{
    List({{"A", 1}, {"B", 1}});
    // Stops the test before back() is called on an empty vector.
    ASSERT_FALSE(updatesAsked.empty());
    EXPECT_EQ(updatesAsked.back(), "A");
    selection.SelectPrinter("B");
    EXPECT_EQ(updatesAsked.back(), "B");
}

TEST_F(BuildParameterViewModelTest, OneNozzlePrinterChoosesTheMaterialInTheList)
{
    // Stored before the printers are listed, so that "ABS" can only be selected below because the
    // stored choice was taken over; the first option would be "PLA".
    preferences->GetProfilesPreferences().SetMaterial0("ABS");
    List({{"Single", 1}});
    EXPECT_EQ(At<IPropertyInteger>({"m_number_of_nozzles"}).GetValue(), 1);
    // With one nozzle the per-nozzle maps stay empty and the material becomes entry 0 of the
    // parameter list.
    EXPECT_EQ(At<IPropertyList>({"m_nozzles"}).Count(), 0);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"Fabrivo.ProfileMaterial", "Fabrivo.ProfileSlice",
                                                 "Fabrivo.ProfileStrategy", "Fabrivo.ProfileSupport"}));
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i)
        titles.push_back(At<IPropertyString>({"m_parameter_list", std::to_string(i), "m_ui_name"}).GetValue());
    EXPECT_EQ(titles, (std::vector<std::string>{"Material", "Slicing Strategy", "Build Strategy", "Support Strategy"}));
    IPropertyOption& material = At<IPropertyOption>({"m_parameter_list", "0", "m_options"});
    EXPECT_EQ(material.GetSelectedOption(), "ABS");
    // Choosing by index goes the way of a user's choice: it must reach the preferences without a
    // separate save. "PLA" is then read back both by the key "Material" and as the first nozzle's
    // material.
    material.SetSelectedOptionByIndex(0);
    EXPECT_EQ(preferences->GetProfilesPreferences().GetSelectedProfile("Material"), "PLA");
    EXPECT_EQ(preferences->GetProfilesPreferences().GetMaterial0(), "PLA");
    // Each kind's choice is stored under its own key.
    EXPECT_EQ(preferences->GetProfilesPreferences().GetSelectedProfile("Slicing"), "Fine");
    EXPECT_EQ(preferences->GetProfilesPreferences().GetSelectedProfile("Strategy"), "Solid");
    EXPECT_EQ(preferences->GetProfilesPreferences().GetSelectedProfile("Support"), "Tree");
    EXPECT_EQ(viewModel->_GetSelectedMaterials(), std::vector<std::string>{"PLA"});
    EXPECT_EQ(Mode(), 0);
    Printer::SelectedBuildParameters const chosen = viewModel->_GetSelectedBuildParameters();
    // The material is left out of these pairs because it is handed over separately, by
    // _GetSelectedMaterials.
    EXPECT_EQ(chosen.parameters, (std::vector<std::pair<std::string, std::string>>{
                                     {"Fabrivo.ProfileSlice", "Fine"},
                                     {"Fabrivo.ProfileStrategy", "Solid"},
                                     {"Fabrivo.ProfileSupport", "Tree"}}));
}

TEST_F(BuildParameterViewModelTest, AStoredProfileNoLongerOfferedFallsBackToTheFirstAndIsStored)
{
    // One stale choice is set for the parameter list and one for a nozzle's material, as the two
    // are shown in different places. Both must fall back to the option at index 0.
    preferences->GetProfilesPreferences().SetSlicing("Gone");
    preferences->GetProfilesPreferences().SetMaterial1("Gone");
    List({{"Dual", 2}});
    EXPECT_EQ(At<IPropertyOption>({"m_parameter_list", "0", "m_options"}).GetSelectedOption(), "Fine");
    EXPECT_EQ(preferences->GetProfilesPreferences().GetSlicing(), "Fine");
    EXPECT_EQ(Material(1).GetSelectedOption(), "PLA");
    EXPECT_EQ(preferences->GetProfilesPreferences().GetMaterial1(), "PLA");
}

TEST_F(BuildParameterViewModelTest, TwoNozzlePrinterChoosesMaterialsPerNozzle)
{
    preferences->GetProfilesPreferences().SetMaterial1("ABS");
    List({{"Dual", 2}});
    // The material entry is absent here, since it is chosen per nozzle; the slice parameter
    // therefore moves up to index 0.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"Fabrivo.ProfileSlice", "Fabrivo.ProfileStrategy",
                                                 "Fabrivo.ProfileSupport"}));
    ASSERT_EQ(At<IPropertyList>({"m_nozzles"}).Count(), 2);
    for (int n : {0, 1})
    {
        // The published index counts from 1 while the list counts from 0: the entry at 0 shows 1.
        EXPECT_EQ(At<IPropertyInteger>({"m_nozzles", std::to_string(n), "m_nozzle_index"}).GetValue(), n + 1);
        ASSERT_EQ(Material(n).GetNumberOfOptions(), 2u);
        EXPECT_EQ(Material(n).GetOptionAtIndex(1), "ABS");
        EXPECT_EQ(PrintMode(n).GetSelectedOption(), "Part");
        EXPECT_EQ(At<IPropertyList>({"m_nozzles", std::to_string(n), "m_print_mode_selectable"}).Count(), 4);
    }
    // The materials come in nozzle order. The first had no stored choice and took the first
    // option, "PLA"; the second took the stored "ABS".
    EXPECT_EQ(viewModel->_GetSelectedMaterials(), (std::vector<std::string>{"PLA", "ABS"}));
    Material(0).SetSelectedOptionByIndex(1);
    EXPECT_EQ(preferences->GetProfilesPreferences().GetMaterial0(), "ABS");
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(At<IPropertyBool>({"m_nozzle_changer_visible"}).GetValue());
}

// Changing one nozzle's mode may change the other's, because only some pairs exist: Part with Part
// or Support, and Contour with Infill. The numbers expected from _GetPrintMode tell the order too:
// Part and Support give 2, Support and Part give 3. The nozzle changer shows for Part with Part
// alone.
TEST_F(BuildParameterViewModelTest, PrintModesPairAcrossTheNozzles)
{
    List({{"Dual", 2}});
    struct Row
    {
        int nozzle;         ///< 0 or 1: the chooser the user changes
        char const* chosen; ///< the mode chosen there
        char const* first;  ///< then shown on the first nozzle
        char const* second; ///< and on the second
        int mode;
        bool changerVisible;
    };
    // The rows build on each other, so their order matters. The first starts from Part on both
    // nozzles: Infill on the second moves the first to Contour, mode 4. In the fourth, the second
    // nozzle still has Support from the row before, so Support on the first sends the second back
    // to Part, mode 3.
    for (Row const& row : {Row{1, "Infill", "Contour", "Infill", 4, false},
                           Row{1, "Part", "Part", "Part", 1, true},
                           Row{1, "Support", "Part", "Support", 2, false},
                           // Support next to Support: the other nozzle goes to Part, the choice stays.
                           Row{0, "Support", "Support", "Part", 3, false},
                           Row{1, "Contour", "Infill", "Contour", 5, false},
                           Row{0, "Support", "Support", "Part", 3, false},
                           Row{0, "Infill", "Infill", "Contour", 5, false},
                           Row{0, "Contour", "Contour", "Infill", 4, false},
                           Row{0, "Part", "Part", "Part", 1, true}})
    {
        // No queue is drained after the choice: the other nozzle must follow before this call
        // returns.
        PrintMode(row.nozzle).SetSelectedOption(row.chosen);
        EXPECT_EQ(PrintMode(0).GetSelectedOption(), row.first) << row.chosen;
        EXPECT_EQ(PrintMode(1).GetSelectedOption(), row.second) << row.chosen;
        EXPECT_EQ(Mode(), row.mode) << row.chosen;
        EXPECT_EQ(At<IPropertyBool>({"m_nozzle_changer_visible"}).GetValue(), row.changerVisible) << row.chosen;
    }
}

// Compares addresses, not just values: whoever holds a pointer to the nozzle settings or a chooser
// can keep it across a switch between printers with two nozzles. A switch to one nozzle ends that,
// and GetDualNozzleSettings returns null.
TEST_F(BuildParameterViewModelTest, ASwitchWithTheSameNozzleCountKeepsTheNozzleMaps)
{
    List({{"Dual A", 2}, {"Dual B", 2}, {"Single", 1}});
    BuildParameterViewModel::DualNozzleSettingsViewModel* dual = viewModel->GetDualNozzleSettings();
    ASSERT_NE(dual, nullptr);
    IPropertyOption* mode = &PrintMode(1);
    mode->SetSelectedOption("Support");
    // The slice options change with the printer, which shows that the parameter list is refreshed
    // while the nozzle maps stay as they are.
    client.parameters[1].options = {"Other"};
    selection.SelectPrinter("Dual B");
    EXPECT_EQ(viewModel->GetDualNozzleSettings(), dual);
    EXPECT_EQ(&PrintMode(1), mode);
    EXPECT_EQ(mode->GetSelectedOption(), "Support");
    EXPECT_EQ(At<IPropertyOption>({"m_parameter_list", "0", "m_options"}).GetOptionAtIndex(0), "Other");
    selection.SelectPrinter("Single");
    EXPECT_EQ(viewModel->GetDualNozzleSettings(), nullptr);
    EXPECT_EQ(At<IPropertyList>({"m_nozzles"}).Count(), 0);
    EXPECT_EQ(Kinds().front(), "Fabrivo.ProfileMaterial");
}

TEST_F(BuildParameterViewModelTest, ExportAndPrintNeedProfilesOfEveryKind)
{
    parts.AddPart(std::make_shared<Part>());
    List({{"Single", 1}});
    // Listing the printers already made a request for build parameters; it is cleared so that the
    // export's call stands alone.
    client.calls.clear();
    At<IPropertyString>({"m_output_directory"}).SetValue(folder.string());
    At<IPropertyString>({"m_file_name"}).SetValue("cube.gcode");
    At<IPropertyAction>({"m_start_job"}).Invoke();
    EXPECT_EQ(client.calls, std::vector<std::string>{"GenerateFile " + (folder / "cube.gcode").string() + " 1"});
    // The export also stores the chosen folder as a preference.
    EXPECT_EQ(preferences->GetFolderPreferences().gcode_export.Get(), folder.string());

    client.calls.clear();
    // Emptying the strategy's options leaves a kind without profiles. The parts and output path
    // are still valid, so the refusal with code 13 can only come from that.
    client.parameters[2].options.clear();
    // The view model goes by the parameters it last took over, so the change in the client has to
    // be picked up first.
    At<IPropertyAction>({"m_update_parameters"}).Invoke();
    At<IPropertyAction>({"m_start_job"}).Invoke();
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(warnings.shown, std::vector<int>{13});
}

TEST_F(BuildParameterViewModelTest, APreviewNeedsProfilesOfEveryKindAndWritesFreshFiles)
{
    parts.AddPart(std::make_shared<Part>());
    List({{"Single", 1}});
    client.calls.clear();
    auto* preview = reinterpret_cast<PrintPreviewViewModel*>(&client); // passed on, never used here
    std::vector<std::pair<std::string, std::string>> requested;        // output file, preview G-code
    for (int i = 0; i < 2; ++i)
    {
        viewModel->CreatePrintPreviewFile(*preview);
        ASSERT_EQ(client.calls.size(), static_cast<std::size_t>(i + 1));
        // The recorded call is split at white space, so the scratch folder's path must contain
        // none.
        std::istringstream words(client.calls.back());
        std::string call, output, gcode;
        words >> call >> output >> gcode;
        EXPECT_EQ(call, "GeneratePrintPreviewFile");
        EXPECT_FALSE(output.empty());
        EXPECT_EQ(gcode, model->GetLastPreviewFile());
        requested.emplace_back(output, gcode);
    }
    // Neither the output file nor the G-code file may be used again by the next preview, and
    // within one preview the two must differ as well.
    EXPECT_NE(requested[0].first, requested[1].first);
    EXPECT_NE(requested[0].second, requested[1].second);
    EXPECT_NE(requested[1].first, requested[1].second);
    EXPECT_TRUE(warnings.shown.empty());

    client.calls.clear();
    // This time the slice options are emptied, so the check is seen to cover another kind than in
    // the export test.
    client.parameters[1].options.clear();
    At<IPropertyAction>({"m_update_parameters"}).Invoke();
    viewModel->CreatePrintPreviewFile(*preview);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(warnings.shown, std::vector<int>{13});
}

TEST_F(BuildParameterViewModelTest, JobActionsReachTheModel)
{
    List({{"Single", 1}});
    // Printing needs a connected printer and a part, so both are set up before the actions are
    // invoked.
    control.GetPrinterStateModel().SetPrinterState(Printer::PrinterStateModel::Connecting);
    control.GetPrinterStateModel().SetPrinterState(Printer::PrinterStateModel::Idle);
    parts.AddPart(std::make_shared<Part>());
    client.calls.clear();
    for (char const* action : {"m_start_printing", "m_pause_printing", "m_resume_printing", "m_stop_printing"})
        At<IPropertyAction>({action}).Invoke();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"PrintProject", "PauseJob", "ResumeJob", "CancelJob"}));
    // Raised directly on the model's event, so the published number is tested without a feed.
    model->Event_UpdatesAvailableChanged().NotifyChanged(3);
    EXPECT_EQ(At<IPropertyInteger>({"m_updates"}).GetValue(), 3);

    // The check button reads the database's version again to ask the printer's feed.
    std::ofstream(profiles / "fdm.bpprof") << "<Profiles Version=\"1.7\"/>";
    // The new version has not been read yet, so the one log line expected below must come from the
    // button.
    ASSERT_EQ(logger.Count("trace: Version info == 1.7"), 0u);
    At<IPropertyAction>({"m_check_updates"}).Invoke();
    EXPECT_EQ(logger.Count("trace: Version info == 1.7"), 1u);
}

// Follows the database through printers with and without a copy. The database is saved under the
// name of the printer it was loaded for before the next printer's profiles replace it, so that
// edits survive a switch even if no report announced them.
TEST_F(BuildParameterViewModelTest, EachPrinterKeepsItsOwnProfiles)
{
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::ofstream(database) << "leftover";
    std::ofstream(profiles / "B.bpprof") << "profiles of B";
    List({{"A", 1}, {"B", 1}, {"C", 1}});
    // A has no copy yet: the database (of no known printer) is kept aside, then removed.
    EXPECT_EQ(Read(profiles / "fdm.bpprof.bak"), "leftover");
    EXPECT_FALSE(std::filesystem::exists(database));
    // A has no copy and no default profiles were given, so the request carries an empty path: the
    // build processor is to use its own profiles.
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters "});

    std::ofstream(database) << "edited for A"; // the profile editor saved
    // A report of new parameters makes the view model save the database as the selected printer's
    // copy.
    model->UpdateBuildParameters();
    EXPECT_EQ(Read(profiles / "A.bpprof"), "edited for A");

    client.calls.clear();
    // No report follows this edit, so it is the switch itself that has to save it.
    std::ofstream(database) << "edited again for A, not yet reported";
    selection.SelectPrinter("B");
    EXPECT_EQ(Read(profiles / "A.bpprof"), "edited again for A, not yet reported");
    EXPECT_EQ(Read(database), "profiles of B");
    // The path requested is that of the printer's copy, not of the database that now has the same
    // content.
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters " + (profiles / "B.bpprof").string()});

    selection.SelectPrinter("A");
    EXPECT_EQ(Read(profiles / "B.bpprof"), "profiles of B");
    EXPECT_EQ(Read(database), "edited again for A, not yet reported");
    EXPECT_TRUE(warnings.shown.empty());
}

// Every report saves the database over the printer's copy made by the report before.
TEST_F(BuildParameterViewModelTest, ASaveOverThePrintersCopyReplacesItAndWarnsOfNothing)
{
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::filesystem::path const copy = profiles / "A.bpprof";
    List({{"A", 1}});
    std::ofstream(database) << "edited for A";
    model->UpdateBuildParameters();
    ASSERT_EQ(Read(copy), "edited for A");

    std::ofstream(database) << "edited again for A";
    // Set up after the first save, so it watches just the one that replaces an existing copy.
    TrevTest::QtWarnings const qt;
    model->UpdateBuildParameters();
    EXPECT_EQ(Read(copy), "edited again for A");
    EXPECT_EQ(qt.Texts(), std::vector<std::string>{});
    EXPECT_TRUE(warnings.shown.empty());
}

TEST_F(BuildParameterViewModelTest, APrinterChosenBeforeTheFirstReportSwitchesProfilesAfterIt)
{
    // The build processor reads the database for its first report; a printer list may come first.
    client.parameters.clear();
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::ofstream(database) << "read for the first report";
    List({{"A", 1}, {"B", 1}});
    EXPECT_EQ(Read(database), "read for the first report");
    EXPECT_FALSE(std::filesystem::exists(profiles / "fdm.bpprof.bak"));
    // The switch is put off completely: the database keeps its content, no backup is made and
    // nothing is requested.
    EXPECT_TRUE(client.calls.empty());

    // Any first report, even one without profiles, ends the wait.
    model->UpdateBuildParameters();
    EXPECT_EQ(Read(profiles / "fdm.bpprof.bak"), "read for the first report");
    EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters "});

    selection.SelectPrinter("B");
    // B has no copy either, so its request carries an empty path as well; the first entry is still
    // A's.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"RequestBuildParameters ", "RequestBuildParameters "}));
}

TEST_F(BuildParameterViewModelTest, AtStartTheDatabaseBelongsToThePrinterSelectedLastTime)
{
    // Set before another view model is built, so that this one starts with "Old" as the printer
    // the database belongs to.
    preferences->GetPrinterPreferences().selected_printer.Set("Old");
    viewModel = std::make_unique<BuildParameterViewModel>(*model, selection, *set, logger, warnings, *preferences,
                                                          profiles.string());
    std::ofstream(profiles / "fdm.bpprof") << "edited for Old";
    // "Old" is not in the list and "New" gets selected, yet the edits must be saved under the old
    // name. No backup is needed, as the owner is known.
    List({{"New", 1}});
    EXPECT_EQ(Read(profiles / "Old.bpprof"), "edited for Old");
    EXPECT_FALSE(std::filesystem::exists(profiles / "fdm.bpprof.bak"));
}

// With default profiles given, a printer without a copy gets them in the database and the request
// names that path, where it would otherwise be empty. Edits then go to the database and on to the
// printer's copy, while the installed file keeps its content.
TEST_F(BuildParameterViewModelTest, APrinterWithoutProfilesOfItsOwnStartsOnTheDefaultDatabase)
{
    std::filesystem::path const installed = folder / "installed.bpprof";
    std::ofstream(installed) << "default profiles";
    viewModel = std::make_unique<BuildParameterViewModel>(*model, selection, *set, logger, warnings, *preferences,
                                                          profiles.string(), Printer::DefaultProfiles{installed.string()});
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::ofstream(database) << "copied at the first start";
    std::ofstream(profiles / "B.bpprof") << "profiles of B";
    List({{"A", 1}, {"B", 1}});
    // The editor and the build processor both find the default profiles in the database.
    EXPECT_EQ(Read(profiles / "fdm.bpprof.bak"), "copied at the first start");
    EXPECT_EQ(Read(database), "default profiles");
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters " + database.string()});

    std::ofstream(database) << "edited for A";
    selection.SelectPrinter("B");
    EXPECT_EQ(Read(profiles / "A.bpprof"), "edited for A");
    EXPECT_EQ(Read(database), "profiles of B");
    // A has a copy since the switch to B, so its edits come back and not the defaults.
    selection.SelectPrinter("A");
    EXPECT_EQ(Read(database), "edited for A");
    EXPECT_EQ(Read(installed), "default profiles");
    EXPECT_TRUE(warnings.shown.empty());
}

TEST_F(BuildParameterViewModelTest, ReselectingThePrinterTheDatabaseWasLoadedForKeepsIt)
{
    // A start after the editor saved for "Old", before any copy of it was made.
    preferences->GetPrinterPreferences().selected_printer.Set("Old");
    std::filesystem::path const installed = folder / "installed.bpprof";
    std::ofstream(installed) << "default profiles";
    viewModel = std::make_unique<BuildParameterViewModel>(*model, selection, *set, logger, warnings, *preferences,
                                                          profiles.string(), Printer::DefaultProfiles{installed.string()});
    std::ofstream(profiles / "fdm.bpprof") << "edited for Old";
    // The selected printer is the one the database belongs to. It is saved as a copy first and
    // that copy is loaded, so the edits stay; loading first would find no copy and put the
    // defaults over them.
    List({{"Old", 1}});
    EXPECT_EQ(Read(profiles / "fdm.bpprof"), "edited for Old");
    EXPECT_EQ(Read(profiles / "Old.bpprof"), "edited for Old");
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters " + (profiles / "Old.bpprof").string()});
}

TEST_F(BuildParameterViewModelTest, ADatabaseJustProvidedIsNoPrintersCopy)
{
    // The database could not be read at this start and the defaults took its place: the copy of the
    // printer selected last time stays the user's.
    preferences->GetPrinterPreferences().selected_printer.Set("Old");
    std::filesystem::path const installed = folder / "installed.bpprof";
    std::ofstream(installed) << "default profiles";
    // The second field, true, says that the database was just provided. It then belongs to no
    // printer, and the switch must not save it as the copy of "Old".
    viewModel = std::make_unique<BuildParameterViewModel>(*model, selection, *set, logger, warnings, *preferences,
                                                          profiles.string(),
                                                          Printer::DefaultProfiles{installed.string(), true});
    // The same text as the installed file, so defaults wrongly saved over the user's copy would
    // show up below.
    std::ofstream(profiles / "fdm.bpprof") << "default profiles";
    std::ofstream(profiles / "Old.bpprof") << "the user's profiles of Old";
    List({{"Old", 1}});
    EXPECT_EQ(Read(profiles / "Old.bpprof"), "the user's profiles of Old");
    EXPECT_EQ(Read(profiles / "fdm.bpprof"), "the user's profiles of Old");
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters " + (profiles / "Old.bpprof").string()});
}

TEST_F(BuildParameterViewModelTest, AFailedSaveKeepsTheDatabase)
{
    List({{"A", 1}, {"B", 1}});
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::ofstream(database) << "edited for A";
    std::ofstream(profiles / "B.bpprof") << "profiles of B";
    // A folder in place of A's copy makes the save fail, whatever rights the test runs with.
    std::filesystem::create_directory(profiles / "A.bpprof"); // nothing can be written there
    selection.SelectPrinter("B");
    // The switch stops at the failed save: loading B's profiles would destroy the sole place that
    // holds A's edits. The user gets one warning, code 3, and the log one error.
    EXPECT_EQ(Read(database), "edited for A");
    EXPECT_EQ(warnings.shown, std::vector<int>{3});
    EXPECT_EQ(logger.Count("error: Could not save the profiles to"), 1u);
    // Later reports save the database as A's again, never as B's.
    model->UpdateBuildParameters();
    EXPECT_EQ(Read(profiles / "B.bpprof"), "profiles of B");
}

// Without a printer chosen there is no printer's copy to load, even where the database of no known printer
// was kept aside: the database goes and the build processor uses its own.
TEST_F(BuildParameterViewModelTest, NoPrinterChosenLoadsNoCopy)
{
    std::filesystem::path const database = profiles / "fdm.bpprof";
    std::ofstream(database) << "leftover";
    List({{"A", 1}});
    // Makes sure that the backup exists, so a wrong load of it for "no printer" would be noticed
    // below.
    ASSERT_EQ(Read(profiles / "fdm.bpprof.bak"), "leftover");
    std::ofstream(database) << "edited for A";
    model->UpdateBuildParameters();
    client.calls.clear();
    selection.SelectPrinter(""); // the printer chosen is none
    EXPECT_EQ(Read(profiles / "A.bpprof"), "edited for A");
    EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters "});
}

// A printer's copy that cannot be put in place as the database is reported to the user.
TEST_F(BuildParameterViewModelTest, APrintersCopyThatCannotBePutInPlaceIsReported)
{
    List({{"A", 1}, {"B", 1}});
    std::filesystem::path const database = profiles / "fdm.bpprof";
    // Possible because listing the printers left no database file: A has no copy and there are no
    // defaults.
    std::filesystem::create_directory(database); // nothing can be written there
    std::ofstream(profiles / "B.bpprof") << "profiles of B";
    selection.SelectPrinter("B");
    EXPECT_TRUE(std::filesystem::is_directory(database));
    // A failed load must leave the copy as it was, so that its profiles are not lost.
    EXPECT_EQ(Read(profiles / "B.bpprof"), "profiles of B");
    EXPECT_EQ(warnings.shown, std::vector<int>{3});
    EXPECT_EQ(logger.Count("error: Could not copy the printer's profiles to"), 1u);
}

// Anything but a regular file at the path of a printer's copy is no copy: the database is saved as the copy
// of the printer it was loaded for, then removed, and the build processor uses its own profiles.
TEST_F(BuildParameterViewModelTest, WhatIsNoRegularFileIsNoPrintersCopy)
{
    // Pairs a printer's name with the way to put something other than a regular file at the path
    // of its copy.
    struct Row
    {
        std::string printer;
        std::function<bool(std::filesystem::path const&)> make; ///< false where it cannot be made here
    };
    std::vector<Row> const rows = {
        // A null device of the test's own (creating one needs the right to): reading it gives no profiles.
        {"Device",
         [](std::filesystem::path const& path) {
             // Without the right to create device nodes this returns false, and the loop passes
             // over the row.
             return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
        {"Folder",
         [](std::filesystem::path const& path) { return std::filesystem::create_directory(path); }}};
    std::filesystem::path const database = profiles / "fdm.bpprof";
    List({{"A", 1}, {"Device", 1}, {"Folder", 1}});
    // Tracks the printer the database was loaded for, under whose name the next switch saves it.
    // If the device row is passed over, this stays "A" and the folder row expects A's copy.
    std::string loaded = "A";
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.printer);
        if (!row.make(profiles / (row.printer + ".bpprof")))
            continue;
        std::ofstream(database) << "edited for " << loaded;
        client.calls.clear();
        selection.SelectPrinter(row.printer);
        // When both rows run, the second saves for "Device", at the path where the device node was
        // made. Reading the text back proves that the save put a regular file there instead of
        // writing into the device.
        EXPECT_EQ(Read(profiles / (loaded + ".bpprof")), "edited for " + loaded);
        EXPECT_FALSE(std::filesystem::exists(database));
        EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters "});
        loaded = row.printer;
    }
    EXPECT_TRUE(warnings.shown.empty());
}

// The edits of a printer named like the database survive a printer without a copy of its own.
TEST_F(BuildParameterViewModelTest, APrinterNamedLikeTheDatabaseKeepsItsProfiles)
{
    // The copy of a printer named "fdm" would have the database's own path. It is stored as
    // "fdm_.bpprof", so removing the database for B leaves the edits in place.
    std::filesystem::path const database = profiles / "fdm.bpprof";
    List({{"fdm", 1}, {"B", 1}});
    selection.SelectPrinter("fdm");
    std::ofstream(database) << "edited for fdm";
    model->UpdateBuildParameters();
    selection.SelectPrinter("B");
    EXPECT_FALSE(std::filesystem::exists(database));
    selection.SelectPrinter("fdm");
    EXPECT_EQ(Read(database), "edited for fdm");
    EXPECT_TRUE(warnings.shown.empty());
}

// Checks how a printer's name becomes a file name. Characters that separate paths or are barred in
// file names turn into underscores, as do control characters and a dot at the start; other dots
// stay. So "../../etc/passwd" becomes one plain name: the first dot and each slash are replaced.
TEST(PrinterProfileFileNameTest, NamesStayInsideTheFolder)
{
    struct Row
    {
        std::string printer;
        std::string file;
    };
    // The row with a zero byte gives its length, 9, because a string built from the literal alone
    // would end at that byte. The last name has 201 bytes, 199 letters and a two-byte character;
    // shortening drops that character whole instead of leaving half of it, which would be invalid
    // UTF-8.
    for (Row const& row : {Row{"Model A", "Model A.bpprof"},
                           Row{"../../etc/passwd", "_._.._etc_passwd.bpprof"},
                           Row{"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.bpprof"},
                           Row{std::string("tab\tnul\0x", 9), "tab_nul_x.bpprof"},
                           Row{".hidden", "_hidden.bpprof"},
                           Row{"fdm", "fdm_.bpprof"},
                           Row{"Drucker \xC3\xBC", "Drucker \xC3\xBC.bpprof"},
                           Row{std::string(199, 'a') + "\xC3\xBC", std::string(199, 'a') + ".bpprof"}})
        EXPECT_EQ(Printer::PrinterProfileFileName(row.printer), row.file) << row.printer;
}

} // namespace
