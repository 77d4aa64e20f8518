#pragma once
// The event sink of the processing operators: log messages by level, the failure that ends a run,
// and progress with cancellation.

#include <string>

namespace GenericProcessing
{

/// What a processing operator reports while it runs. An operator owns the handler given to it and
/// calls it synchronously on the thread that runs the operator.
class IOperatorProcessingEventsHandler
{
public:
    /// Levels of log messages. Operators use Error for failures they catch themselves, Warning for
    /// parts they leave out, Info for the progress of the pipeline and Debug for cancellation notes.
    enum ELogLevel
    {
        Fatal = 0,
        Error = 1,
        Warning = 2,
        Info = 3,
        Debug = 4,
        Trace = 5
    };

    virtual ~IOperatorProcessingEventsHandler() = default;

    /// A message for the log.
    virtual void LogMessage(ELogLevel level, std::string const& text) = 0;
    /// A failure that ends the operation: an implementation throws an exception that carries `text`.
    /// Should one return all the same, the operator still ends its run there.
    virtual void HandleError(std::string const& text) = 0;
    /// The overall progress as a fraction from 0 to 1 with the current step's text; true lets the
    /// operation go on, false asks it to cancel.
    virtual bool ReportProgress(std::string const& text, float fraction) = 0;
};

/// The handler an operator starts with: logs nothing, throws std::runtime_error carrying the text
/// from HandleError, never cancels.
class OperatorProcessingDefaultEventHandler : public IOperatorProcessingEventsHandler
{
public:
    void LogMessage(ELogLevel level, std::string const& text) override;
    void HandleError(std::string const& text) override;
    bool ReportProgress(std::string const& text, float fraction) override;
};

} // namespace GenericProcessing
