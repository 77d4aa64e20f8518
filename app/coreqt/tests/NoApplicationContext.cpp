// The Qt application library asks every program for its context; these tests build none.
#include "app/core/IApplicationContext.h"

#include <stdexcept>

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    throw std::logic_error("the core Qt tests make no application context");
}
