#pragma once

#include <functional>
#include <memory>
#include <string>

class IPropertySet;

/// Where the pages of the operations pane are registered: a page is built, on the property set its QML
/// sees, the first time the user interface shows it.
class IOperationPageFactory
{
public:
    /// Builds a page on the property set handed over.
    using PageCreator = std::function<void(std::unique_ptr<IPropertySet>)>;

    virtual ~IOperationPageFactory() = default;
    /// Stores `creator` under `name`; a name already present keeps its first creator.
    virtual void RegisterPage(std::string const& name, PageCreator creator) = 0;
};

/// Tells the built pages when they are shown and left; names without a built page are ignored.
class IOperationPageActivation
{
public:
    virtual ~IOperationPageActivation() = default;
    virtual void ActivatePage(std::string const& name) = 0;
    virtual void DeactivatePage(std::string const& name) = 0;
};
