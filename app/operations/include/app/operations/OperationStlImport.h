#pragma once

#include "app/core/OperationBase.h"

#include <memory>
#include <string>

class MStlBase;
class OperationDatabase;
class Part;
class PartDatabase;

/// Reads an STL file (millimetres) into a new mesh on the worker thread and attaches it to its part. On
/// the UI thread it then queues the automatic repair (when asked) and the analysis, or removes the part
/// again when the file could not be read.
class OperationStlImport final : public OperationBaseSync
{
public:
    OperationStlImport(std::string path, std::shared_ptr<Part> part, OperationDatabase& operations,
                       PartDatabase& parts, bool autofix);
    ~OperationStlImport() override;

    std::string GetOutputFilePath() const override { return {}; }
    /// False after a failure; the work error then reads "An error occurred. The STL file was not imported."
    /// followed by the file's name and the reader's own reason ("<name>: <why>.").
    bool GetImported() const { return _imported; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    std::string _path;
    std::shared_ptr<Part> _part;
    OperationDatabase& _operations;
    PartDatabase& _parts;
    std::unique_ptr<MStlBase> _mesh;
    std::string _reason; ///< why the file was refused, for the failure's message
    bool _imported = true;
    bool _autofix;
};

/// Turns STL files into parts: each gets an empty part at once, named after the file, and an import
/// operation that reads its mesh. Used on the UI thread, built for one or more imports.
class StlImporter
{
public:
    StlImporter(PartDatabase& parts, OperationDatabase& operations, TrevSDK::Common::Logging::ILogger& logger,
                bool autofix);

    /// Makes the part and queues its import; nothing when the file cannot be opened for reading.
    void ImportStl(std::string const& path);

private:
    PartDatabase& _parts;
    OperationDatabase& _operations;
    TrevSDK::Common::Logging::ILogger& _logger;
    bool _autofix;
};

/// The name a part gets from its file: the file name without folder and without its last extension.
std::string PartNameFromPath(std::string const& path);
