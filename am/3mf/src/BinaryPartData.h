#pragma once

// The binary data part of a model part, decompressed into memory while its model part is read.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class MZipEntryStream;

namespace Format_3MF
{

/// Decompresses a binary part's entry into memory: on a thread of its own while the thread settings
/// allow a second thread (the records read so far are handed out while the rest follows), else at once.
/// A failure of the entry (damaged data, wrong size or CRC-32) is the part's extraction failure, thrown
/// by Wait for records it spoils and by Finish.
class BinaryPartData
{
public:
    /// Takes the stream of the part's entry `entry` (the archive must stay open until Finish).
    BinaryPartData(std::unique_ptr<MZipEntryStream> stream, std::string entry);
    /// Waits for the decompression.
    ~BinaryPartData();
    BinaryPartData(BinaryPartData const&) = delete;
    BinaryPartData& operator=(BinaryPartData const&) = delete;

    /// The size the archive declares for the part.
    std::uint64_t Size() const { return _size; }
    /// The bytes [position, position + bytes) of the part (within Size()), once decompressed.
    unsigned char const* Wait(std::uint64_t position, std::uint64_t bytes);
    /// Waits for the whole part; throws its extraction failure.
    void Finish();

private:
    void _Run();

    std::unique_ptr<MZipEntryStream> _stream;
    std::string _entry;
    std::uint64_t _size;
    std::unique_ptr<unsigned char[]> _bytes; // Size() bytes, written by the decompression only
    std::mutex _mutex;
    std::condition_variable _progress;
    std::uint64_t _done = 0; // bytes decompressed (under _mutex)
    bool _ended = false;     // decompression over (under _mutex)
    std::exception_ptr _failure;
    std::thread _thread;
};

} // namespace Format_3MF
