#include "ZipEntryDecoder.h"

#include <vector>

char const* const ZipEntryDecoder::kRunsPast = "Entry data runs past its declared size";
char const* const ZipEntryDecoder::kEndsShort = "Entry data ends before its declared size";

namespace
{

constexpr std::size_t kOutputChunk = 64 * 1024;

[[noreturn]] void _Damaged()
{
    throw ZipEntryDecoder::Fault{false, "Error while decompressing"};
}

} // namespace

ZipEntryDecoder::ZipEntryDecoder(int method, std::uint64_t declaredSize, std::uint32_t declaredCrc)
    : _deflated(method == Z_DEFLATED), _declaredSize(declaredSize), _declaredCrc(declaredCrc),
      _crc(crc32(0L, Z_NULL, 0))
{
    if (method != 0 && method != Z_DEFLATED)
        _Damaged();
    if (_deflated)
    {
        // Raw deflate data: zip entries carry no zlib header.
        if (inflateInit2(&_stream, -MAX_WBITS) != Z_OK)
            _Damaged();
        _streamOpen = true;
    }
}

ZipEntryDecoder::~ZipEntryDecoder()
{
    if (_streamOpen)
        inflateEnd(&_stream);
}

void ZipEntryDecoder::_Emit(unsigned char const* data, std::size_t n, Sink const& sink)
{
    if (n == 0)
        return;
    if (n > _declaredSize - _produced)
        throw Fault{true, kRunsPast};
    _produced += n;
    _crc = crc32_z(_crc, data, n);
    if (!sink(data, n))
        throw Fault{false, "Error while decompressing"};
}

void ZipEntryDecoder::Feed(unsigned char const* data, std::size_t n, Sink const& sink)
{
    if (!_deflated)
    {
        _Emit(data, n, sink);
        return;
    }
    if (_streamEnded || n == 0)
        return; // bytes after the end of the deflate stream carry no data
    std::vector<unsigned char> out(kOutputChunk);
    _stream.next_in = const_cast<Bytef*>(data);
    _stream.avail_in = static_cast<uInt>(n);
    for (;;)
    {
        _stream.next_out = out.data();
        _stream.avail_out = static_cast<uInt>(out.size());
        int const status = inflate(&_stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            _Damaged();
        std::size_t const made = out.size() - _stream.avail_out;
        _Emit(out.data(), made, sink);
        if (status == Z_STREAM_END)
        {
            _streamEnded = true;
            return;
        }
        // A full output buffer may leave more output behind; otherwise the input is used up.
        if (_stream.avail_out != 0 && (_stream.avail_in == 0 || made == 0))
            return;
    }
}

void ZipEntryDecoder::Finish()
{
    // An empty entry may be stored as no bytes at all, even when marked deflated.
    bool const nothingStored = _deflated && _stream.total_in == 0 && _declaredSize == 0;
    if (_deflated && !_streamEnded && !nothingStored)
    {
        if (_produced < _declaredSize)
            throw Fault{true, kEndsShort};
        _Damaged(); // the stored bytes end inside the deflate stream
    }
    if (_produced != _declaredSize)
        throw Fault{true, kEndsShort};
    if (static_cast<std::uint32_t>(_crc) != _declaredCrc)
        _Damaged();
}
