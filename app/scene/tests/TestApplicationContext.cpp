// The Qt application library asks every program for its context; the scene's window tests get
// TrevBuilder's, with the scene as the program makes it and its user data in the test's scratch folder.
#include "app/coreqt/TrevBuilderContext.h"
#include "app/scene/SceneServices.h"

#include "SceneViewFixture.h"

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    TrevBuilderContextSettings settings;
    settings.userDataFolder = SceneViewTest::ScratchFolder() + "/context-data";
    settings.createScene = CreateSceneServices;
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp), settings);
}
