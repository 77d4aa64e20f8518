#pragma once

#include "app/frameworkqt/IProperty.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// A list of option texts with at most one selected.
class IPropertyOption : public IProperty
{
public:
    virtual unsigned GetNumberOfOptions() const = 0;
    /// The text at `index`, which must be below GetNumberOfOptions().
    virtual std::string const& GetOptionAtIndex(unsigned index) const = 0;
    /// The selected text; only valid while HasSelectedOption().
    virtual std::string const& GetSelectedOption() const = 0;
    /// The selected index, -1 when nothing is selected.
    virtual std::int64_t GetSelectedOptionIndex() const = 0;
    virtual bool HasSelectedOption() const = 0;
    /// Appends the texts in order; QML hears once.
    virtual void AddOptions(std::vector<std::string> const& options) = 0;
    virtual void AddOption(std::string const& option) = 0;
    /// Removes every text; the selected index keeps its number.
    virtual void Clear() = 0;
    /// Selects the first option equal to `option`; an unknown text changes nothing.
    virtual void SetSelectedOption(std::string const& option) = 0;
    /// Selects `index`; an index out of range or equal to the selection changes nothing.
    virtual void SetSelectedOptionByIndex(unsigned long index) = 0;
    /// Replaces the handler called with the new index after a selection change.
    virtual void RegisterSelectionChangedHandler(std::function<void(unsigned long)> handler) = 0;
};
