#pragma once

#include "server/fabrivo/jobs/JobBase.h"

namespace Fabrivo::Server
{

/// Prints an existing G-code file: parses it (0 to 0.02 of the progress), then streams it to the
/// printer (0.02 to 1). Type 2.
class JobPrintFile : public JobBase
{
public:
    JobPrintFile(int id, std::string name, std::string gcodePath);

protected:
    void _Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck) override;
    std::string _GetCompletionMessage() const override { return "Succesfully printed GCode file."; }

private:
    std::string _gcodePath;
};

} // namespace Fabrivo::Server
