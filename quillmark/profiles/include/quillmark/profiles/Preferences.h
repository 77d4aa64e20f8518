#pragma once
// Resources and the proxy settings shared with the main program.

#include "app/frameworkqt/INetworkService.h"

#include <string>
#include <vector>

/// The bytes of a file or Qt resource (":/..."); empty when it cannot be opened.
std::vector<unsigned char> ReadXmlFromResource(std::string const& path);

/// The proxy settings from the main program's preferences file at `path`
/// (general/network/proxy_*); defaults (no proxy) when the file, a section or
/// a key is missing or the file is malformed. The password is decrypted with
/// the configured Encryption settings. A port outside 1..65535 leaves the
/// proxy off; a password that does not decrypt is empty. Both cases are logged
/// as warnings without the stored text.
ProxySetting ParseProxySettingsFromPreferences(std::string const& path);
/// The same for the preferences file in the user data folder.
ProxySetting ParseProxySettingsFromPreferences();
