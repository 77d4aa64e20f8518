#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <zlib.h>

// Turns the stored bytes of one entry (stored or deflated) into its data, keeping to the size and
// CRC-32 its directory record declares: output never goes past the declared size.
class ZipEntryDecoder
{
public:
    // Where decoded bytes go; answers false when they cannot be written.
    using Sink = std::function<bool(unsigned char const*, std::size_t)>;

    // What went wrong; `refused` tells a broken size rule (MRefused) from damaged or unwritable data.
    struct Fault
    {
        bool refused = false;
        std::string rule;
    };

    // Throws Fault for a compression method other than stored (0) or deflated (8).
    ZipEntryDecoder(int method, std::uint64_t declaredSize, std::uint32_t declaredCrc);
    ~ZipEntryDecoder();
    ZipEntryDecoder(ZipEntryDecoder const&) = delete;
    ZipEntryDecoder& operator=(ZipEntryDecoder const&) = delete;

    // Decodes the next `n` stored bytes into `sink`. Throws Fault when the data runs past the declared
    // size, is damaged, or the sink refuses it.
    void Feed(unsigned char const* data, std::size_t n, Sink const& sink);
    // Checks, after the last stored byte, that the data ended exactly at the declared size with the
    // declared CRC-32. Throws Fault otherwise.
    void Finish();

    // The rule texts of the faults.
    static char const* const kRunsPast;
    static char const* const kEndsShort;

private:
    void _Emit(unsigned char const* data, std::size_t n, Sink const& sink);

    bool _deflated;
    std::uint64_t _declaredSize;
    std::uint32_t _declaredCrc;
    std::uint64_t _produced = 0;
    uLong _crc;
    bool _streamEnded = false;
    z_stream _stream{};
    bool _streamOpen = false;
};
