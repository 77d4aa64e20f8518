#pragma once

#include "app/framework/GenericListModelAdapter.h"
#include "app/framework/GenericVMAdapter.h"
#include "app/onlinemodels/Model.h"

namespace ModelHarbor
{

/// The row roles of a model list: "m_title", "m_description", "m_favorite", "m_id", "m_preview_url",
/// "m_first_name", "m_last_name" (numbered from 1 in this order).
class CloudModelVMAdapter : public GenericVMAdapter<Model>
{
public:
    CloudModelVMAdapter();
};

/// Mirrors one model list into a list model.
class ModelHarborListViewModel : public GenericListModelAdapter<Model, CloudModelVMAdapter>
{
public:
    using GenericListModelAdapter::GenericListModelAdapter;
};

} // namespace ModelHarbor
