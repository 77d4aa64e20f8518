#include "app/scene/OperationPageManager.h"

OperationPageManager::OperationPageManager(IOperationPageFactory& factory, ApplicationContext& context)
    : _dependencies(std::make_unique<Dependencies>(Dependencies{factory, context}))
{
}

OperationPageManager::~OperationPageManager()
{
    for (auto& [name, page] : _pages)
        page.reset();
    _pages.clear();
    _replaced.clear();
    _dependencies.reset();
}

void OperationPageManager::ActivatePage(std::string const& name)
{
    if (OperationPageBase* page = GetPage(name))
        page->_Activate();
}

void OperationPageManager::DeactivatePage(std::string const& name)
{
    if (OperationPageBase* page = GetPage(name))
        page->_Deactivate();
}

OperationPageBase* OperationPageManager::GetPage(std::string const& name) const
{
    auto const found = _pages.find(name);
    return found != _pages.end() ? found->second.get() : nullptr;
}

void OperationPageManager::_StorePage(std::string const& name, std::unique_ptr<OperationPageBase> page)
{
    auto& slot = _pages[name];
    if (slot)
        _replaced.push_back(std::move(slot));
    slot = std::move(page);
}
