#pragma once
// The profile editor's client as the application core uses it; the printer library provides it.

#include <string>

namespace Printer
{

/// UI thread.
class IQuillmarkStub
{
public:
    virtual ~IQuillmarkStub() = default;
    /// Starts the editor for `printer`, or brings the running editor forward.
    virtual void ShowEditor(std::string const& printer) = 0;
    /// Stops a running editor (the child's stop handshake); at once when none runs.
    virtual void Stop() = 0;
    /// Tells a running editor the selected printer; nothing when none runs.
    virtual void SendSelectedPrinter(std::string const& printer) = 0;
};

} // namespace Printer
