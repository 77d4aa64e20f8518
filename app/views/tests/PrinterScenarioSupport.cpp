/*
 * Runs a scripted printer as a child process and drives the program under test against it, mostly
 * by evaluating QML expressions in the program's own context and partly by clicking items. The
 * helpers build on each other: Evaluate, SetValue and Invoke read, write and trigger the published
 * maps, and the page helpers combine them with waits, because results arrive some time after the
 * request. A ScriptedPrinter must exist before the program starts, as child processes copy the
 * environment it sets. A printer is chosen first, then connected.
 */
#include "PrinterScenarioSupport.h"

#include "app/coreqt/ApplicationContextQt.h"

#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "SpawnFakePrinter.h"

namespace ViewsTest
{

// Construction does not throw when the spawn fails: the reason goes into `error`, which a test
// checks before using `port`. The two environment variables are set either way and belong to the
// whole process, so two of these objects alive at once would overwrite each other's roots.
ScriptedPrinter::ScriptedPrinter(std::filesystem::path const& folder, double rate, double moveTime,
                                 std::vector<std::string> const& options)
{
    std::filesystem::path const script = std::filesystem::path(TREV_VIEWS_TESTDATA) / ".." / "server" / "printer" /
                                         "tests" / "tools" / "fake_printer.py";
    std::filesystem::create_directories(folder);
    try
    {
        std::vector<std::string> arguments = {"/usr/bin/python3", script.string(), "--fixture", folder.string(),
                                              "--heat-rate",     std::to_string(rate), "--move-time",
                                              std::to_string(moveTime)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto spawned = PrinterTest::SpawnFakePrinter(std::move(arguments));
        _pid = spawned.pid;
        port = spawned.port;
    }
    catch (std::exception const& e)
    {
        error = e.what();
    }
    ::setenv("FABRIVO_SYSFS_ROOT", (folder / "sys").c_str(), 1);
    ::setenv("FABRIVO_DEV_ROOT", (folder / "dev").c_str(), 1);
}

ScriptedPrinter::~ScriptedPrinter()
{
    ::unsetenv("FABRIVO_SYSFS_ROOT");
    ::unsetenv("FABRIVO_DEV_ROOT");
    // The pid stays -1 when the spawn failed, and kill(-1) would signal every process the user may
    // signal. Waiting after SIGTERM reaps the child, so no zombie outlives the test.
    if (_pid > 0)
    {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
}

// A failed expression gives an invalid QVariant, whose toInt() is 0 and toString() is empty. Waits
// can thus poll a path that does not exist yet without a test failure.
QVariant Evaluate(ProgramDriver& driver, QString const& expression)
{
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr, expression);
    QVariant const value = qml.evaluate();
    return qml.hasError() ? QVariant() : value;
}

void SetValue(ProgramDriver& driver, QString const& map, QString const& path, QVariant const& value)
{
    // The value is pasted in as source text, so a string must bring its own quotes. With 200 for
    // "m_x_size" the expression ends in get("m_x_size").m_value = 200.
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr, map + path + " = " + value.toString());
    qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << (map + path).toStdString() << ": " << qml.error().toString().toStdString();
}

void Invoke(ProgramDriver& driver, QString const& map, QString const& path)
{
    QQmlExpression qml(driver.Session().contextQt.GetQmlContext(), nullptr, map + path + ".Invoke()");
    qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << (map + path).toStdString();
}

void ChooseBenchPrinter(ProgramDriver& driver, int nozzles, int firmware)
{
    QString const creation = "m_printer_creation_view_model.get";
    QString const selection = "m_printer_selection_view_model.get";
    // The printer list arrives once the build processor has loaded its configuration.
    ASSERT_TRUE(driver.WaitFor(
        [&] { return Evaluate(driver, selection + "(\"m_printer_option\").m_list.length").toInt() > 0; }, 60000));

    // A printer driven over its port, as the printer page's editor makes one.
    SetValue(driver, creation, "(\"m_name\").m_value", "\"Bench\"");
    SetValue(driver, creation, "(\"m_firmware\").m_selected_index", firmware);
    // The index counts from zero: one nozzle selects entry 0, two select entry 1.
    SetValue(driver, creation, "(\"m_number_of_extruders\").m_selected_index", nozzles - 1);
    SetValue(driver, creation, "(\"m_baudrate\").m_value", 115200);
    SetValue(driver, creation, "(\"m_direct_communication\").m_value", "true");
    for (char const* axis : {"m_x_size", "m_y_size", "m_z_size"})
        SetValue(driver, creation, QString("(\"%1\").m_value").arg(axis), 200);
    Invoke(driver, creation, "(\"m_create_printer\")");
    // Captured by reference, so the index found by the last poll is still there to select the
    // printer after the wait.
    int bench = -1;
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            bench = Evaluate(driver, selection + "(\"m_printer_option\").m_list.indexOf(\"Bench\")").toInt();
            return bench >= 0;
        },
        20000));
    SetValue(driver, selection, "(\"m_printer_option\").m_selected_index", bench);
    Invoke(driver, selection, "(\"m_confirm_selection\")");
}

void ConnectThroughThePrinterPage(ProgramDriver& driver, ScriptedPrinter const& printer)
{
    // A fatal assertion only returns from the function it is in; this wrapper stops here too
    // instead of waiting for a connection never asked for.
    ASSERT_NO_FATAL_FAILURE(AskToConnectThroughThePrinterPage(driver, printer));
    ASSERT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 4; }, 30000))
        << "state " << Evaluate(driver, "m_printer_state.m_value").toInt();
}

void ShowPrinterControls(ProgramDriver& driver)
{
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
    ASSERT_TRUE(driver.Click(driver.WaitForItem("controlsTabButton")));
    QQuickItem* controls = driver.WaitForItem("controlsTab");
    ASSERT_TRUE(controls != nullptr && driver.WaitFor([&] { return controls->isVisible(); }));
    driver.WaitForFrame();
}

void AskToConnectThroughThePrinterPage(ProgramDriver& driver, ScriptedPrinter const& printer)
{
    QString const control = "m_printer_control.get";
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
    Invoke(driver, control, "(\"m_refresh_ports_list\")");
    int port = -1;
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            // indexOf compares the whole text, so the port must be listed exactly as the spawn
            // reported it; -1 keeps the wait going.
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
}

std::string PrinterShown(ProgramDriver& driver, char const* name)
{
    return Evaluate(driver, QString("m_printer_selection_view_model.get(\"%1\").m_value").arg(name))
        .toString()
        .toStdString();
}

/// Opens the Printer tab's Printers page once the build processor's printer list has arrived.
void ShowPrintersPage(ProgramDriver& driver)
{
    ASSERT_TRUE(driver.WaitFor([&] { return !PrinterShown(driver, "m_firmware").empty(); }, 60000))
        << "the printer list";
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
    ASSERT_TRUE(driver.Click(driver.WaitForItem("printersTabButton")));
    // ChooseFirmware looks the box up without waiting, so it relies on this.
    ASSERT_TRUE(driver.WaitForItem("firmwareCombo") != nullptr);
}

namespace
{
/// The item below `root` whose text is `text`, or null.
QQuickItem* WithText(QQuickItem* root, QString const& text)
{
    if (root == nullptr)
        return nullptr;
    // An entry and the label inside it can carry the same text. Requiring a `highlighted`
    // property, which reads as invalid where it is not declared, picks the entry.
    if (root->isVisible() && root->property("text").toString() == text &&
        root->property("highlighted").isValid())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = WithText(child, text))
            return found;
    return nullptr;
}
} // namespace

/// Chooses `firmware` in the Printers page's firmware box as a user does: opens it and clicks the entry.
void ChooseFirmware(ProgramDriver& driver, QString const& firmware)
{
    QQuickItem* combo = driver.Find("firmwareCombo");
    ASSERT_TRUE(driver.Click(combo));
    auto* popup = combo->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(driver.WaitForProperty(popup, "opened", true));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(driver.WaitFor([&] {
        // The content item may still be null or without entries; WithText then returns null and
        // the wait tries again.
        entry = WithText(popup->property("contentItem").value<QQuickItem*>(), firmware);
        return entry != nullptr;
    }));
    ASSERT_TRUE(driver.Click(entry));
    // Returning only once the popup has gone keeps it from covering what the test clicks next.
    ASSERT_TRUE(driver.WaitForProperty(popup, "visible", false));
}

} // namespace ViewsTest
