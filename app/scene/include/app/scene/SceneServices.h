#pragma once

#include "app/core/ApplicationContext.h"

class IPropertySet;

/// Makes the scene, its display-mode model, the part-database listeners, the scene view model and the view
/// commands in `members`, in that order. Needs the logger, the part database and the command manager.
void CreateSceneServices(ApplicationContext::Members& members, IPropertySet& properties);
