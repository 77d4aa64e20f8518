// Reads the input as a reply of the version-information server.
#include "app/core/VersionReply.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string error;
    auto const reply = ParseVersionReply(std::string(reinterpret_cast<char const*>(data), size), &error);
    if (!reply)
        return 0;
    std::string scheme = reply->uri.substr(0, reply->uri.find(':'));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        std::abort(); // only web addresses are ever announced
    return 0;
}
