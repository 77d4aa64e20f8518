#pragma once

#include "app/core/OperationBase.h"

#include <memory>
#include <string>
#include <vector>

class IPropertyBool;
class Part;
class PartDatabase;
class ProjectState;

/// Opens a QRX project: reads the file on the worker thread and turns every part instance of its first
/// platform into a part (mesh, name, placement, colour, visibility, nozzle and analysis counts). Only when
/// every instance was read do the new parts replace those on the platform (UI thread); a failed import
/// leaves the platform as it was. The busy flag is cleared and the project marked saved at completion.
class OperationProjectImport final : public OperationBaseSync
{
public:
    OperationProjectImport(IPropertyBool& busyFlag, std::string const& path, PartDatabase& parts,
                           ProjectState& projectState);
    ~OperationProjectImport() override;

    std::string GetOutputFilePath() const override { return {}; }
    /// "An error occurred. The project was not imported." after a failure, followed by the file's name and
    /// what the project reader found wrong with it (or why it was not read); empty after success.
    bool GetImported() const { return _imported; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    void _Read(IExecuteContext& context);

    std::string _path;
    PartDatabase& _parts;
    ProjectState& _projectState;
    bool _imported = false;
    std::string _readerError; ///< the reader's text of why the file was refused
    IPropertyBool& _busyFlag;
    std::vector<std::shared_ptr<Part>> _read;
};
