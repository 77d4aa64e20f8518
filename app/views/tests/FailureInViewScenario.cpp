// Failures as a user meets them: a part at the platform's corner, given on the command line, refused at
// the G-code export with the reason; a damaged STL and a damaged project, their failure rows brought into
// view in the operations list with the file's name and the reader's reason, the status bar saying it, the
// project keeping its name for the next save, and a good project opened next, its success told instead; a
// part larger than the printer, said at its import with its excess, standing at the platform's centre on its
// level and refused by the preview with the limit it breaks; Autoplace naming such a part, and a rescale
// leaving it where it prints.
#include "FileDialogSupport.h"
#include "FirstStartSupport.h"
#include "PreviewSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/operations/Autoplacement.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace ViewsTest
{
namespace
{

/// What the warning says of the 240 x 239 x 280 mm part "tall" on the default printer.
char const* const TallPartWarning = "Part \"tall\" is larger than the build volume: 280 mm tall, 45 mm more "
                                    "than the printer's 235 mm. It stands "
                                    "at the platform's centre: scale it down to fit the printer to print it.";

/// True when the footprint of the world box `box` has its middle on the platform's middle.
bool CentredOn(std::vector<double> const& box, PlatformInfo const& platform)
{
    return std::abs((box[0] + box[3]) / 2 - (platform.values[0] + platform.values[1]) / 2) < 1e-3 &&
           std::abs((box[1] + box[4]) / 2 - (platform.values[2] + platform.values[3]) / 2) < 1e-3;
}

QString StatusText(ProgramDriver& driver)
{
    QQuickItem* status = driver.Find("statusText");
    return status != nullptr ? status->property("text").toString() : QString();
}

/// The first row of the operations list for which `matches` holds, when it lies wholly inside the list's
/// visible area; null otherwise.
QQuickItem* RowInView(ProgramDriver& driver, std::function<bool(QQuickItem const&)> const& matches)
{
    QQuickItem* list = driver.Find("operationsList");
    if (list == nullptr)
        return nullptr;
    QRectF const shown = SceneRect(*list);
    for (QQuickItem* row : driver.FindAll("operationRow"))
    {
        if (!row->isVisible() || !matches(*row))
            continue;
        QRectF const at = SceneRect(*row);
        if (at.top() >= shown.top() - 0.5 && at.bottom() <= shown.bottom() + 0.5)
            return row;
    }
    return nullptr;
}

/// The failed row whose error holds `text`, when it is in view.
QQuickItem* FailedRowInView(ProgramDriver& driver, QString const& text)
{
    return RowInView(driver, [&](QQuickItem const& row) {
        return row.property("failed").toBool() && row.property("errorMessage").toString().contains(text);
    });
}

/// Waits until every visible part is analysed and its mesh is free, and every operation has ended.
void WaitForAnalysedParts(ProgramDriver& driver, std::size_t count)
{
    PartDatabase& parts = driver.Session().context.GetPartDatabase();
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            auto const visible = parts.GetVisibleParts();
            return visible.size() == count && std::all_of(visible.begin(), visible.end(), [](Part& part) {
                       auto const mesh = part.TryGetLockedStlBase();
                       return part.GetPartInfo().quality.has_value() && mesh && mesh->Get() != nullptr;
                   });
        },
        120000))
        << count << " parts are analysed";
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
}

TEST(FailureInViewScenario, APartAtThePlatformsCornerIsRefusedAtExportWithTheReason)
{
    // The command line imports the part where its file puts it: at the platform's corner.
    std::string const input = ScratchFolder() + "corner.stl";
    std::string const output = ScratchFolder() + "corner.gcode";
    std::filesystem::remove(output);
    WriteBox(input, 0, 0, 10);
    int const result = RunProgram(
        [&](ProgramDriver& driver) {
            ApplicationContext& context = driver.Session().context;
            ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
            std::string error;
            ASSERT_NO_FATAL_FAILURE(ExportThroughThePrintPage(driver, output, error));
            EXPECT_NE(error.find("The G-code would move outside the platform: the skirt goes to X "), std::string::npos)
                << error;
            EXPECT_NE(error.find(", Y -7.000 mm; the platform spans x 0.000 to "), std::string::npos)
                << error;
            EXPECT_FALSE(std::filesystem::exists(output)) << "no G-code off the platform is written";
            ASSERT_TRUE(driver.WaitFor([&] { return FailedRowInView(driver, "outside the platform") != nullptr; }))
                << "the failure is in view";
            EXPECT_TRUE(StatusText(driver).contains("failed:")) << StatusText(driver).toStdString();
            EXPECT_TRUE(StatusText(driver).contains("outside the platform")) << StatusText(driver).toStdString();
            driver.Screenshot("failure-corner-export.png");
        },
        {input});
    EXPECT_EQ(result, 0);
}

TEST(FailureInViewScenario, ADamagedStlAndADamagedProjectShowTheirFailureInView)
{
    std::string const folder = ScratchFolder() + "damaged/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string const stl = folder + "broken part.stl";
    std::filesystem::copy_file(TestDataFolder() + "/stl/truncated_binary.stl", stl);
    std::string const project = folder + "broken.builder";
    std::ofstream(project) << "PK this is no project";
    int const result = RunProgram([&](ProgramDriver& driver) {
        // Enough operations before the failures that the list holds more rows than it shows.
        std::string const cube = TestDataFolder() + "/stl/cube_ascii.stl";
        driver.Invoke(ImportCommand({cube, cube, cube, cube, cube}));
        ASSERT_NO_FATAL_FAILURE(WaitForAnalysedParts(driver, 5));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);

        driver.Invoke(ImportCommand({stl}));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        QString const stlReason =
            "broken part.stl: its header counts 12 triangles (684 bytes), but the file has 454 bytes.";
        ASSERT_TRUE(driver.WaitFor([&] { return FailedRowInView(driver, stlReason) != nullptr; }))
            << "the STL's failure is in view";
        // Once the placement that follows every import has ended too: queued with the import, its success
        // does not end the telling of the import's failure.
        EXPECT_TRUE(driver.WaitFor([&] { return StatusText(driver).startsWith("STL Import failed: "); }))
            << StatusText(driver).toStdString();
        EXPECT_TRUE(StatusText(driver).contains(stlReason)) << StatusText(driver).toStdString();
        driver.Screenshot("failure-damaged-stl.png");
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        // A good project saved now, to be opened after the damaged one.
        std::string const good = folder + "good.builder";
        driver.Invoke(QString::fromStdString("{\"name\":\"Project.Export\",\"parameters\":{\"file_name\":\"" +
                                             good + "\"}}"));
        ASSERT_TRUE(std::filesystem::exists(good));

        // Opened from the open dialog.
        ASSERT_TRUE(QMetaObject::invokeMethod(&driver.Window(), "openFileDialog", Q_ARG(QVariant, "open")));
        QQuickWindow* open = WaitForFileDialog(driver, "Open project");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(EnterPath(driver, *open, QString::fromStdString(project)));
        ASSERT_TRUE(driver.WaitFor([&] { return !open->isVisible(); }));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        QString const projectReason = "broken.builder: The file is damaged or is no project";
        ASSERT_TRUE(driver.WaitFor([&] { return FailedRowInView(driver, projectReason) != nullptr; }))
            << "the project's failure is in view";
        QQuickItem* row = FailedRowInView(driver, projectReason);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->property("errorMessage").toString().contains("Failed to open file for reading"));
        EXPECT_TRUE(driver.WaitFor([&] { return StatusText(driver).contains(projectReason); }))
            << StatusText(driver).toStdString();
        EXPECT_EQ(driver.Session().context.GetPartDatabase().GetAllParts().size(), 5u) << "the platform stays";
        driver.Screenshot("failure-damaged-project.png");

        // The project keeps its name (none): a save does not start from the damaged file's.
        ASSERT_TRUE(QMetaObject::invokeMethod(&driver.Window(), "openFileDialog", Q_ARG(QVariant, "save")));
        QQuickWindow* save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr);
        QString const projects = QString::fromStdString(folder).chopped(1);
        ASSERT_TRUE(driver.WaitFor([&] { return PathText(*save) == projects; })) << PathText(*save).toStdString();
        // Time for a name to be offered, as it would be after the folder is shown.
        driver.WaitFor([] { return false; }, 500);
        EXPECT_EQ(PathText(*save).toStdString(), projects.toStdString());
        ASSERT_TRUE(ClickText(*save, "Cancel"));
        ASSERT_TRUE(driver.WaitFor([&] { return !save->isVisible(); }));

        // The good project opens: its success is told in the status bar, and its row is in view.
        ASSERT_TRUE(QMetaObject::invokeMethod(&driver.Window(), "openFileDialog", Q_ARG(QVariant, "open")));
        open = WaitForFileDialog(driver, "Open project");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(EnterPath(driver, *open, QString::fromStdString(good)));
        ASSERT_TRUE(driver.WaitFor([&] { return !open->isVisible(); }));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        EXPECT_TRUE(driver.WaitFor([&] { return StatusText(driver) == "Importing project: done"; }))
            << StatusText(driver).toStdString();
        QQuickItem* status = driver.Find("statusText");
        ASSERT_NE(status, nullptr);
        EXPECT_NE(status->property("color").value<QColor>(), QColor("#c0392b"))
            << "not in the warning colour";
        EXPECT_TRUE(driver.WaitFor([&] {
            return RowInView(driver, [](QQuickItem const& row) {
                       return row.property("name").toString() == "Importing project" &&
                              row.property("complete").toBool() && !row.property("failed").toBool();
                   }) != nullptr;
        })) << "the opened project's row is in view";
        EXPECT_EQ(driver.Session().context.GetPartDatabase().GetAllParts().size(), 5u)
            << "the project's parts";
        driver.Screenshot("failure-then-a-good-project.png");
    });
    EXPECT_EQ(result, 0);
}

TEST(FailureInViewScenario, APartLargerThanThePrinterIsSaidAtImportAndStandsOnThePlatformsLevel)
{
    // 240 x 239 x 280 mm, its file putting it 30 mm above the platform of the selected printer (240 x 245 x
    // 235 mm).
    std::string const stl = ScratchFolder() + "tall.stl";
    WriteBox(stl, {0.0, 0.0, 30.0}, {240.0, 239.0, 280.0});
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        PlatformInfo const& platform = context.GetSelectedPlatform();
        ASSERT_TRUE(driver.WaitFor([&] { return platform.values[5] > 0; }, 30000)) << "a printer is selected";
        ASSERT_DOUBLE_EQ(platform.values[5] - platform.values[4], 235.0)
            << "the default printer builds 235 mm high";

        driver.Invoke(ImportCommand({stl}));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        QObject* dialog = driver.FindObject("warningDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(dialog, "opened", true))
            << "the import says the part does not fit";
        EXPECT_EQ(driver.Find("warningText", dialog)->property("text").toString().toStdString(),
                  "There are parts outside of the platform.");
        QQuickItem* detail = driver.Find("warningDetail", dialog);
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(detail->property("text").toString().toStdString(), TallPartWarning);
        // The dialog grows to hold the detail: the user reads it whole, not cut off at the dialog's edge.
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] {
            QRectF const frame = SceneRect(*content);
            QRectF const shown = SceneRect(*detail);
            return shown.top() >= frame.top() - 0.5 && shown.bottom() <= frame.bottom() + 0.5;
        })) << "the detail lies inside the dialog";
        driver.Screenshot("import-part-larger-than-the-printer.png");
        ASSERT_TRUE(DismissWarning(driver));

        auto const parts = context.GetPartDatabase().GetAllParts();
        ASSERT_EQ(parts.size(), 1u);
        std::vector<double> const box = parts[0]->GetBoundingBox();
        EXPECT_NEAR(box[2], platform.values[4], 1e-6) << "its bottom on the platform's level, not above it";
        EXPECT_NEAR(box[5] - box[2], 280.0, 1e-6) << "only moved";
        EXPECT_TRUE(CentredOn(box, platform))
            << "it stands at the platform's centre, not beside the platform";

        // The preview refuses it, saying which limit it breaks.
        driver.Invoke("StartPrintPreview");
        ASSERT_TRUE(driver.WaitFor(
            [&] { return FailedRowInView(driver, "larger than the build volume") != nullptr; }, 120000))
            << "the preview's refusal is in view";
        QString const refusal =
            FailedRowInView(driver, "larger than the build volume")->property("errorMessage").toString();
        EXPECT_TRUE(refusal.contains(
            "Part \"tall\" is larger than the build volume: 280 mm tall, 45 mm more than the "
            "printer's 235 mm."))
            << refusal.toStdString();
        EXPECT_FALSE(refusal.contains("above the platform")) << refusal.toStdString();
        driver.Screenshot("preview-refuses-a-part-too-tall.png");
    });
    EXPECT_EQ(result, 0);
}

TEST(FailureInViewScenario, AutoplaceNamesAPartTooLargeAndARescaleLeavesItWhereItPrints)
{
    std::string const tall = ScratchFolder() + "tall.stl";
    WriteBox(tall, {0.0, 0.0, 0.0}, {240.0, 239.0, 280.0});
    std::string const small = ScratchFolder() + "small.stl";
    WriteBox(small, {400.0, 400.0, 0.0}, {20.0, 20.0, 20.0});
    int const result = RunProgram([&](ProgramDriver& driver) {
        ApplicationContext& context = driver.Session().context;
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, context));
        PlatformInfo const& platform = context.GetSelectedPlatform();
        ASSERT_TRUE(driver.WaitFor([&] { return platform.values[5] > 0; }, 30000)) << "a printer is selected";
        driver.Invoke(ImportCommand({tall, small}));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 5000);
        ASSERT_NO_FATAL_FAILURE(WaitForAnalysedParts(driver, 2));
        // Both are moved away, as a user may have left them.
        for (auto const& part : context.GetPartDatabase().GetAllParts())
        {
            MMTransformMatrix moved = part->GetTransformToWorld();
            moved.AddTranslation(MMPoint3d<double>(500.0, 300.0, 0.0));
            part->SetTransformToWorld(moved);
        }

        // Autoplace on its page: the small part goes on the platform, the tall one to its centre, and the
        // warning names it.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("headerAutoplacementPage")));
        QQuickItem* page = driver.WaitForItem("autoplacementPage");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return page->isVisible() && page->height() > 0; }));
        ASSERT_TRUE(driver.Click(driver.Find("applyButton", page)));
        QObject* dialog = driver.FindObject("warningDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(dialog, "opened", true))
            << "Autoplace says what it could not place";
        EXPECT_EQ(driver.Find("warningDetail", dialog)->property("text").toString().toStdString(),
                  TallPartWarning);
        driver.Screenshot("autoplace-names-a-part-too-large.png");
        ASSERT_TRUE(DismissWarning(driver));

        std::shared_ptr<Part> large, other;
        for (auto const& part : context.GetPartDatabase().GetAllParts())
            (part->GetName() == "tall" ? large : other) = part;
        ASSERT_TRUE(large && other);
        EXPECT_TRUE(CentredOn(large->GetBoundingBox(), platform))
            << "the part too large stands at the centre";
        std::vector<double> const placed = other->GetBoundingBox();
        EXPECT_TRUE(placed[0] >= platform.values[0] && placed[3] <= platform.values[1] &&
                    placed[1] >= platform.values[2] && placed[4] <= platform.values[3])
            << "the part that fits is on the platform";
        // The part list marks the part too large, and only it.
        auto const details = [&](char const* name) {
            for (QQuickItem* row : RowsTopDown(driver, "partListItem"))
                if (row->property("name").toString() == name)
                    return driver.Find("partDetails", row)->property("text").toString();
            return QString();
        };
        EXPECT_TRUE(driver.WaitFor([&] { return details("tall") == "too large for the printer"; }))
            << details("tall").toStdString();
        EXPECT_EQ(details("small").toStdString(), "12 triangles");
        driver.Screenshot("part-list-marks-a-part-too-large.png");

        // Scaled down to 80 %, the tall part stays where it was and fits the printer.
        for (QQuickItem* row : RowsTopDown(driver, "partListItem"))
            if (row->property("name").toString() == "tall")
                ASSERT_TRUE(driver.Click(row));
        ASSERT_TRUE(driver.WaitFor([&] { return large->GetIsSelected() && !other->GetIsSelected(); }));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("headerRescalePage")));
        QQuickItem* rescale = driver.WaitForItem("rescalePage");
        ASSERT_NE(rescale, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return rescale->isVisible() && rescale->height() > 0; }));
        QQuickItem* uniform = driver.Find("uniformBox", rescale);
        if (!uniform->property("checked").toBool())
            ASSERT_TRUE(driver.Click(uniform));
        QQuickItem* factor = driver.Find("factorZ", rescale);
        QQuickItem* field = nullptr;
        for (QQuickItem* child : factor->childItems())
            if (child->inherits("QQuickTextField"))
                field = child;
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(driver.Click(field));
        ASSERT_TRUE(driver.WaitFor([&] { return field->hasActiveFocus(); }));
        driver.Key(Qt::Key_A, Qt::ControlModifier);
        driver.Type("80");
        driver.Key(Qt::Key_Return);
        ASSERT_TRUE(driver.Click(driver.Find("applyButton", rescale)));
        ASSERT_TRUE(driver.WaitFor([&] {
            std::vector<double> const box = large->GetBoundingBox();
            return std::abs(box[5] - box[2] - 224.0) < 1e-3;
        })) << "scaled to 80 %";
        std::vector<double> const box = large->GetBoundingBox();
        EXPECT_TRUE(CentredOn(box, platform)) << "a rescale keeps it at the centre";
        EXPECT_TRUE(box[0] >= platform.values[0] && box[3] <= platform.values[1] &&
                    box[1] >= platform.values[2] && box[4] <= platform.values[3] &&
                    box[2] >= platform.values[4] - 1e-6 && box[5] <= platform.values[5])
            << "it now lies in the build volume";
        EXPECT_EQ(DescribeOversize("tall", box, platform), "");
        EXPECT_TRUE(driver.WaitFor([&] { return details("tall") == "12 triangles"; }))
            << "the mark goes once the part fits: " << details("tall").toStdString();
        driver.Screenshot("autoplaced-part-rescaled-to-fit.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
