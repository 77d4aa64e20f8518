#pragma once
// The parameter set that binds the JSON keys of a message or child object to its members.

#include "ipc/MessageParameters.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TrevSDK::IPC
{

/// Parameters ordered by key as std::string compares them (unsigned bytes, shorter first on a common
/// prefix), whatever order they were added in. Owns its parameters, never the bound members. Adding under
/// a key already present replaces (and frees) the earlier parameter.
class MessageParameterSet final : public IMessageParameterSet
{
public:
    std::size_t GetNumberOfParameters() const override { return _parameters.size(); }
    IMessageParameter* GetParameterAtIndex(std::size_t index) const override;
    /// The same parameter with its reading side.
    IMessageParameterBaseType* GetParameterBaseTypeAtIndex(std::size_t index) const;

    void AddBoolean(std::string key, bool& member);
    void AddString(std::string key, std::string& member);
    void AddInteger(std::string key, int& member);
    void AddReal(std::string key, double& member);
    void AddStringArray(std::string key, std::vector<std::string>& member);
    void AddChildObject(std::string key, IMessageParameterSet& child, ChildCreator creator);
    void AddChildObjectArray(std::string key, MessageParameterObjectArrayBase::Children& member,
                             ChildCreator creator);
    /// An array of child objects of type T; new elements get T's defaults.
    template <typename T> void AddChildObjectArray(std::string key, MessageParameterObjectArrayBase::Children& member)
    {
        AddChildObjectArray(std::move(key), member, [] { return static_cast<IMessageParameterSet*>(new T); });
    }

private:
    void Add(std::unique_ptr<IMessageParameterBaseType> parameter);

    std::vector<std::unique_ptr<IMessageParameterBaseType>> _parameters; // sorted by key
};

} // namespace TrevSDK::IPC
