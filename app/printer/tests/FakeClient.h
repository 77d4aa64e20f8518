/*
 * Records what a model asks of its client, so a test can read the requests back. The job methods
 * append one line of text each to `calls`, in call order, while parameters and platforms pushed
 * through the context interface are stored for later reading. PrintCalibrationParts also makes a
 * job that starts nothing; the test moves it on through `lastJob` with Report and Finish.
 * Accessors for models a test cannot supply throw std::logic_error, so code that strays into them
 * stops at once.
 */
#pragma once
// A build-processor client that records what the models hand it.

#include "app/core/OperationBase.h"
#include "app/operations/Autoplacement.h"
#include "app/printer/BuildProcessorInterfaces.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace PrinterTest
{

/// A job the fake client hands back; a test ends it with Finish, as the build processor's report does.
class FakeJob final : public OperationBase
{
public:
    FakeJob() : OperationBase("Print calibration parts.") {}
    /// Completes the job, failed when `error` is not empty.
    void Finish(std::string const& error)
    {
        // Progress 1 and the completion flag go out together with the error text, so Finish("")
        // ends the job without an error and Finish("jam") ends it with "jam" as the error.
        _UpdateProgressValue(OperationProgressUpdate(1.0f, "", true, error));
    }
    /// A report of a job still running, as the build processor sends while the job prints.
    void Report(float progress)
    {
        _UpdateProgressValue(OperationProgressUpdate(progress, "Printing", false));
    }
    // Execution is empty, so the job's progress changes just when the test calls Report or Finish.
    void Execute(IUIUpdateQueue&, TrevSDK::Common::Logging::ILogger&) override {}
    std::string GetOutputFilePath() const override { return {}; }

private:
    void _Execute(IExecuteContext&) override {}
};

class FakeClient final : public Printer::IDuzedIzirovora, public Printer::IDuzedIzirovoraContext
{
public:
    explicit FakeClient(TrevSDK::Common::Logging::ILogger& logger) : _logger(logger) {}

    // IDuzedIzirovora: each job records one line.
    void GenerateFile(std::string const& output, Printer::JobSettings const& settings) override
    {
        // Of the settings, just the number of materials enters the line: an output of "a.gcode"
        // with two materials gives "GenerateFile a.gcode 2".
        calls.push_back("GenerateFile " + output + " " + std::to_string(settings.materials.size()));
    }
    void CopyGCodeFile(std::string const& source, std::string const& destination) override
    {
        calls.push_back("CopyGCodeFile " + source + " " + destination);
    }
    void GeneratePrintPreviewFile(std::string const& output, Printer::JobSettings const&,
                                  PrintPreviewViewModel&, std::string const& preview) override
    {
        // The settings and the view model leave no trace here; a test can check the two paths
        // alone.
        calls.push_back("GeneratePrintPreviewFile " + output + " " + preview);
    }
    void PrintProject(Printer::JobSettings const&) override { calls.push_back("PrintProject"); }
    std::shared_ptr<IOperation> PrintCalibrationParts(std::string const& path) override
    {
        calls.push_back("PrintCalibrationParts " + path);
        // The job is shared between the caller and `lastJob`, so the test can still drive it after
        // the caller lets go. With `startJobs` false an earlier job is replaced by null, yet the
        // call has already been recorded.
        lastJob = startJobs ? std::make_shared<FakeJob>() : nullptr;
        return lastJob;
    }
    void PauseJob() override { calls.push_back("PauseJob"); }
    void ResumeJob() override { calls.push_back("ResumeJob"); }
    void CancelJob() override { calls.push_back("CancelJob"); }
    void Stop() override { calls.push_back("Stop"); }
    void RequestBuildParameters(std::string const& path) override
    {
        calls.push_back("RequestBuildParameters " + path);
    }
    Printer::BuildParameters GetBuildParameters() const override { return parameters; }
    Printer::BuildParameterModel& GetBuildParameterModel() override { throw std::logic_error("not here"); }
    Printer::PrinterControlModel& GetPrinterControlModel() override
    {
        // The test has to set `control` before the code under test asks for this model; a
        // reference cannot stand for a missing one, hence the exception.
        if (control == nullptr)
            throw std::logic_error("no control model");
        return *control;
    }
    Printer::PrinterSelectionModel& GetPrinterSelectionModel() override
    {
        throw std::logic_error("not here");
    }
    Printer::CalibrationModel& GetCalibrationModel() override { throw std::logic_error("not here"); }
    Printer::CommunicationLogModel& GetCommunicationLogModel() override
    {
        throw std::logic_error("not here");
    }

    // IDuzedIzirovoraContext
    TrevSDK::Common::Logging::ILogger& GetLogger() override { return _logger; }
    Printer::JobTable& GetJobs() override { throw std::logic_error("not here"); }
    // Each call overwrites the stored set, and GetBuildParameters returns a copy of the latest
    // one.
    void SetParameters(Printer::BuildParameters const& p) override { parameters = p; }
    // Platforms are appended, not replaced, so a test can check how often and in which order they
    // were set.
    void SetPlatform(PlatformInfo const& platform) override { platforms.push_back(platform); }
    // This call and the three below it leave nothing in `calls`, so a test cannot tell whether
    // they happened.
    void SetPrinterInfo(Printer::PrinterInfo const&) override {}
    void UpdateTemperatures(float, float, float, float, float, float) override {}
    void RequestPrinterInfo() override {}
    void RequestParameters() override {}

    std::vector<std::string> calls;
    std::vector<PlatformInfo> platforms;
    /// The job of the last PrintCalibrationParts; none is started while `startJobs` is false.
    std::shared_ptr<FakeJob> lastJob;
    bool startJobs = true;
    Printer::BuildParameters parameters;
    // Not owned: the model must outlive its use through this client.
    Printer::PrinterControlModel* control = nullptr;

private:
    TrevSDK::Common::Logging::ILogger& _logger;
};

} // namespace PrinterTest
