// The Qt application library asks every program for its context; the printer tests get TrevBuilder's,
// with its user data in the test binary's scratch folder.
#include "app/coreqt/TrevBuilderContext.h"

#include <cstdlib>

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder,
                                                              IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    char const* scratch = std::getenv("TEST_TMPDIR");
    std::string const data =
        std::string(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp") + "/context-data";
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp), {data, nullptr});
}
