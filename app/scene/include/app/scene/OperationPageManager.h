#pragma once
// Owns the pages of the operations pane and tells them when they are shown and left.

#include "app/coreqt/OperationPageBase.h"
#include "app/frameworkqt/IOperationPageFactory.h"
#include "app/frameworkqt/IPropertySet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ApplicationContext.h"

/// UI thread only. The factory builds a page when its QML is first shown; the manager keeps it until the
/// manager goes.
class OperationPageManager final : public IOperationPageActivation
{
public:
    struct Dependencies
    {
        IOperationPageFactory& factory;
        ApplicationContext& applicationContext;
    };

    /// Both must outlive the manager.
    OperationPageManager(IOperationPageFactory& factory, ApplicationContext& context);
    /// Destroys the pages in name order.
    ~OperationPageManager() override;
    OperationPageManager(OperationPageManager const&) = delete;
    OperationPageManager& operator=(OperationPageManager const&) = delete;

    /// Registers the six pages of the operations pane: "AutoplacementPage", "TranslatePage", "RotatePage",
    /// "BottomTopPage", "RescalePage", "DuplicatePage".
    void Initialize();

    /// Registers with the factory, under `name`, a creator that builds a T on the property set it gets.
    template <class T> void RegisterPage(std::string const& name)
    {
        _dependencies->factory.RegisterPage(name, [this, name](std::unique_ptr<IPropertySet> properties) {
            OperationPageBase::BaseMembers members{properties, _dependencies->applicationContext};
            _StorePage(name, std::make_unique<T>(members));
        });
    }

    void ActivatePage(std::string const& name) override;
    void DeactivatePage(std::string const& name) override;
    /// The page built under `name`, or null.
    OperationPageBase* GetPage(std::string const& name) const;

private:
    void _StorePage(std::string const& name, std::unique_ptr<OperationPageBase> page);

    std::map<std::string, std::unique_ptr<OperationPageBase>> _pages;
    /// Pages replaced by a second build under the same name; their QML may still be shown.
    std::vector<std::unique_ptr<OperationPageBase>> _replaced;
    std::unique_ptr<Dependencies> _dependencies;
};

/// Makes the page factory and the page manager into the program's context, introduces them to each other
/// and registers the pages. UI thread.
void CreateOperationPages(ApplicationContext& context, ApplicationContext::Members& members);
