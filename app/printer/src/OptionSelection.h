#pragma once
// The selected text of an option node, read safely: a cleared option keeps its selected index, which
// may then point past the texts it holds.

#include "app/frameworkqt/IPropertyOption.h"

#include <string>

namespace Printer
{

/// The selected text, or null when nothing valid is selected.
inline std::string const* SelectedOptionText(IPropertyOption const& option)
{
    std::int64_t const index = option.GetSelectedOptionIndex();
    if (index < 0 || index >= static_cast<std::int64_t>(option.GetNumberOfOptions()))
        return nullptr;
    return &option.GetOptionAtIndex(static_cast<unsigned>(index));
}

} // namespace Printer
