// The Qt application library asks every program for its context; the scene's window tests get
// TrevBuilder's, with the scene as the program makes it and its user data in the test's scratch folder.
#include "app/coreqt/TrevBuilderContext.h"
#include "app/scene/PartDatabaseListeners.h"
#include "app/scene/Scene3D.h"
#include "app/scene/VisualizationModeModel.h"

#include "SceneViewFixture.h"

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    TrevBuilderContextSettings settings;
    settings.userDataFolder = SceneViewTest::ScratchFolder() + "/context-data";
    settings.createScene = [](ApplicationContext::Members& m) {
        m.scene = CreateScene3D(*m.logger);
        m.visualizationModes = CreateVisualisationModeModel(*m.scene, *m.partDatabase, *m.logger);
        m.partListeners = AddDatabaseListeners(*m.partDatabase, *m.scene, *m.visualizationModes, *m.logger);
    };
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp), settings);
}
