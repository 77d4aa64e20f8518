#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborListViewModel.h"

namespace ModelHarbor
{

void ModelHarborDatabase::Clear()
{
    auto const all = [](Model const&) { return true; };
    catalogue.RemoveItems(all);
    favorites.RemoveItems(all);
    uploads.RemoveItems(all);
    searchResults.RemoveItems(all);
    user = UserInfo();
    userChanged.NotifyChanged();
}

void ModelHarborDatabase::SetUser(UserInfo const& info)
{
    user = info;
    userChanged.NotifyChanged();
}

CloudModelVMAdapter::CloudModelVMAdapter()
{
    _AddPropertyGetter("m_title", [](Model const& m) { return m.title; });
    _AddPropertyGetter("m_description", [](Model const& m) { return m.description; });
    _AddPropertyGetter("m_favorite", [](Model const& m) { return m.favorite; });
    _AddPropertyGetter("m_id", [](Model const& m) { return static_cast<long long>(m.id); });
    _AddPropertyGetter("m_preview_url", [](Model const& m) { return m.previewImageUrl; });
    _AddPropertyGetter("m_first_name", [](Model const& m) { return m.authorFirstName; });
    _AddPropertyGetter("m_last_name", [](Model const& m) { return m.authorLastName; });
}

} // namespace ModelHarbor
