#pragma once
// The printer scenarios' setup: the scripted printer of the printer host's tests on a pseudo-terminal, the
// published maps read and written as the views do, and a Marlin printer made, chosen and connected through
// the printer page's models.

#include "ProgramDriver.h"

#include <QQmlExpression>
#include <QString>
#include <QVariant>

#include <filesystem>
#include <string>
#include <vector>

namespace ViewsTest
{

/// The scripted printer, its heaters warming by `rate` °C a second. The build processor started by the
/// program finds its port in the fixture tree under `folder`.
class ScriptedPrinter
{
public:
    /// `moveTime` is how many seconds each move takes before the printer answers it; `options` go to the
    /// scripted printer as they are (its faults, "--record" with a path).
    ScriptedPrinter(std::filesystem::path const& folder, double rate, double moveTime = 0,
                    std::vector<std::string> const& options = {});
    ~ScriptedPrinter();
    ScriptedPrinter(ScriptedPrinter const&) = delete;
    ScriptedPrinter& operator=(ScriptedPrinter const&) = delete;

    std::string port;
    std::string error; ///< why the printer could not start; empty when it runs

private:
    pid_t _pid = -1;
};

/// The value of a QML expression in the program's context; invalid when it fails.
QVariant Evaluate(ProgramDriver& driver, QString const& expression);
/// Sets `map + path` to `value` (a QML literal), as a view's field does.
void SetValue(ProgramDriver& driver, QString const& map, QString const& path, QVariant const& value);
/// Invokes the action at `map + path`, as a view's button does.
void Invoke(ProgramDriver& driver, QString const& map, QString const& path);

/// Makes a 200 mm printer named "Bench" of one nozzle (or two) with the printer editor's model and chooses
/// it; `firmware` is the editor's choice (0 Marlin, 1 Repetier). Call under ASSERT_NO_FATAL_FAILURE.
void ChooseBenchPrinter(ProgramDriver& driver, int nozzles = 1, int firmware = 0);
/// Opens the printer page and connects to the scripted printer's port; returns once the printer is idle
/// (state 4). Call under ASSERT_NO_FATAL_FAILURE.
void ConnectThroughThePrinterPage(ProgramDriver& driver, ScriptedPrinter const& printer);
/// Opens the printer page's Controls tab and waits for a frame of it. Call under ASSERT_NO_FATAL_FAILURE.
void ShowPrinterControls(ProgramDriver& driver);
/// Opens the printer page, chooses the scripted printer's port and asks to connect; returns at once. Call
/// under ASSERT_NO_FATAL_FAILURE.
void AskToConnectThroughThePrinterPage(ProgramDriver& driver, ScriptedPrinter const& printer);

/// The selected printer's published detail `name` ("m_firmware", "m_baudrate") as text.
std::string PrinterShown(ProgramDriver& driver, char const* name);
/// Opens the Printer tab's Printers page once the build processor's printer list has arrived. Call under
/// ASSERT_NO_FATAL_FAILURE.
void ShowPrintersPage(ProgramDriver& driver);
/// Chooses `firmware` in the Printers page's firmware box as a user does: opens it and clicks the entry.
/// Call under ASSERT_NO_FATAL_FAILURE.
void ChooseFirmware(ProgramDriver& driver, QString const& firmware);

} // namespace ViewsTest
