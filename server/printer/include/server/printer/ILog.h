#pragma once

#include "server/printer/PrinterTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Fabrivo::Printer
{

/// The communication log of one printer; Log never waits for the printer or the consumer.
class ILog
{
public:
    enum EMessageType : int32_t
    {
        Other = 0,
        RawWritten = 1,  ///< raw text written to the port
        RawRead = 2,     ///< raw text read from the port
        Internal = 4,    ///< notes of the communication and the queue
        Command = 16,    ///< a command written by the queue
        Reply = 32,      ///< a reply received
        Information = 64 ///< information for the user
    };

    virtual ~ILog() = default;
    virtual void Log(std::string const& text, EMessageType type) = 0;
    /// Replaces the callback that receives the user-visible lines (on the log's worker thread).
    virtual void SetPrinterCommunicationCallback(std::function<void(LogData const&)> callback) = 0;
    virtual void ResetPrinterCommunicationCallback() = 0;
};

/// A log that forwards types 3 and above 4 to its callback on a worker thread of its own.
/// The name is accepted and not used.
std::unique_ptr<ILog> CreateLogger(std::string const& name);

/// The serial connection as the communication uses it.
class IIO
{
public:
    virtual ~IIO() = default;
    /// True when the whole text was written.
    virtual bool Write(std::string const& text, int timeoutMs) = 0;
    /// True when something was read (then `text` holds it).
    virtual bool Read(std::string& text, int timeoutMs) = 0;
    /// True once the port reported a read error or a hang-up; reads then fail at once.
    virtual bool IsBroken() const { return false; }
};

} // namespace Fabrivo::Printer
