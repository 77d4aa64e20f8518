#pragma once
// Reads the build processor's processed slices of a finished preview job and shows them.

#include "app/core/OperationBase.h"

#include <memory>
#include <string>

class IScene3D;
class OperationDatabase;
class PartDatabase;
class PrintPreviewViewModel;

/// Worker: reads the QRX file into the preview's layers and adds the preview item; UI thread afterwards:
/// enters print-preview mode when the file was read. The file is removed once read (or found unreadable).
class OperationParsePrintPreview final : public OperationBaseSync
{
public:
    static constexpr char const* FailureText = "Failed Parsing Print Preview";

    /// Everything passed in must outlive the operation.
    OperationParsePrintPreview(std::string path, PartDatabase& parts, PrintPreviewViewModel& preview,
                               IScene3D& scene);

    /// Reads the file into layers and hands them, with their item, to the preview (which takes them on the
    /// UI thread); false when the file cannot be read (the preview is left as it was).
    bool Execute();
    using OperationBaseSync::Execute;
    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(OperationBase::IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    std::string _path;
    PartDatabase& _parts;
    PrintPreviewViewModel& _preview;
    IScene3D& _scene;
    bool _parsed = false;
};

/// What a successful preview job does on the UI thread: queues the parse of its output file.
void StoreParsePrintPreview(OperationDatabase& operations, std::string const& outputPath, PartDatabase& parts,
                            PrintPreviewViewModel& preview, IScene3D& scene);
