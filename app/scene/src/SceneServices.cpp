/*
 * Creates the scene services in order of dependency: the scene first, then the mode model built on
 * it, then the listeners and view model that use the modes. The logger, resource loader, part
 * database and command manager must already be set in the members.
 */
#include "app/scene/SceneServices.h"

#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IResourceLoader.h"
#include "app/scene/OrientationIndicator.h"
#include "app/scene/PartDatabaseListeners.h"
#include "app/scene/Scene3D.h"
#include "app/scene/SceneViewModel.h"
#include "app/scene/VisualizationModeModel.h"

void CreateSceneServices(ApplicationContext::Members& m, IPropertySet& properties)
{
    m.scene = CreateScene3D(*m.logger);
    m.scene->AddItem(CreateOrientationIndicator(*m.resourceLoader), false);
    m.visualizationModes = CreateVisualisationModeModel(*m.scene, *m.partDatabase, *m.logger);
    m.partListeners = AddDatabaseListeners(*m.partDatabase, *m.scene, *m.visualizationModes, *m.logger);
    m.sceneViewModel = std::make_shared<SceneViewModel>(properties, *m.visualizationModes, *m.logger);
    AddCameraHandlers(*m.scene, *m.commandManager, *m.partDatabase);
}
