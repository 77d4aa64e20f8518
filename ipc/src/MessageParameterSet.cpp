/*
 * Binds keys to the members of a message so that they can be written and parsed by index. Each Add
 * method wraps a reference to the caller's member in a parameter of the matching kind, so members
 * must outlive the set and stay at the same address. All of them go through Add, which keeps the
 * keys in ascending order.
 */
#include "ipc/MessageParameterSet.h"

#include <algorithm>

namespace TrevSDK::IPC
{

IMessageParameter* MessageParameterSet::GetParameterAtIndex(std::size_t index) const
{
    // An index past the end throws std::out_of_range.
    return _parameters.at(index).get();
}

IMessageParameterBaseType* MessageParameterSet::GetParameterBaseTypeAtIndex(std::size_t index) const
{
    return _parameters.at(index).get();
}

void MessageParameterSet::Add(std::unique_ptr<IMessageParameterBaseType> parameter)
{
    // Finds the first key not less than the new one: with "mid" and "noz" present, "name" lands
    // before "noz".
    auto const position = std::lower_bound(
        _parameters.begin(), _parameters.end(), parameter->GetName(),
        [](std::unique_ptr<IMessageParameterBaseType> const& p, std::string const& key) { return p->GetName() < key; });
    // A repeated key replaces the earlier parameter, so it appears once in the output and only the
    // later member is filled.
    if (position != _parameters.end() && (*position)->GetName() == parameter->GetName())
        *position = std::move(parameter);
    else
        _parameters.insert(position, std::move(parameter));
}

void MessageParameterSet::AddBoolean(std::string key, bool& member)
{
    Add(std::make_unique<MessageParameterBoolean>(std::move(key), member));
}

void MessageParameterSet::AddString(std::string key, std::string& member)
{
    Add(std::make_unique<MessageParameterString>(std::move(key), member));
}

void MessageParameterSet::AddInteger(std::string key, int& member)
{
    Add(std::make_unique<MessageParameterInteger>(std::move(key), member));
}

void MessageParameterSet::AddReal(std::string key, double& member)
{
    Add(std::make_unique<MessageParameterReal>(std::move(key), member));
}

void MessageParameterSet::AddStringArray(std::string key, std::vector<std::string>& member)
{
    Add(std::make_unique<MessageParameterStringArray>(std::move(key), member));
}

void MessageParameterSet::AddChildObject(std::string key, IMessageParameterSet& child, ChildCreator creator)
{
    Add(std::make_unique<MessageParameterObjectBase>(std::move(key), child, std::move(creator)));
}

void MessageParameterSet::AddChildObjectArray(std::string key, MessageParameterObjectArrayBase::Children& member,
                                              ChildCreator creator)
{
    // Parsing calls the creator for each array element and appends the result to the member,
    // keeping children already there.
    Add(std::make_unique<MessageParameterObjectArrayBase>(std::move(key), member, std::move(creator)));
}

} // namespace TrevSDK::IPC
