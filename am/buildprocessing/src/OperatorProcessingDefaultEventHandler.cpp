/*
 * Serves as the fallback event handler: log messages are dropped, an error becomes a
 * std::runtime_error with the converted text, and progress reports are answered with true, which
 * lets the run go on.
 */
#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"

#include "common/string/StringConversion.h"

#include <stdexcept>

namespace GenericProcessing
{

void OperatorProcessingDefaultEventHandler::LogMessage(ELogLevel, std::string const&) {}

void OperatorProcessingDefaultEventHandler::HandleError(std::string const& text)
{
    throw std::runtime_error(StringConversion::ConvertTrevStringToMultiByteString(text));
}

bool OperatorProcessingDefaultEventHandler::ReportProgress(std::string const&, float)
{
    return true;
}

} // namespace GenericProcessing
