#pragma once

#include <cstdint>

namespace TrevSDK::FileIO::Encryption
{

/// Encryption level of a structured file (32-bit). Level 0 stores data as it
/// is, levels 1 to 6 are the 32-bit scrambling levels and level 7 compresses
/// and encrypts with AES-256-GCM. Values outside 0..7 may be supplied by an
/// application and are carried through unchanged. The structured-file
/// library uses this declaration; it lives here because the AES parameters
/// carry a level and this library links no other.
enum EEncryptionLevel : std::int32_t
{
    eEncryptionNone = 0,
    eEncryptionTrev32Bit = 1,
    eEncryptionTrev32BitFixed = 2,
    eEncryptionTrev32BitFixedOEM = 3,
    eEncryptionAES256GCM = 7
};

} // namespace TrevSDK::FileIO::Encryption
