#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace ModelHarbor
{

/// The life of an owner as seen by work that may outlive it: callbacks of other threads run only while
/// the owner lives, and the owner's end waits for a running one and wakes waiting ones.
struct Lifetime
{
    std::recursive_mutex mutex;
    std::condition_variable_any wake;
    bool alive = true;

    /// Marks the owner gone and wakes every waiter.
    void End()
    {
        {
            std::lock_guard lock(mutex);
            alive = false;
        }
        wake.notify_all();
    }
};

/// `function` wrapped so that it runs, under the lifetime's lock, only while the owner lives.
template <class F> auto Guarded(std::shared_ptr<Lifetime> const& lifetime, F function)
{
    return [lifetime, function = std::move(function)](auto&&... arguments) mutable {
        std::lock_guard lock(lifetime->mutex);
        if (lifetime->alive)
            function(std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace ModelHarbor
