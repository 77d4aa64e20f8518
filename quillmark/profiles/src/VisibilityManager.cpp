/*
 * Remembers the last reported pair of values for each identifier and passes new reports to the
 * listeners registered for it. Listeners and sources may arrive in either order, since whichever
 * comes first creates the entry. The token from registration leads back to the identifier through
 * m_owner, which is how a listener is removed. The functions in Visibility turn a pair of values
 * into a yes or no. The class does no locking.
 */
#include "quillmark/profiles/VisibilityManager.h"

#include <map>
#include <vector>

namespace
{

class VisibilityManager final : public IVisibilityManager
{
public:
    Token AddVisibilityListener(std::string const& identifier, Listener listener) override
    {
        // Tokens count up from 1 and are not reused, so an old token cannot remove a later
        // listener.
        Token const token = ++m_lastToken;
        auto [it, created] = m_entries.try_emplace(identifier);
        VisibilityData& data = it->second;
        data.listeners.push_back({token, listener});
        m_owner[token] = identifier;
        // An existing entry triggers an immediate call, with empty strings if only listeners have
        // registered so far.
        if (!created)
        {
            // Copies: the listener may change the manager while it runs.
            std::string const visibleValue = data.visibleValue;
            std::string const value = data.value;
            listener(visibleValue, value);
        }
        return token;
    }

    void AddVisibilitySource(std::string const& identifier, std::string const& visibleValue,
                             std::string const& value) override
    {
        auto [it, created] = m_entries.try_emplace(identifier);
        it->second.visibleValue = visibleValue;
        it->second.value = value;
        // A newly created entry has no listeners yet.
        if (!created)
            Notify(identifier, visibleValue, value);
    }

    void CheckVisibility(std::string const& identifier, std::string const& visibleValue,
                         std::string const& value) override
    {
        auto const it = m_entries.find(identifier);
        // Unlike AddVisibilitySource, an unknown identifier is not recorded. A known one is
        // reported even when its values are unchanged.
        if (it == m_entries.end())
            return;
        it->second.visibleValue = visibleValue;
        it->second.value = value;
        Notify(identifier, visibleValue, value);
    }

    void RemoveVisibilityListener(Token token) override
    {
        auto const owner = m_owner.find(token);
        if (owner == m_owner.end())
            return;
        auto& listeners = m_entries[owner->second].listeners;
        // The entry and its values stay after the last listener goes, so a later listener is still
        // called at once.
        std::erase_if(listeners, [token](auto const& entry) { return entry.token == token; });
        m_owner.erase(owner);
    }

private:
    struct Registered
    {
        Token token;
        Listener listener;
    };

    struct VisibilityData
    {
        std::vector<Registered> listeners; ///< in registration order
        std::string visibleValue;          ///< last reported visible value
        std::string value;                 ///< last reported value
    };

    // Listeners may add or remove listeners while they run: each one is looked
    // up again by its token just before it is called.
    void Notify(std::string const& identifier, std::string const& visibleValue, std::string const& value)
    {
        // Fixes the round in advance: a listener added during it is not called by this round.
        std::vector<Token> tokens;
        for (auto const& entry : m_entries[identifier].listeners)
            tokens.push_back(entry.token);
        for (Token token : tokens)
        {
            if (!m_owner.count(token))
                continue;
            // Runs from a copy, so a listener that removes itself does not destroy the function
            // being executed.
            Listener listener;
            for (auto const& entry : m_entries[identifier].listeners)
                if (entry.token == token)
                    listener = entry.listener;
            if (listener)
                listener(visibleValue, value);
        }
    }

    std::map<std::string, VisibilityData> m_entries;
    std::map<Token, std::string> m_owner;
    Token m_lastToken = 0;
};

} // namespace

std::unique_ptr<IVisibilityManager> CreateVisibilityManager()
{
    return std::make_unique<VisibilityManager>();
}

namespace Visibility
{

bool IsLeafVisible(std::string const& visibleValue, std::string const& value)
{
    // Two empty strings are equal but do not make a leaf visible.
    return !value.empty() && value == visibleValue;
}

bool IsCompositeVisible(std::string const& visibleValue, std::string const& value,
                        std::string const& ownVisibleValue)
{
    // A non-empty visibleValue decides alone; ownVisibleValue counts only without it. With both
    // empty the composite is hidden.
    if (!visibleValue.empty())
        return value == visibleValue;
    return !ownVisibleValue.empty() && value == ownVisibleValue;
}

} // namespace Visibility
