// Reads the input as a laser-machine parameter file. The first byte picks the reader (its value modulo 2),
// the rest is the file: 0 the Concept Laser parameter file (MCLParameters::Load), 1 the MTT parameter file
// (LoadMMTParameterFile), each into a fresh set.
#include "FuzzSupport.h"

#include "am/machines/cl/MCLParameters.h"
#include "am/machines/mtt/MTTParameterFile.h"

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const path = gScratch.WriteInput(data + 1, size - 1, "input.parameters");
    if (data[0] % 2 == 0)
    {
        MCLParameters parameters;
        if (!parameters.Load(path) && parameters.GetLastError().empty())
            __builtin_trap(); // a failed load names its reason
        std::vector<std::string> names;
        parameters.GetAvailableScanningParameters(names);
        parameters.GetAvailablePostProcessParameters(names);
        MCLParameters const copy(parameters);
        if (!(copy == parameters))
            __builtin_trap();
    }
    else
    {
        MTTParameters parameters;
        LoadMMTParameterFile(path.c_str(), parameters);
    }
    return 0;
}
