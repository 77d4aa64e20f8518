#pragma once

#include <boost/thread/recursive_mutex.hpp>

namespace StdBase
{

/// A lock of a whole class: one recursive mutex per class T, shared by every instance of T in the
/// process. A class that guards state of its own kind (a cache kept per class, files that only one
/// reader at a time may use) takes `StaticLocking<T>::mg_mutex` in a scoped lock; a thread may take it
/// again while it holds it.
///
/// The mutex is made while the libraries are loaded (before main), so it must not be taken from the
/// constructor of another static object.
template <class T> class StaticLocking
{
public:
    /// The class-wide mutex of T.
    static boost::recursive_mutex mg_mutex;
};

template <class T> boost::recursive_mutex StaticLocking<T>::mg_mutex;

} // namespace StdBase
