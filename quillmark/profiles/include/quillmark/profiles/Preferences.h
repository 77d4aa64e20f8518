#pragma once
// Resources and the proxy settings shared with the main program.

#include "quillmark/profiles/NetworkService.h"

#include <array>
#include <string>
#include <vector>

/// The bytes of a file or Qt resource (":/..."); empty when it cannot be opened.
std::vector<unsigned char> ReadXmlFromResource(std::string const& path);

namespace Encryption
{
/// The 32-byte key the main program encrypts stored passwords with.
using Key = std::array<unsigned char, 32>;
/// Reverses the main program's stored form: Base64 of a 16-byte IV, the
/// AES-256-GCM ciphertext and its 16-byte tag. False, with `result` empty,
/// when the text does not decode or decrypt under `key`.
bool DecryptFromBase64(std::string& result, std::string const& stored, Key const& key);
} // namespace Encryption

/// The proxy settings from the main program's preferences file at `path`
/// (general/network/proxy_*); defaults (no proxy) when the file, a section or
/// a key is missing or the file is malformed. A port outside 1..65535 leaves
/// the proxy off; a password that does not decrypt under `key` is empty. Both
/// cases are logged as warnings without the stored text.
ProxySetting ParseProxySettingsFromPreferences(std::string const& path, Encryption::Key const& key);
/// The same for the preferences file in the user data folder.
ProxySetting ParseProxySettingsFromPreferences(Encryption::Key const& key);
