#pragma once
// The common base of an element handler that reads and writes one object it does not own.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"

namespace GenericBuildParameters
{

/// Holds the handled object and the unit of the file; the object must outlive the handler.
template <class T> class TargetSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    TargetSax(T* target, Units units) : SaxUnitHelper(units), m_target(target) {}

protected:
    T* m_target;
};

} // namespace GenericBuildParameters
