#pragma once
// The row of a file the program wrote at the user's word (a project, the communication log): it says where
// the file went, or why it was not written, as the G-code export's row does.

#include "app/core/OperationBase.h"

#include <string>

/// An operation whose work was done before it was added: it completes as soon as it runs, saying "Saved to"
/// and the path, or failing with the reason it was given.
class OperationFileSaved : public OperationBaseAsync
{
public:
    /// `name` is the row's title ("Saving project"); an empty `error` tells of a file written to `path`.
    OperationFileSaved(std::string const& name, std::string path, std::string error);

    /// The folder that holds the file written; empty when it was not written.
    std::string GetOutputFilePath() const override;
    /// What the row of a file written to `path` says.
    static std::string SavedTo(std::string const& path) { return "Saved to " + path; }

protected:
    void _Execute(IExecuteContext& context) override;

private:
    std::string _path;
    std::string _error;
};

/// Why a file could not be written to `path`, as far as its folder tells: the folder is missing or cannot be
/// written to; else the general reason. Ends with a full stop.
std::string DescribeUnwritableFile(std::string const& path);
