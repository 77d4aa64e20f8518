// The Qt application library asks every program for its context; these tests build their own.
#include "app/core/IApplicationContext.h"

#include <functional>
#include <memory>
#include <string>

class IPropertySet;

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&,
                                                              std::function<void()>)
{
    return nullptr;
}
