#include "QtPropertySet.h"

#include "PropertyNodes.h"
#include "QtPropertyList.h"
#include "QtPropertyMap.h"

std::unique_ptr<IPropertySet> CreatePropertySet(QQmlContext& parent)
{
    return std::make_unique<QtPropertySet>(parent);
}

QQmlContext* GetPropertySetContext(IPropertySet& set)
{
    auto* qt_set = dynamic_cast<QtPropertySet*>(&set);
    return qt_set == nullptr ? nullptr : &qt_set->GetContext();
}

QtPropertySet::QtPropertySet(QQmlContext& parent) : _context(std::make_unique<QQmlContext>(&parent, nullptr)) {}

QtPropertySet::~QtPropertySet()
{
    // The nodes go before the context that still names them.
    _entries.clear();
    _duplicates.clear();
    _context.reset();
}

template <typename Node>
Node* QtPropertySet::_AddProperty(std::string const& name, std::unique_ptr<Node> node)
{
    Node* raw = node.get();
    _context->setContextProperty(QString::fromLatin1(name.c_str()), raw);
    auto const [entry, inserted] = _entries.try_emplace(name, nullptr);
    if (inserted)
        entry->second = std::move(node);
    else
        _duplicates.push_back(std::move(node));
    return raw;
}

template <typename Node>
Node* QtPropertySet::_AddPropertyCollection(std::string const& name)
{
    return _AddProperty(name, MakeNode<Node>());
}

IProperty* QtPropertySet::_GetProperty(std::string const& name) const
{
    auto const found = _entries.find(name);
    return found == _entries.end() ? nullptr : found->second.get();
}

IPropertyBool* QtPropertySet::AddBoolean(std::string const& name, bool value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyBool>(value));
}
IPropertyInteger* QtPropertySet::AddInteger(std::string const& name, int value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyInteger>(value));
}
IPropertyReal* QtPropertySet::AddReal(std::string const& name, double value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyReal>(value));
}
IPropertyReal* QtPropertySet::AddReal(std::string const& name, double value, int integer_digits, int decimals,
                                      double minimum, double maximum)
{
    return _AddProperty(name, MakeRangedReal(value, integer_digits, decimals, minimum, maximum));
}
IPropertyString* QtPropertySet::AddString(std::string const& name, std::string const& value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyString>(value));
}
IPropertyColor* QtPropertySet::AddColor(std::string const& name, TrevSDK::Common::Color const& value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyColor>(value));
}
IPropertyAction* QtPropertySet::AddAction(std::string const& name, std::function<void()> action)
{
    return _AddProperty(name, MakeNode<QtPropertyAction>(std::move(action)));
}
IPropertyList* QtPropertySet::AddList(std::string const& name) { return _AddPropertyCollection<QtPropertyList>(name); }
IPropertyMap* QtPropertySet::AddMap(std::string const& name) { return _AddPropertyCollection<QtPropertyMap>(name); }
IPropertyOption* QtPropertySet::AddOption(std::string const& name)
{
    return _AddPropertyCollection<QtPropertyOption>(name);
}
