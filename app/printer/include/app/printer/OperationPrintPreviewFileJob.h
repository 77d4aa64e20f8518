#pragma once
// The print-preview job: the build processor processes the platform as for a print and writes the
// processed slices as a QRX project; once it did, the project is read and shown.

#include "app/printer/OperationPrintJob.h"

#include <atomic>
#include <string>

class IScene3D;
class IUIUpdateQueue;
class OperationDatabase;
class PrintPreviewViewModel;

namespace Printer
{

class OperationPrintPreviewFileJob final : public OperationPrintJob
{
public:
    /// What the preview needs besides a job's parameters; everything must outlive the job.
    struct AdditionalParameters
    {
        OperationDatabase& operations;
        PrintPreviewViewModel& preview;
        IScene3D& scene;
        IUIUpdateQueue& queue;
        std::string previewFile; ///< where the build processor writes the preview's G-code
    };

    OperationPrintPreviewFileJob(Parameters const& parameters, AdditionalParameters const& additional);

protected:
    /// On success, queues the reading of the output file (from the UI thread).
    void _MarkComplete(std::string const& message, bool success, std::string const& error) override;
    /// Adds the preview's G-code file to the start message.
    void _AddMessageParameters(std::unique_ptr<TrevSDK::IPC::BP_Message_JobStart>& message) override;

private:
    AdditionalParameters _additional;
    std::atomic<bool> _finished{false};
    std::string _outputPath;
    PartDatabase& _parts;
};

} // namespace Printer
