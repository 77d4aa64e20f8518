#pragma once
// The profile editor's client: starts the editor on demand, tells it the selected printer and has the
// build processor reload the parameters of a profile the editor saved.

#include "app/core/IQuillmarkStub.h"
#include "app/printer/ProcessStubBase.h"

#include <memory>
#include <string>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace Printer
{

class IDuzedIzirovora;

class QuillmarkStub final : public ProcessStubBase, public IQuillmarkStub
{
public:
    /// No editor yet. Everything passed in must outlive the stub.
    QuillmarkStub(std::string const& applicationDirectory, IUIUpdateQueue& queue,
                  TrevSDK::Common::Logging::ILogger& logger, IDuzedIzirovora& buildProcessor,
                  StopSettings settings = {});
    ~QuillmarkStub() override;

    void ShowEditor(std::string const& printer) override;
    void Stop() override;
    void SendSelectedPrinter(std::string const& printer) override;
    /// Has the build processor report the parameters of the profile database at `profilePath`. Any thread.
    void UpdateProfile(std::string const& profilePath);
    bool IsEditorRunning() const { return _HasProcess(); }

protected:
    void _RegisterMessageHandlers(TrevSDK::IPC::ICommunicationChannel& channel) override;

private:
    TrevSDK::Common::Logging::ILogger& _logger;
    IDuzedIzirovora& _buildProcessor;
};

/// A new stub with no editor started.
std::unique_ptr<IQuillmarkStub> CreateQuillmarkStub(std::string const& applicationDirectory, IUIUpdateQueue& queue,
                                                   TrevSDK::Common::Logging::ILogger& logger,
                                                   IDuzedIzirovora& buildProcessor);

} // namespace Printer
