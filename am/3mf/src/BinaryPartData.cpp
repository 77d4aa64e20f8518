#include "BinaryPartData.h"

#include "am/3mf/Exception.h"
#include "common/threads/AllowedThreads.h"
#include "common/zip/MZipArchiveError.h"
#include "common/zip/MZipEntryStream.h"

#include <cstring>

namespace Format_3MF
{
namespace
{
// Decompressed bytes handed on at a time to those waiting.
constexpr std::uint64_t ProgressStep = 1 << 20;
} // namespace

BinaryPartData::BinaryPartData(std::unique_ptr<MZipEntryStream> stream, std::string entry)
    : _stream(std::move(stream)), _entry(std::move(entry)), _size(_stream->GetDeclaredSize())
{
    // The stream refuses data past the declared size, so the buffer is never outgrown. It is not
    // cleared: its pages are first touched by the decompression, on its own thread, and nothing is
    // read before it was written.
    _bytes.reset(new unsigned char[static_cast<std::size_t>(_size)]);
    if (TrevSDK::Common::Threads::AllowedThreads(2, 1, 2) > 1)
        _thread = std::thread([this] { _Run(); });
    else
        _Run();
}

BinaryPartData::~BinaryPartData()
{
    if (_thread.joinable())
        _thread.join();
}

void BinaryPartData::_Run()
{
    std::exception_ptr failure;
    try
    {
        std::uint64_t at = 0;
        std::uint64_t told = 0;
        _stream->ReadAll([&](unsigned char const* data, std::size_t n) {
            if (n > _size - at)
                return false;
            std::memcpy(_bytes.get() + at, data, n);
            at += n;
            if (at - told >= ProgressStep)
            {
                told = at;
                std::lock_guard<std::mutex> lock(_mutex);
                _done = at;
                _progress.notify_all();
            }
            return true;
        });
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        failure = std::make_exception_ptr(Exception("3mf part \"" + _entry + "\" could not be extracted: " +
                                                    error.GetMessage() + " (" + error.GetDetail() + ")"));
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _failure = failure;
    // The data counts only once the whole entry, CRC-32 included, is checked.
    _done = failure ? 0 : _size;
    _ended = true;
    _progress.notify_all();
}

unsigned char const* BinaryPartData::Wait(std::uint64_t position, std::uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _progress.wait(lock, [&] { return _ended || _done >= position + bytes; });
    if (_failure)
        std::rethrow_exception(_failure);
    return _bytes.get() + position;
}

void BinaryPartData::Finish()
{
    if (_thread.joinable())
        _thread.join();
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failure)
        std::rethrow_exception(_failure);
}

} // namespace Format_3MF
