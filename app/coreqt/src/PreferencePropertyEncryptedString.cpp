/*
 * Keeps a preference readable in a property while the preferences file holds it encrypted as
 * Base64. A change of the property encrypts the new value into _element.stored and tells the sink;
 * Load only stores the text, and ValueLoaded must follow to decrypt it into the property. If
 * decryption fails, the text read from the file is saved unchanged until a new value is set.
 */
#include "app/coreqt/PreferenceProperty.h"

#include "app/framework/Encryption.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MXMLWriter.h"

#include <exception>

PreferencePropertyEncryptedString::PreferencePropertyEncryptedString(IPropertyMap& map, std::string const& key,
                                                                     std::string const& defaultValue,
                                                                     PreferenceChangeSink const* sink)
    : _element(key, *this), _property(map.AddString(key, defaultValue)), _sink(sink)
{
    _property->RegisterValueChangedHandler(
        [this](std::string& plain)
        {
            _plainKnown = true;
            Encryption::EncryptToBase64(_element.stored, plain);
            if (_sink != nullptr)
                _sink->Changed();
        });
}

PreferencePropertyEncryptedString::~PreferencePropertyEncryptedString()
{
    // The earlier handler captures this, while the property comes from the map, so an empty
    // handler is registered before the object goes.
    _property->RegisterValueChangedHandler([](std::string&) {});
}

void PreferencePropertyEncryptedString::ValueLoaded()
{
    std::string plain;
    bool const decrypted = Encryption::DecryptFromBase64(plain, _element.stored);
    std::string const stored = _element.stored;
    _property->SetValue(plain);
    // Setting the property re-encrypted it; keep the text as read until a save.
    _element.stored = stored;
    // This has to follow SetValue, whose handler sets the flag to true even if decryption failed.
    _plainKnown = decrypted;
}

bool PreferencePropertyEncryptedString::Element::_Refresh()
{
    // Without a known plain text the property does not hold the real value, and encrypting it
    // would overwrite the stored text.
    if (_owner._plainKnown)
        return Encryption::EncryptToBase64(stored, _owner._property->GetValue());
    return true;
}

bool PreferencePropertyEncryptedString::Element::Save(TrevSAX::MXMLWriterBase& writer)
{
    try
    {
        return _Refresh() && writer.WriteTaggedCharacterData(m_name.c_str(), stored);
    }
    catch (...)
    {
        return false;
    }
}

bool PreferencePropertyEncryptedString::Element::Save(MSAXWriter& writer)
{
    try
    {
        return _Refresh() && writer.WriteValue(m_name.c_str(), stored);
    }
    catch (...)
    {
        return false;
    }
}

bool PreferencePropertyEncryptedString::Element::Load(char const* text)
{
    stored = text == nullptr ? std::string() : std::string(text);
    return true;
}
