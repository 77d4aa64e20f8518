#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

class IPropertySet;

/// The QML type that keeps the factories of the operation pages: page name to
/// a function that builds the page on its (owned) property set. Destroying it
/// releases the table and nothing else; it notifies nobody.
class OperationPageFactoryQt : public QObject
{
    Q_OBJECT
public:
    /// Builds a page on the property set handed over.
    using PageCreator = std::function<void(std::unique_ptr<IPropertySet>)>;

    explicit OperationPageFactoryQt(QObject* parent = nullptr);
    ~OperationPageFactoryQt() override;

    /// Stores `creator` under `name`; a name already present keeps its first creator.
    void RegisterPage(std::string const& name, PageCreator creator);

private:
    std::map<std::string, PageCreator> _pages;
};
