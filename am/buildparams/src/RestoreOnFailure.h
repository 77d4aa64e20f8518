#pragma once
// Reading a document into a live object must not cost what it held: the object is kept aside and put
// back unless the whole document was read (a `false` result or an exception).

namespace GenericBuildParameters
{

// Runs `load` (returns bool) on `target`; on failure `target` gets its former values again. The
// assignment is `T`'s own, so a derived object has only its `T` part restored.
template <class T, class Load>
bool RestoreOnFailure(T& target, Load&& load)
{
    T const before(target);
    bool loaded = false;
    try
    {
        loaded = load();
    }
    catch (...)
    {
        target.T::operator=(before);
        throw;
    }
    if (!loaded)
        target.T::operator=(before);
    return loaded;
}

} // namespace GenericBuildParameters
