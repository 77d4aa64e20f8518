#pragma once

#include "app/framework/RoleValue.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>

/// The role table of one item type: for each role a name, a number, a getter
/// and, where the role can be edited, a setter.
template <class T> class IGenericVMAdapter
{
public:
    virtual ~IGenericVMAdapter() = default;
    /// The role's value for `item`; std::bad_function_call when it has no getter.
    virtual RoleValue GetPropertyValue(int role, T const& item) const = 0;
    /// Writes the role of `item`; true when the item changed. std::bad_function_call
    /// when the role has no setter, boost::bad_get when `value` holds another
    /// alternative than the setter takes (the item is not touched).
    virtual bool SetPropertyValue(int role, T& item, RoleValue const& value) const = 0;
    /// Role number to role name.
    virtual std::map<int, std::string> const& GetPropertyNames() const = 0;
};

/// The table that derived adapters fill in their constructors. Role numbers
/// are dense from 1, in the order in which names are first registered.
template <class T> class GenericVMAdapter : public IGenericVMAdapter<T>
{
public:
    RoleValue GetPropertyValue(int role, T const& item) const override { return _Getter(role)(item); }
    bool SetPropertyValue(int role, T& item, RoleValue const& value) const override
    {
        return _Setter(role)(item, value);
    }
    std::map<int, std::string> const& GetPropertyNames() const override { return _names; }

protected:
    using Getter = std::function<RoleValue(T const&)>;
    using Setter = std::function<bool(T&, RoleValue const&)>;

    /// The role number of `name` (case matters), made when the name is new.
    int GetOrCreateProperty(std::string const& name)
    {
        for (auto const& [role, known] : _names)
            if (known == name)
                return role;
        int const role = static_cast<int>(_names.size()) + 1;
        _names.emplace(role, name);
        return role;
    }

    /// A getter: any callable from a constant item to one of the alternatives
    /// of RoleValue; replaces an earlier getter of the role.
    template <class G> void _AddPropertyGetter(std::string const& name, G getter)
    {
        using V = std::decay_t<std::invoke_result_t<G&, T const&>>;
        static_assert(_IsAlternative<V>(), "a role getter must return one of the RoleValue alternatives");
        _getters[GetOrCreateProperty(name)] = [getter = std::move(getter)](T const& item) -> RoleValue
        { return RoleValue(V(getter(item))); };
    }

    /// A setter taking the alternative V exactly; replaces an earlier setter.
    template <class V> void _AddPropertySetter(std::string const& name, std::function<bool(T&, V)> setter)
    {
        static_assert(_IsAlternative<V>(), "a role setter must take one of the RoleValue alternatives");
        _setters[GetOrCreateProperty(name)] = [setter = std::move(setter)](T& item, RoleValue const& value)
        { return setter(item, boost::get<V>(value)); };
    }

    /// A getter and a setter member function; a write of the current value
    /// answers false and calls nothing.
    template <class R, class S>
    void _BindDataMethods(std::string const& name, R (T::*getter)() const, void (T::*setter)(S))
    {
        using V = std::decay_t<R>;
        static_assert(std::is_same_v<V, std::decay_t<S>>, "getter and setter must agree on the value type");
        _AddPropertyGetter(name, [getter](T const& item) { return (item.*getter)(); });
        _AddPropertySetter<V>(name,
                              [getter, setter](T& item, V value)
                              {
                                  if ((item.*getter)() == value)
                                      return false;
                                  (item.*setter)(value);
                                  return true;
                              });
    }

    /// A read-only role from a const member function.
    template <class R> void _BindDataMethodGet(std::string const& name, R (T::*getter)() const)
    {
        _AddPropertyGetter(name, [getter](T const& item) { return (item.*getter)(); });
    }

    /// A read-only role from a data member.
    template <class V> void _BindDataMember(std::string const& name, V T::*member)
    {
        _AddPropertyGetter(name, [member](T const& item) { return item.*member; });
    }

private:
    template <class V> static constexpr bool _IsAlternative()
    {
        return std::is_same_v<V, float> || std::is_same_v<V, int> || std::is_same_v<V, long long> ||
               std::is_same_v<V, bool> || std::is_same_v<V, std::string> || std::is_same_v<V, unsigned long> ||
               std::is_same_v<V, TrevSDK::Common::Color>;
    }

    Getter const& _Getter(int role) const
    {
        static Getter const none;
        auto const found = _getters.find(role);
        return found != _getters.end() ? found->second : none;
    }
    Setter const& _Setter(int role) const
    {
        static Setter const none;
        auto const found = _setters.find(role);
        return found != _setters.end() ? found->second : none;
    }

    std::map<int, std::string> _names;
    std::map<int, Getter> _getters;
    std::map<int, Setter> _setters;
};
