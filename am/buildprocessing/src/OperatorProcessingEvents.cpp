/*
 * Passes log messages, errors and progress of a run to one owned handler. The constructor and
 * SetEventHandler both make sure a handler is present, so the other methods call it without a
 * check.
 */
#include "am/buildprocessing/OperatorProcessingEvents.h"

#include "RangedProgress.h"
#include "RunEnded.h"

namespace GenericProcessing
{

OperatorProcessingEvents::OperatorProcessingEvents()
    : m_handler(std::make_unique<OperatorProcessingDefaultEventHandler>())
{
}

OperatorProcessingEvents::~OperatorProcessingEvents() = default;

void OperatorProcessingEvents::SetEventHandler(IOperatorProcessingEventsHandler* handler)
{
    // Ownership of the pointer passes to this object, so it must come from new and the caller must
    // not delete it. Null brings back the default handler.
    if (handler != nullptr)
        m_handler.reset(handler);
    else
        m_handler = std::make_unique<OperatorProcessingDefaultEventHandler>();
}

void OperatorProcessingEvents::_Fail(std::string const& text)
{
    m_handler->HandleError(text);
    // Reached only if the handler returns from HandleError; the default one throws first.
    throw FabrivoProcessing::RunEnded();
}

void OperatorProcessingEvents::_Log(IOperatorProcessingEventsHandler::ELogLevel level, std::string const& text)
{
    m_handler->LogMessage(level, text);
}

std::shared_ptr<TrevSDK::Common::IProgressDelegate> OperatorProcessingEvents::_ProgressDelegate(std::string const& text,
                                                                                              float start, float end)
{
    // The callbacks capture `this`, so the delegate must not report after this object is gone.
    return FabrivoProcessing::RangedProgressDelegate(
        text, start, end, m_lastProgress,
        [this](std::string const& what, float fraction) { return m_handler->ReportProgress(what, fraction); },
        [this] { _Log(IOperatorProcessingEventsHandler::Debug, "Cancel from progress delegate..."); });
}

} // namespace GenericProcessing
