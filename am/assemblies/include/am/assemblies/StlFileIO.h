#pragma once

#include <memory>

class MFile;
class MStlBase;

/// The mesh file input and output of undo records, which a host may install. None of our programs
/// installs one; without it, undo records that reach a mesh throw std::logic_error
/// "No stl file_io system attached.".
namespace TrevAM::StlFileIO
{

class IStlFileIO
{
public:
    /// Writes the mesh into the file at its position; the status is passed back unchanged.
    virtual bool Save(MStlBase const& mesh, MFile& file) = 0;
    /// Reads what Save wrote into the mesh.
    virtual bool Load(MStlBase& mesh, MFile& file) = 0;
    virtual ~IStlFileIO() = default;
};

/// Installs (replaces) the process-wide implementation; an empty pointer uninstalls. Locked: it may be
/// replaced while other threads save or load (a call in progress keeps the implementation it took).
void SetFileIO(std::shared_ptr<IStlFileIO> io);
/// The installed implementation (empty when none).
std::shared_ptr<IStlFileIO> GetFileIO();
/// Forward to the installed implementation; throw std::logic_error when none is installed.
bool SaveStl(MStlBase const& mesh, MFile& file);
bool LoadStl(MStlBase& mesh, MFile& file);

} // namespace TrevAM::StlFileIO
