/*
 * Registers the operation pages under fixed names, owns them, and passes activation on to the page
 * with a given name. Pages are looked up by these names, and an unknown name is ignored.
 * CreateOperationPages builds the manager together with its factory and hands both to the
 * application's members.
 */
#include "app/scene/OperationPageManager.h"

#include "app/frameworkqt/OperationPageFactoryQt.h"
#include "app/scene/AutoPlacementPage.h"
#include "app/scene/BottomTopPage.h"
#include "app/scene/DuplicatePage.h"
#include "app/scene/InteractiveRotatePage.h"
#include "app/scene/InteractiveTranslatePage.h"
#include "app/scene/RescalePage.h"

OperationPageManager::OperationPageManager(IOperationPageFactory& factory, ApplicationContext& context)
    : _dependencies(std::make_unique<Dependencies>(Dependencies{factory, context}))
{
}

void OperationPageManager::Initialize()
{
    // These strings are the lookup keys for GetPage, so renaming one also means changing whoever
    // asks for it.
    RegisterPage<AutoPlacementPage>("AutoplacementPage");
    RegisterPage<InteractiveTranslatePage>("TranslatePage");
    RegisterPage<InteractiveRotatePage>("RotatePage");
    RegisterPage<BottomTopPage>("BottomTopPage");
    RegisterPage<RescalePage>("RescalePage");
    RegisterPage<DuplicatePage>("DuplicatePage");
}

OperationPageManager::~OperationPageManager()
{
    // Each page is destroyed while its map entry still exists with a null pointer, so a lookup
    // during the teardown finds null. The dependencies go last, after the pages.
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
    // A page replaced under the same name is kept until the manager ends, so pointers handed out
    // by GetPage stay valid.
    if (slot)
        _replaced.push_back(std::move(slot));
    slot = std::move(page);
}

void CreateOperationPages(ApplicationContext& context, ApplicationContext::Members& members)
{
    auto factory = std::make_shared<OperationPageFactoryQt>();
    auto manager = std::make_shared<OperationPageManager>(*factory, context);
    // The two refer to each other by address. Moving the shared pointers below does not move the
    // objects, so both links stay valid.
    factory->SetOperationPageManager(manager.get());
    manager->Initialize();
    members.operationPageFactory = std::move(factory);
    members.operationPageManager = std::move(manager);
}
