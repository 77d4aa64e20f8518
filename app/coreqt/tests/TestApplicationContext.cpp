// The Qt application library asks every program for its context; the core Qt tests get TrevBuilder's, with
// its user data in a scratch folder of the running test (TestDataFolder).
#include "app/coreqt/TrevBuilderContext.h"

#include "TestDataFolder.h"

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp), {CoreQtTest::TestDataFolder()});
}
