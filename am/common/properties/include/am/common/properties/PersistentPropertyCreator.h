#pragma once

#include "am/common/properties/PersistentProperty.h"

#include <set>
#include <string>

/// A factory of values for type names. Constructing a creator registers it in
/// the process-wide creator set, destroying it removes it; both take the set's
/// lock. Readers of sets create values by type name through this registry, so
/// a library that adds a value type registers a creator for it (usually one
/// process-wide PersistentPropertyCreator object) to have it read back.
class IPersistentPropertyCreator
{
public:
    IPersistentPropertyCreator();
    virtual ~IPersistentPropertyCreator();
    IPersistentPropertyCreator(IPersistentPropertyCreator const&) = delete;
    IPersistentPropertyCreator& operator=(IPersistentPropertyCreator const&) = delete;

    /// A new value with default contents, owned by the caller, when this
    /// creator answers to `type`; null otherwise.
    virtual IPersistentProperty* CreateProperty(std::string const& type) const = 0;

    /// A snapshot of the registered creators, ordered by address.
    static std::set<IPersistentPropertyCreator*> GetAllHandlers();
    /// Asks the registered creators in the order of the set; the first value
    /// made is returned (owned by the caller); null when no creator answers.
    static IPersistentProperty* __CreateProperty(std::string const& type);
};

/// The creator of PersistentProperty values over T for one type name.
template <class T> class PersistentPropertyCreator : public IPersistentPropertyCreator
{
public:
    /// Answers to the type name of a default T.
    PersistentPropertyCreator() : m_type(GetTypeOfProperty<T>(T())) {}
    /// Answers to `type` (exact, case-sensitive), e.g. a second name of a type.
    explicit PersistentPropertyCreator(std::string type) : m_type(std::move(type)) {}

    IPersistentProperty* CreateProperty(std::string const& type) const override
    {
        if (type != m_type)
            return nullptr;
        return new PersistentProperty<T>();
    }

    std::string const& GetTypeName() const { return m_type; }

private:
    std::string m_type;
};
