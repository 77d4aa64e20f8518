#include "SQLiteWriterImp.h"

#include "fileio/sqlite/SQLiteError.h"

#include <condition_variable>
#include <mutex>

namespace FileIO::SQLite
{
namespace
{

// What the row task and the part tasks of one blob share: the part tasks
// prepare their bytes first and then wait here until the blob row exists.
struct BlobRowState
{
    std::mutex mutex;
    std::condition_variable written_signal;
    bool written = false;
    bool succeeded = false;
    std::int64_t blob_id = 0;

    // Blocks until the row task has finished; returns the id, or nothing when
    // the row could not be inserted.
    bool WaitForRow(std::int64_t& id)
    {
        std::unique_lock lock(mutex);
        written_signal.wait(lock, [this] { return written; });
        id = blob_id;
        return succeeded;
    }

    void Publish(bool ok, std::int64_t id)
    {
        {
            std::lock_guard lock(mutex);
            written = true;
            succeeded = ok;
            blob_id = id;
        }
        written_signal.notify_all();
    }
};

} // namespace

void SQLiteWriter::SQLiteWriterImp::QueueBlob(std::string&& name, std::vector<signed char>&& data,
                                              EOverwriteMode mode, PreparationFunction preparation)
{
    std::int32_t const parts = CountParts(data.size());
    std::uint64_t const size = part_size;
    auto state = std::make_shared<BlobRowState>();
    PreparationFunction const prepare =
        preparation ? std::move(preparation) : DefaultPreparation(compression_level);

    // The row task goes first; the queue is first in, first out, so a worker
    // takes it before any part task of the blob can wait for it.
    futures.push_back(pool.AddTask([this, state, name = std::move(name), parts, mode] {
        bool ok = false;
        std::int64_t id = 0;
        try
        {
            id = InsertBlobRow(name, parts, mode);
            ok = true;
        }
        catch (...)
        {
            error = true;
        }
        state->Publish(ok, id);
    }));

    auto queue_part = [&](std::int32_t number, std::vector<signed char>&& bytes) {
        futures.push_back(
            pool.AddTask([this, state, number, bytes = std::move(bytes), prepare, mode]() mutable {
                try
                {
                    std::size_t const original = bytes.size();
                    bool const compressed = prepare(bytes);
                    std::int64_t id = 0;
                    if (!state->WaitForRow(id))
                    {
                        error = true; // the row failed; its parts are not stored
                        return;
                    }
                    InsertPartRow(id, number, bytes, compressed, original, mode);
                }
                catch (...)
                {
                    error = true;
                }
            }));
    };

    // Parts 1..n-1 are copies; the last part takes over what remains of the data.
    for (std::int32_t k = 1; k < parts; ++k)
    {
        auto const begin = data.begin() + static_cast<std::ptrdiff_t>((k - 1) * size);
        queue_part(k, std::vector<signed char>(begin, begin + static_cast<std::ptrdiff_t>(size)));
    }
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>((parts - 1) * size));
    queue_part(parts, std::move(data));
}

} // namespace FileIO::SQLite
