/*
 * Passes mesh saving and loading on to one exchangeable, process-wide implementation, which must
 * be set with SetFileIO before SaveStl or LoadStl is called, or they throw.
 */
#include "am/assemblies/StlFileIO.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace TrevAM::StlFileIO
{

namespace
{

struct FileIOSlot
{
    std::mutex lock;
    std::shared_ptr<IStlFileIO> io;
};

// The process-wide slot, created on first use.
FileIOSlot& GetInstance()
{
    static FileIOSlot slot;
    return slot;
}

std::shared_ptr<IStlFileIO> Attached()
{
    std::shared_ptr<IStlFileIO> io = GetFileIO();
    if (!io)
        throw std::logic_error("No stl file_io system attached.");
    return io;
}

} // namespace

void SetFileIO(std::shared_ptr<IStlFileIO> io)
{
    // Declared before the guard, so it is destroyed after the lock is released; the old object's
    // destructor may then call GetFileIO without deadlock.
    std::shared_ptr<IStlFileIO> previous;
    FileIOSlot& slot = GetInstance();
    std::lock_guard<std::mutex> guard(slot.lock);
    previous = std::exchange(slot.io, std::move(io));
}

std::shared_ptr<IStlFileIO> GetFileIO()
{
    FileIOSlot& slot = GetInstance();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.io;
}

bool SaveStl(MStlBase const& mesh, MFile& file)
{
    return Attached()->Save(mesh, file);
}

bool LoadStl(MStlBase& mesh, MFile& file)
{
    return Attached()->Load(mesh, file);
}

} // namespace TrevAM::StlFileIO
