#pragma once

#include "app/framework/ObservableCollection.h"
#include "app/onlinemodels/Model.h"
#include "common/shared/Event.h"

namespace ModelHarbor
{

/// What the online model service returned in this run: four lists and the signed-in user. Changed on the
/// UI thread only, since the lists drive list models.
class ModelHarborDatabase
{
public:
    ObservableCollection<Model> catalogue;
    ObservableCollection<Model> favorites;
    ObservableCollection<Model> uploads;
    ObservableCollection<Model> searchResults;
    UserInfo user;
    /// Fired after `user` was replaced.
    Event<> userChanged;

    /// Empties the four lists (one removal each), then the user record, then fires `userChanged`.
    void Clear();
    /// Replaces the user record and fires `userChanged`.
    void SetUser(UserInfo const& info);
};

} // namespace ModelHarbor
