#pragma once
// The G-code file behind IGCodeFile: the reader of GCodeFile.h with a progress callback.

#include "server/printer/IGCodeFile.h"

#include "GCodeFile.h"

#include <atomic>

namespace Fabrivo::Printer
{

class GCodeFileImp : public IGCodeFile, public GCodeFileListener
{
public:
    ~GCodeFileImp() override { _file.Stop(); }

    void Parse(std::string const& path, std::function<void(float, bool)> callback) override
    {
        StopParsing();
        _parsing = true;
        _file.SetListener(this);
        _callback = std::move(callback);
        _threshold = 0;
        _file.Parse(path);
    }
    void StopParsing() override
    {
        _file.Stop();
        _parsing = false;
    }
    double GetEstimatedPrintingTime() override { return _file.PrintingTime(); }
    double GetFilament() override { return _file.Filament(); }
    void GetGCodes(std::vector<std::string>& lines) override
    {
        _file.CopyLines(lines);
    }
    bool ParseFailed() const override { return _file.Failed(); }

    void OnGCodeFileListenerParsing(char const*, float progress) override
    {
        if (progress > 1)
            _parsing = false;
        else if (progress < _threshold)
            return;
        _threshold += 0.02f;
        if (_callback)
            _callback(progress, !_parsing);
    }

    /// The reader behind the interface, for the printer drivers.
    GCodeFile& File() { return _file; }

private:
    GCodeFile _file;
    std::atomic<bool> _parsing{false};
    float _threshold = 0;
    std::function<void(float, bool)> _callback;
};

} // namespace Fabrivo::Printer
