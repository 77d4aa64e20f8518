#pragma once
// Relays the values of controlling parameters to the entries that depend on
// them, within one profile. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IVisibilityManager
{
public:
    /// Called with the source's visible value and its current value.
    using Listener = std::function<void(std::string const& visibleValue, std::string const& value)>;
    /// Names one registered listener.
    using Token = std::uint64_t;

    /// Registers `listener` under `identifier`. When the identifier is known
    /// the listener is called at once with the stored pair. The token removes it.
    virtual Token AddVisibilityListener(std::string const& identifier, Listener listener) = 0;
    /// A source announces itself: a new identifier stores the pair; a known one
    /// stores it and calls its listeners in registration order.
    virtual void AddVisibilitySource(std::string const& identifier, std::string const& visibleValue,
                                     std::string const& value) = 0;
    /// A source's value changed: stores the pair and calls the listeners of a
    /// known identifier; nothing for an unknown one.
    virtual void CheckVisibility(std::string const& identifier, std::string const& visibleValue,
                                 std::string const& value) = 0;
    /// Drops a listener so it is never called again (also from inside a call).
    virtual void RemoveVisibilityListener(Token token) = 0;
    virtual ~IVisibilityManager() = default;
};

/// A new, empty manager.
std::unique_ptr<IVisibilityManager> CreateVisibilityManager();

namespace Visibility
{
/// A dependent leaf shows when the value is not empty and equals the visible value.
bool IsLeafVisible(std::string const& visibleValue, std::string const& value);
/// A dependent composite shows when the value equals the source's visible
/// value or, when the source names none, the composite's own non-empty one.
bool IsCompositeVisible(std::string const& visibleValue, std::string const& value,
                        std::string const& ownVisibleValue);
} // namespace Visibility
