// Fabrivo, the build-processor server: a child of the main program that serves its messages on the two
// pipe descriptors given as arguments 1 (read) and 2 (write) until it is told to stop or the main
// program goes away.

#include "common/string/StringConversion.h"
#include "ipc/ProcessChanneled.h"
#include "server/fabrivo/Context.h"
#include "server/fabrivo/LoggingContext.h"
#include "server/fabrivo/handlers/Registration.h"
#include "server/printer/PrinterDatabase.h"

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    auto logging = std::make_unique<Fabrivo::Server::LoggingContext>("fabrivo.log");
    auto& logger = logging->GetLogger();
    std::string const executablePath =
        StringConversion::ConvertMultiByteStringToTrevString(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    logger.Trace(Fabrivo::Printer::OemSpecifics::_GetOEMName());
    logger.Trace("running at : " + executablePath);
    if (argc < 3)
    {
        logger.Warning("not enough parameters");
        logger.Flush();
        return -1;
    }
    auto channel = TrevSDK::IPC::ConnectClient(argv[1], argv[2]);
    if (!channel)
    {
        // The arguments name no open descriptors: there is nobody to serve.
        logger.Warning("no channel on the given descriptors");
        logger.Flush();
        return -1;
    }
    {
        // Tests put a pseudo-terminal printer in a fixture tree and name its roots here.
        Fabrivo::Server::PrinterSetup setup;
        if (char const* root = std::getenv("FABRIVO_SYSFS_ROOT"); root != nullptr && *root != '\0')
            setup.ports.sysfsRoot = root;
        if (char const* root = std::getenv("FABRIVO_DEV_ROOT"); root != nullptr && *root != '\0')
            setup.ports.devRoot = root;
        Fabrivo::Server::Context context(channel, executablePath, logger, std::move(setup));
        Fabrivo::Server::RegisterMessageHandlers(context);
        logger.Trace("Completed message Handler registration.");
        context.StartAndWaitForExit();
    }
    logger.Flush();
    return 0;
}
