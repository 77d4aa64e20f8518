#pragma once
// The seven kinds of message parameter. Each binds a JSON key to a member of its owner, which it never
// owns; the parameter set that made a parameter owns it.

#include "ipc/IMessage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// Key and bound member of the single-valued kinds.
template <typename T> class MessageParameterBase : public IMessageParameterBaseType
{
public:
    MessageParameterBase(std::string key, T& member)
        : _key(std::move(key))
        , _member(&member)
    {
    }
    std::string const& GetName() const override { return _key; }

protected:
    std::string _key;
    T* _member;
};

/// JSON true or false.
class MessageParameterBoolean final : public MessageParameterBase<bool>
{
public:
    using MessageParameterBase<bool>::MessageParameterBase;
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;
};

/// A JSON string; the member holds bytes (UTF-8 where the caller converted them).
class MessageParameterString final : public MessageParameterBase<std::string>
{
public:
    using MessageParameterBase<std::string>::MessageParameterBase;
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;
};

/// A 32-bit signed integer in decimal. A JSON number outside 32 bits, or with a fraction or exponent, is
/// not taken.
class MessageParameterInteger final : public MessageParameterBase<int>
{
public:
    using MessageParameterBase<int>::MessageParameterBase;
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;
};

/// A double written with six significant digits (as "%g" in the C locale); a value that is not finite is
/// written as null, which the receiver does not take.
class MessageParameterReal final : public MessageParameterBase<double>
{
public:
    using MessageParameterBase<double>::MessageParameterBase;
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;
};

/// An array of strings; reading appends to the vector.
class MessageParameterStringArray final : public IMessageParameterBaseType
{
public:
    MessageParameterStringArray(std::string key, std::vector<std::string>& member)
        : _key(std::move(key))
        , _member(&member)
    {
    }
    std::string const& GetName() const override { return _key; }
    void AppendValue(std::string& text) const override;
    /// Appends each element while they are strings; false at the first that is not (or for a non-array).
    bool ParseYajlValue(yajl_val node) override;

private:
    std::string _key;
    std::vector<std::string>* _member;
};

/// Makes a new, default-constructed child object that the caller owns.
using ChildCreator = std::function<IMessageParameterSet*()>;

/// One nested child object that already exists.
class MessageParameterObjectBase final : public IMessageParameterBaseType
{
public:
    MessageParameterObjectBase(std::string key, IMessageParameterSet& child, ChildCreator creator)
        : _key(std::move(key))
        , _child(&child)
        , _creator(std::move(creator))
    {
    }
    std::string const& GetName() const override { return _key; }
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;

private:
    std::string _key;
    IMessageParameterSet* _child;
    ChildCreator _creator; // kept for symmetry with the array; reading fills the existing child
};

/// An array of child objects owned by the message; reading appends a new child per element.
class MessageParameterObjectArrayBase final : public IMessageParameterBaseType
{
public:
    using Children = std::vector<std::unique_ptr<IMessageParameterSet>>;
    MessageParameterObjectArrayBase(std::string key, Children& member, ChildCreator creator)
        : _key(std::move(key))
        , _member(&member)
        , _creator(std::move(creator))
    {
    }
    std::string const& GetName() const override { return _key; }
    void AppendValue(std::string& text) const override;
    bool ParseYajlValue(yajl_val node) override;

private:
    std::string _key;
    Children* _member;
    ChildCreator _creator;
};

} // namespace TrevSDK::IPC
