#include "server/fabrivo/jobs/JobPrintFile.h"

#include "server/fabrivo/jobs/SubJobGCode.h"

namespace Fabrivo::Server
{

JobPrintFile::JobPrintFile(int id, std::string name, std::string gcodePath)
    : JobBase(id, std::move(name), TrevSDK::IPC::BP_Message_JobStart::EPrintFile), _gcodePath(std::move(gcodePath))
{
}

void JobPrintFile::_Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck)
{
    if (abortCheck())
        throw AbortJobException();
    auto file = Fabrivo::Printer::CreateGCodeFile();
    {
        SubJobProgress share(_GetJobProgress(), 0.02f, 0.0f);
        SubJobParseGCode(share, _gcodePath, *file).ParseGCodeFile(context.logger, progress, abortCheck);
    }
    SubJobProgress share(_GetJobProgress(), 0.98f, 0.02f);
    SubJobPrintGCode(share, *file).Print(context, progress, abortCheck);
}

} // namespace Fabrivo::Server
