/*
 * Adds a preview's needs to the base print job: the start message gets the preview file's name,
 * and the first completion, if it succeeds, queues the parsing of the output for the UI thread.
 */
#include "app/printer/OperationPrintPreviewFileJob.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/scene/OperationParsePrintPreview.h"

#include "common/string/StringConversion.h"

namespace Printer
{

OperationPrintPreviewFileJob::OperationPrintPreviewFileJob(Parameters const& parameters,
                                                           AdditionalParameters const& additional)
    : OperationPrintJob(parameters), _additional(additional), _outputPath(parameters.outputPath),
      _parts(parameters.parts)
{
}

void OperationPrintPreviewFileJob::_MarkComplete(std::string const& message, bool success,
                                                 std::string const& error)
{
    // Only the job's first completion counts, as for the base.
    bool const first = !_finished.exchange(true);
    // The base hears of repeated and failed completions too. A failed first completion uses up the
    // flag, so a later success parses nothing.
    OperationPrintJob::_MarkComplete(message, success, error);
    if (!first || !success)
        return;
    // The channel's receiving thread only hands the reading on.
    _additional.queue.RunOnUIThread([operations = &_additional.operations, output = _outputPath,
                                     parts = &_parts, preview = &_additional.preview,
                                     scene = &_additional.scene] {
        // The path is a copy, but the rest are pointers, so what they point to must still exist
        // when the queue runs this call.
        StoreParsePrintPreview(*operations, output, *parts, *preview, *scene);
    });
}

void OperationPrintPreviewFileJob::_AddMessageParameters(
    std::unique_ptr<TrevSDK::IPC::BP_Message_JobStart>& message)
{
    OperationPrintJob::_AddMessageParameters(message);
    message->gcodeFile = StringConversion::ConvertNativeToUTF8(_additional.previewFile);
}

} // namespace Printer
