#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <type_traits>

// A persister (tag handler and writer) for an object of type T that does not persist itself. It holds the
// object without owning it; the reader files the object, not the persister, under the number of an "id"
// element, so GetObjectReference answers the object's own ISAXReference part (null without an object or
// when T has none).
template <class T> class MSAXPersistHelper : public ISAXPersistHelper
{
public:
    // `object` may be null; it is not owned and must outlive the persister.
    explicit MSAXPersistHelper(T* object) : m_object(object) {}

    ISAXReference* GetObjectReference() override
    {
        if constexpr (std::is_convertible_v<T*, ISAXReference*>)
            return m_object;
        else
            return nullptr;
    }

    // The persisted object (may be null).
    T* GetPersistedObject() const { return m_object; }

protected:
    T* m_object;
};
