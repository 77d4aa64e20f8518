#pragma once

#include "fileio/crypto/EncryptionParameters.h"

namespace TrevSDK::FileIO::Crypto
{

/// The four library keys selected by key types 0 to 3. They are settings of
/// the process: each starts at the library's default value and can be
/// replaced by the application (for instance from its configuration) before
/// files are written or read. Access is guarded by a lock.

/// Returns the current key of `type` (0..3). Throws std::logic_error
/// ("Wrong EKeyType") for any other type, UserKey included.
AESEncryptionParameters::Key GetLibraryKey(EKeyType type);

/// Replaces the key of `type` (0..3) for the whole process. Throws
/// std::logic_error ("Wrong EKeyType") for any other type.
void SetLibraryKey(EKeyType type, AESEncryptionParameters::Key const& key);

/// Restores the default value of every library key.
void ResetLibraryKeys();

} // namespace TrevSDK::FileIO::Crypto
