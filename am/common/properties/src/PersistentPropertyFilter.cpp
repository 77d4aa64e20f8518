/*
 * Copies the entries a filter accepts into another set, or strips a set down to them. Without a
 * filter, copying does nothing but filtering empties the set.
 */
#include "am/common/properties/PersistentPropertyFilter.h"

void PersistentPropertyFilter::CopyProperties(PersistentProperties const& source, PersistentProperties& target,
                                              std::shared_ptr<IPersistentPropertyFilter>& filter)
{
    if (filter == nullptr)
        return;
    if (&source == &target)
        return; // every passing entry already merges into itself
    for (auto const& [name, value] : source.GetEntries())
    {
        // An entry of the same name and type in the target is merged with, not duplicated.
        if (filter->Matches(name, *value))
            target.AddProperty(name, *value);
    }
}

void PersistentPropertyFilter::FilterProperties(PersistentProperties& set,
                                                std::shared_ptr<IPersistentPropertyFilter>& filter)
{
    auto const& entries = set.GetEntries();
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (filter != nullptr && filter->Matches(it->first, *it->second))
            ++it;
        else
            it = set._Erase(it);
    }
}
