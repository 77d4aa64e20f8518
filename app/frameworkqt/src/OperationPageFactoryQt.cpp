#include "app/frameworkqt/OperationPageFactoryQt.h"

#include "app/frameworkqt/IPropertySet.h"

OperationPageFactoryQt::OperationPageFactoryQt(QObject* parent) : QObject(parent)
{
}

// The table goes first, then the QObject base.
OperationPageFactoryQt::~OperationPageFactoryQt() = default;

void OperationPageFactoryQt::RegisterPage(std::string const& name, PageCreator creator)
{
    _pages.emplace(name, std::move(creator));
}
