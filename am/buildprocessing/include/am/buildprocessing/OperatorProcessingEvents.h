#pragma once

#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"

#include <memory>
#include <string>

namespace TrevSDK
{
namespace Common
{
class IProgressDelegate;
}
} // namespace TrevSDK

namespace GenericProcessing
{

/// What every processing operator does with its event handler: the handler itself (the default one
/// until another is set), failures that end the run, log lines and progress delegates over a share of
/// the run.
class OperatorProcessingEvents
{
public:
    OperatorProcessingEvents(OperatorProcessingEvents const&) = delete;
    OperatorProcessingEvents& operator=(OperatorProcessingEvents const&) = delete;

    /// Takes ownership of `handler` and destroys the previous one; null installs a new default handler.
    void SetEventHandler(IOperatorProcessingEventsHandler* handler);

protected:
    OperatorProcessingEvents();
    ~OperatorProcessingEvents();

    /// Calls HandleError; when the handler returns all the same, ends the run by throwing the run's end.
    [[noreturn]] void _Fail(std::string const& text);
    void _Log(IOperatorProcessingEventsHandler::ELogLevel level, std::string const& text);
    /// A delegate whose updates map to `start` .. `end` of the whole run and are reported when they
    /// move more than 0.01 past the last computed fraction; a maximum of 0 counts as the start.
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _ProgressDelegate(std::string const& text, float start,
                                                                        float end);

private:
    std::unique_ptr<IOperatorProcessingEventsHandler> m_handler;
    float m_lastProgress = 0.0f;
};

} // namespace GenericProcessing
