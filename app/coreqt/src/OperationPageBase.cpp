#include "app/coreqt/OperationPageBase.h"

#include "app/frameworkqt/IPropertySet.h"

#include <stdexcept>

OperationPageBase::OperationPageBase(BaseMembers& members)
    : _propertySet(std::move(members.propertySet)), _applicationContext(members.applicationContext)
{
    if (!_propertySet)
        throw std::invalid_argument("An operation page needs a property set.");
}

// The property set goes last among the page's parts, after the derived page dropped its handlers.
OperationPageBase::~OperationPageBase() = default;
