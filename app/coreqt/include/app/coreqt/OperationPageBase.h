#pragma once

#include <memory>

class ApplicationContext;
class IPropertySet;

/// The base of the panels of the operations pane: each page owns the property set its QML sees and
/// reaches the program's services through the application context. The page manager makes the pages and
/// tells them when they are shown (`_Activate`) and left (`_Deactivate`). UI thread only.
class OperationPageBase
{
public:
    /// What every page constructor receives: the page's property set (taken by the page) and the context.
    struct BaseMembers
    {
        std::unique_ptr<IPropertySet>& propertySet;
        ApplicationContext& applicationContext;
    };

    explicit OperationPageBase(BaseMembers& members);
    virtual ~OperationPageBase();
    OperationPageBase(OperationPageBase const&) = delete;
    OperationPageBase& operator=(OperationPageBase const&) = delete;

    virtual void _Activate() {}
    virtual void _Deactivate() {}

protected:
    IPropertySet& _GetPropertySet() { return *_propertySet; }
    ApplicationContext& _GetApplicationContext() { return _applicationContext; }

private:
    std::unique_ptr<IPropertySet> _propertySet;
    ApplicationContext& _applicationContext;
};
