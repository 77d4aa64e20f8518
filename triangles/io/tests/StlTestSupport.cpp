#include "StlTestSupport.h"

#include <array>
#include <cstdio>
#include <regex>

namespace StlTest
{

AdmeshFigures RunAdmesh(std::string const& path)
{
    AdmeshFigures figures;
    std::string const command = "admesh '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return figures;
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    if (::pclose(pipe) != 0)
        return figures;
    std::smatch m;
    auto number = [&](std::string const& pattern, auto& value) {
        if (std::regex_search(output, m, std::regex(pattern)))
            value = static_cast<std::decay_t<decltype(value)>>(std::stod(m[1].str()));
    };
    number(R"(Number of facets\s*:\s*(-?\d+))", figures.facets);
    number(R"(Total disconnected facets\s*:\s*(-?\d+))", figures.disconnectedFacets);
    number(R"(Number of parts\s*:\s*(-?\d+))", figures.parts);
    number(R"(Volume\s*:\s*(-?[\d.]+))", figures.volume);
    char const axes[] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a)
    {
        number(std::string("Min ") + axes[a] + R"( =\s*(-?[\d.]+))", figures.min[a]);
        number(std::string("Max ") + axes[a] + R"( =\s*(-?[\d.]+))", figures.max[a]);
    }
    figures.ran = figures.facets >= 0;
    return figures;
}

} // namespace StlTest
