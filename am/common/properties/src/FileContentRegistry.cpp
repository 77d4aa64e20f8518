/*
 * Gives temporary files small integer ids, so that an undo record can name one instead of carrying
 * its bytes. Two maps, one per direction, are filled together under one mutex. The shared pointer
 * stored here keeps the file on disk after its last user has let go.
 */
#include "am/common/properties/FileContent.h"

#include <map>
#include <mutex>

namespace TrevAM
{
namespace
{

struct Registry
{
    std::mutex mutex;
    std::map<int, std::shared_ptr<TempFile>> m_registered_temp_files;
    std::map<TempFile const*, int> m_map_temp_file_ids;
};

// Registered temporary files live until the process ends; the registry is
// never destroyed so that late holders still find it.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

int FileContentRegistry::RegisterTempFile(std::shared_ptr<TempFile> file)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto const known = registry.m_map_temp_file_ids.find(file.get());
    // Registering the same file again returns its first id.
    if (known != registry.m_map_temp_file_ids.end())
        return known->second;
    // Nothing is ever removed, so the size is the next free id: 0, 1, 2. Erasing entries would
    // make ids repeat.
    int const id = static_cast<int>(registry.m_registered_temp_files.size());
    // Must precede the next line, whose move empties `file`.
    registry.m_map_temp_file_ids.emplace(file.get(), id);
    registry.m_registered_temp_files.emplace(id, std::move(file));
    return id;
}

std::shared_ptr<TempFile> FileContentRegistry::GetTempFile(int id)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto const found = registry.m_registered_temp_files.find(id);
    return found == registry.m_registered_temp_files.end() ? nullptr : found->second;
}

} // namespace TrevAM
