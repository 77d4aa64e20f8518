#pragma once

#include "app/core/PreferenceElement.h"
#include "app/frameworkqt/IPropertyMap.h"

#include <functional>
#include <string>

/// Told when a preference value changed, so that the tree can be saved soon.
/// Suspended while the file is being loaded.
class PreferenceChangeSink
{
public:
    explicit PreferenceChangeSink(std::function<void()> changed = {}) : _changed(std::move(changed)) {}
    void Changed() const
    {
        if (_changed && !_suspended)
            _changed();
    }
    void SetSuspended(bool suspended) { _suspended = suspended; }

private:
    std::function<void()> _changed;
    bool _suspended = false;
};

/// One preference value bound both to the tree and to a QML property.
class IPreferenceProperty
{
public:
    virtual ~IPreferenceProperty() = default;
    /// Pushes the element's value (as the file gave it) into the QML property.
    virtual void ValueLoaded() = 0;
    /// The element stored in the tree.
    virtual CPreferenceElement& GetElement() = 0;
};

/// A typed preference: the element holds the stored value, the property (owned
/// by the property map) shows it to QML; a change on either side reaches the other.
template <class T, class P> class PreferenceProperty final : public IPreferenceProperty
{
public:
    PreferenceProperty(IPropertyMap& map, std::string const& key, T const& defaultValue,
                       PreferenceChangeSink const* sink = nullptr)
        : _element(key, defaultValue), _property(_AddProperty(map, key, defaultValue)), _sink(sink)
    {
        _property->RegisterValueChangedHandler(
            [this](T& changed)
            {
                _element.value = changed;
                if (_sink != nullptr)
                    _sink->Changed();
            });
    }

    /// The property (owned by the map, which may outlive this) forgets its handler.
    ~PreferenceProperty() override { _property->RegisterValueChangedHandler([](T&) {}); }
    PreferenceProperty(PreferenceProperty const&) = delete;
    PreferenceProperty& operator=(PreferenceProperty const&) = delete;

    static P* _AddProperty(IPropertyMap& map, std::string const& key, T const& value);

    T const& Get() const { return _element.value; }
    /// Stores the value and shows it (the property signals only a real change).
    void Set(T const& value)
    {
        _element.value = value;
        _property->SetValue(value);
    }
    void ValueLoaded() override { _property->SetValue(_element.value); }
    CPreferenceElement& GetElement() override { return _element; }
    P& GetProperty() { return *_property; }

private:
    CPreferenceElementSimple<T> _element;
    P* _property;
    PreferenceChangeSink const* _sink;
};

using PreferenceString = PreferenceProperty<std::string, IPropertyString>;
using PreferenceColor = PreferenceProperty<TrevSDK::Common::Color, IPropertyColor>;
using PreferenceBool = PreferenceProperty<bool, IPropertyBool>;
using PreferenceInteger = PreferenceProperty<int, IPropertyInteger>;
using PreferenceReal = PreferenceProperty<double, IPropertyReal>;

template <>
inline IPropertyString* PreferenceString::_AddProperty(IPropertyMap& map, std::string const& key,
                                                       std::string const& value)
{
    return map.AddString(key, value);
}
template <>
inline IPropertyColor* PreferenceColor::_AddProperty(IPropertyMap& map, std::string const& key,
                                                     TrevSDK::Common::Color const& value)
{
    return map.AddColor(key, value);
}
template <>
inline IPropertyBool* PreferenceBool::_AddProperty(IPropertyMap& map, std::string const& key,
                                                   bool const& value)
{
    return map.AddBoolean(key, value);
}
template <>
inline IPropertyInteger* PreferenceInteger::_AddProperty(IPropertyMap& map, std::string const& key,
                                                         int const& value)
{
    return map.AddInteger(key, value);
}
template <>
inline IPropertyReal* PreferenceReal::_AddProperty(IPropertyMap& map, std::string const& key,
                                                   double const& value)
{
    return map.AddReal(key, value);
}

/// A secret preference: the QML property holds the plain text, the element the
/// Base64 text of its encryption. Each save encrypts the plain text afresh
/// (a new IV each time); a stored text that does not decrypt is written back
/// unchanged, so a wrong key loses nothing.
class PreferencePropertyEncryptedString final : public IPreferenceProperty
{
public:
    PreferencePropertyEncryptedString(IPropertyMap& map, std::string const& key, std::string const& defaultValue,
                                      PreferenceChangeSink const* sink = nullptr);
    ~PreferencePropertyEncryptedString() override;
    PreferencePropertyEncryptedString(PreferencePropertyEncryptedString const&) = delete;
    PreferencePropertyEncryptedString& operator=(PreferencePropertyEncryptedString const&) = delete;

    /// The plain text.
    std::string Get() const { return _property->GetValue(); }
    void Set(std::string const& value) { _property->SetValue(value); }
    void ValueLoaded() override;
    CPreferenceElement& GetElement() override { return _element; }
    IPropertyString& GetProperty() { return *_property; }

private:
    /// The stored element: encrypts the plain text when it is known.
    class Element final : public CPreferenceElementSimpleBase
    {
    public:
        Element(std::string name, PreferencePropertyEncryptedString& owner)
            : CPreferenceElementSimpleBase(std::move(name)), _owner(owner)
        {
        }
        bool Save(TrevSAX::MXMLWriterBase& writer) override;
        bool Save(MSAXWriter& writer) override;
        bool Load(char const* text) override;
        void Dump(int&) override {}

        std::string stored; ///< the Base64 text as read or last written

    private:
        bool _Refresh();
        PreferencePropertyEncryptedString& _owner;
    };

    Element _element;
    IPropertyString* _property;
    PreferenceChangeSink const* _sink;
    bool _plainKnown = false; ///< the property holds the real plain text
};
