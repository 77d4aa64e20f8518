#pragma once
// The bases of the message classes and of the child objects they nest. A message class T derives from
// one of them with itself as argument, names itself with `static constexpr char const* MessageName`, keeps
// its values as plain members and, when it has parameters, declares them in a non-virtual
// `void RegisterParameterSet(MessageParameterSet&)` that binds each key to its member.

#include "ipc/MessageParameterSet.h"

#include <memory>
#include <string>

namespace TrevSDK::IPC
{

/// A message that carries nothing but its name.
template <typename T> class MessageBaseNoParameters : public IMessage
{
public:
    std::string GetName() const override { return T::MessageName; }
    IMessageParameterSet* GetMessageParameterSet() const override { return nullptr; }
};

namespace Private
{
/// The lazily declared set of a message or child object: made on first use, then kept. A copy starts
/// without a set, so its parameters bind to its own members.
template <typename T> class LazyParameterSet
{
public:
    LazyParameterSet() = default;
    LazyParameterSet(LazyParameterSet const&) {}
    LazyParameterSet& operator=(LazyParameterSet const&) { return *this; }

    MessageParameterSet& Get(T const& owner) const
    {
        if (!_set)
        {
            _set = std::make_unique<MessageParameterSet>();
            const_cast<T&>(owner).RegisterParameterSet(*_set);
        }
        return *_set;
    }

private:
    mutable std::unique_ptr<MessageParameterSet> _set;
};
} // namespace Private

/// A message with parameters, declared by T::RegisterParameterSet on the first GetMessageParameterSet.
template <typename T> class MessageBaseParameters : public IMessage
{
public:
    std::string GetName() const override { return T::MessageName; }
    IMessageParameterSet* GetMessageParameterSet() const override
    {
        return &_set.Get(static_cast<T const&>(*this));
    }

private:
    Private::LazyParameterSet<T> _set;
};

/// A record nested inside a message, declared by T::RegisterParameterSet on first use.
template <typename T> class ChildObject : public IMessageParameterSet
{
public:
    std::size_t GetNumberOfParameters() const override
    {
        return _set.Get(static_cast<T const&>(*this)).GetNumberOfParameters();
    }
    IMessageParameter* GetParameterAtIndex(std::size_t index) const override
    {
        return _set.Get(static_cast<T const&>(*this)).GetParameterAtIndex(index);
    }

private:
    Private::LazyParameterSet<T> _set;
};

} // namespace TrevSDK::IPC
