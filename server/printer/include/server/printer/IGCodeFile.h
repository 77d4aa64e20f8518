#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fabrivo::Printer
{

/// A G-code file read on a thread of its own, with its printing-time and filament estimates.
class IGCodeFile
{
public:
    virtual ~IGCodeFile() = default;
    /// Starts reading `path` in the background and returns at once. `callback` receives
    /// (progress 0..1, false) while reading and (2.0, true) exactly once at the end, also when
    /// the file cannot be opened (then ParseFailed() is true). Called on the parser thread.
    virtual void Parse(std::string const& path, std::function<void(float, bool)> callback) = 0;
    /// Stops the parser and waits for its thread.
    virtual void StopParsing() = 0;
    /// Seconds, as the analyser counts them.
    virtual double GetEstimatedPrintingTime() = 0;
    /// Millimetres of filament (the largest E position).
    virtual double GetFilament() = 0;
    /// Appends the stored command lines, in file order; call after the end was reported.
    virtual void GetGCodes(std::vector<std::string>& lines) = 0;
    /// True when the last pass could not open or read its file.
    virtual bool ParseFailed() const = 0;
};

std::unique_ptr<IGCodeFile> CreateGCodeFile();

} // namespace Fabrivo::Printer
