#pragma once

#include "ExtractTarget.h"

#include <memory>
#include <string>
#include <vector>

// The files and folders one extraction call makes, so that it either lands whole or leaves the
// target as it found it. Files are written beside their targets first; Commit() moves them over the
// targets, setting aside the files they replace until every move has worked. Dropped before a
// successful Commit(), everything the call made is removed and every replaced file put back.
class ExtractStaging
{
public:
    ExtractStaging() = default;
    ExtractStaging(ExtractStaging const&) = delete;
    ExtractStaging& operator=(ExtractStaging const&) = delete;
    ~ExtractStaging();

    // Creates the folder `path` names (trailing separators ignored) with its missing parents,
    // remembering those it made; answers whether it is a folder afterwards.
    bool MakeFolder(std::string const& path);
    // Creates the missing parent folders of the file `target`; failures are left to Stage().
    void MakeParentFolders(std::string const& target);
    // A new pending file for `target`, written for the entry `name`; null when it cannot be created.
    ExtractTarget::PendingFile* Stage(std::string const& target, std::string const& name);
    // Moves every staged file over its target. False when one move fails (`failed` names its entry);
    // everything is undone then.
    bool Commit(std::string& failed);

private:
    struct Moved
    {
        std::string target;
        std::string setAside; // where the replaced file waits; empty when there was none
    };

    void _Undo();
    bool _SetAside(std::string const& target, std::string& setAside);

    std::vector<std::string> _madeFolders; // in the order made
    std::vector<std::unique_ptr<ExtractTarget::PendingFile>> _staged;
    std::vector<std::string> _stagedNames; // the entry of each staged file
    std::vector<Moved> _moved;
    bool _committed = false;
};
