#pragma once

#include <cstddef>
#include <cstdint>

// Continues zlib's CRC-32 (crc32_z) over `length` more bytes: `crc` is the value of the bytes before them
// (0 for none), the result the value with them. Processors with carry-less multiplication fold the bytes
// sixteen at a time, several times faster than zlib's tables; others take zlib's.
std::uint32_t Crc32(std::uint32_t crc, unsigned char const* data, std::size_t length);
