#include "app/oem/OEM.h"

#include <array>
#include <utility>

namespace OEM
{

std::string _GetUserDataFolderName()
{
    return "NordaxBuilder";
}

std::string _GetVersionUpdateURL(std::string const& printerModel)
{
    // The edition publishes no profile feeds yet; a model gets an entry here
    // once its feed address is known.
    static std::array<std::pair<char const*, char const*>, 0> const feeds{};
    for (auto const& [model, url] : feeds)
        if (printerModel == model)
            return url;
    return std::string();
}

} // namespace OEM
