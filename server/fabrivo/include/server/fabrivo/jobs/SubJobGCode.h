#pragma once

#include "server/fabrivo/jobs/IJob.h"
#include "server/printer/IGCodeFile.h"
#include "server/printer/PrinterTypes.h"

#include <mutex>
#include <string>

namespace Fabrivo::Server
{

/// Reads a G-code file through the printer layer's reader, reports the reading as progress over its
/// share and stores the file's estimated printing time and filament in the job progress.
class SubJobParseGCode
{
public:
    SubJobParseGCode(SubJobProgress& progress, std::string gcodePath, Fabrivo::Printer::IGCodeFile& gcodeFile)
        : _progress(progress), _path(std::move(gcodePath)), _file(gcodeFile)
    {
    }
    /// Returns true once the file is parsed. Throws AbortJobException when the abort check asks for
    /// it before parsing starts, std::runtime_error naming the file when it cannot be opened or read.
    bool ParseGCodeFile(TrevSDK::Common::Logging::ILogger& logger, ProgressCallback progress,
                        AbortCheck abortCheck);

private:
    SubJobProgress& _progress;
    std::string _path;
    Fabrivo::Printer::IGCodeFile& _file;
};

/// Streams a parsed G-code file to the printer with the machine kept awake, turning the printer's
/// reports into progress over its share with the remaining time and filament.
class SubJobPrintGCode
{
public:
    SubJobPrintGCode(SubJobProgress& progress, Fabrivo::Printer::IGCodeFile& gcodeFile)
        : _progress(progress), _file(gcodeFile)
    {
    }
    /// Returns when the printer has printed every line. Throws AbortJobException when the abort
    /// check asks for it before printing starts or a cancel or stop is pending when the printer
    /// reports the end, and std::runtime_error when the printer is not ready to print (halted, not
    /// connected, busy) or the print fails, with the printer's cause (a halt with the printer's
    /// text, a restart, a line refused, the connection lost).
    void Print(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck);

private:
    /// While a heating wait holds the print, reports its heater ("Heating nozzle 1: 111 / 190 °C") each
    /// time the text changes from `shown`, and "Printing" once the wait is over; `reporting` keeps the
    /// reports apart from the printer's.
    void _ReportHeating(Fabrivo::Printer::HeatingWait const& wait, std::string& shown, std::mutex& reporting,
                        ProgressCallback const& progress);

    SubJobProgress& _progress;
    Fabrivo::Printer::IGCodeFile& _file;
};

} // namespace Fabrivo::Server
