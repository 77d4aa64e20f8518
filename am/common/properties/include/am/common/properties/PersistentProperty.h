#pragma once

#include "am/common/properties/IPersistentProperty.h"
#include "am/common/properties/PropertyValueEncodings.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

template <class T> class PersistentProperty;

/// `property` as a value over T when it is one, null otherwise (also for null): what a dynamic_cast
/// answers, at the price of one type comparison.
template <class T> PersistentProperty<T>* PropertyCast(IPersistentProperty* property);
template <class T> PersistentProperty<T> const* PropertyCast(IPersistentProperty const* property);

/// A typed value of a property set: the value and its deleted mark. T needs
/// a default constructor (giving zero, false or empty), copying, `==`, a
/// GetTypeOfProperty specialization and the four encoding overloads of
/// PropertyValueEncodings.h. A T derived from IMergeablePropertyValue (a
/// nested set) merges instead of being replaced. Final, so that PropertyCast can tell the kind of a
/// value by one type comparison.
template <class T> class PersistentProperty final : public IPersistentProperty, public IPersistentPropertyUndo
{
public:
    /// A default value, not deleted.
    PersistentProperty() : m_value(), m_deleted(false) {}
    /// The given value, not deleted.
    explicit PersistentProperty(T const& value) : m_value(value), m_deleted(false) {}
    explicit PersistentProperty(T&& value) : m_value(std::move(value)), m_deleted(false) {}

    IPersistentProperty* Clone() const override { return new PersistentProperty<T>(*this); }

    bool IsEqual(IPersistentProperty const& other) override
    {
        auto const* same = PropertyCast<T>(&other);
        return same != nullptr && m_value == same->m_value;
    }

    void MergeWith(IPersistentProperty const& other) override
    {
        auto const* same = PropertyCast<T>(&other);
        if (same == nullptr || same == this)
            return;
        if constexpr (std::is_base_of_v<IMergeablePropertyValue, T>)
            m_value.MergeWith(static_cast<IMergeablePropertyValue const&>(same->m_value), true);
        else
            m_value = same->m_value;
        m_deleted = same->IsDeleted();
    }

    bool IsDeleted() const override { return m_deleted; }
    void SetDeleted(bool deleted) override { m_deleted = deleted; }

    bool WriteValue(MSAXWriter& writer) const override { return WriteValueOfProperty(m_value, writer); }
    bool HandleValue(MSAXReader& reader) override { return HandleValueOfProperty(m_value, reader); }
    std::string GetType() const override { return GetTypeOfProperty<T>(m_value); }

    bool _Write(MFile& file) const override { return WriteValueOfProperty(m_value, file); }
    bool _Read(MFile& file) override { return ReadValueOfProperty(m_value, file); }

    /// The value.
    T& GetValue() { return m_value; }
    T const& GetValue() const { return m_value; }
    void SetValue(T const& value) { m_value = value; }

private:
    T m_value;
    bool m_deleted;
};

template <class T> PersistentProperty<T>* PropertyCast(IPersistentProperty* property)
{
    if (property == nullptr || typeid(*property) != typeid(PersistentProperty<T>))
        return nullptr;
    return static_cast<PersistentProperty<T>*>(property);
}

template <class T> PersistentProperty<T> const* PropertyCast(IPersistentProperty const* property)
{
    return PropertyCast<T>(const_cast<IPersistentProperty*>(property));
}
