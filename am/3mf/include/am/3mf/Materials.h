#pragma once

#include "am/3mf/Object.h"

namespace Format_3MF
{

/// A resource whose entries triangles refer to by index ("pid" with "p1" to "p3").
class IPropertyGroup : public IReferenced
{
};

/// The property resources of a model part. Base materials, colour groups, textures and
/// multi-properties are not read or written yet: a model part holds an empty container, whose hooks
/// do nothing, and the property elements of a part that is read are skipped.
class Materials
{
public:
    void _OnStartWriting(PackageWriteContext*) {}
    void _OnStopWriting(PackageWriteContext*) {}
    void _OnStartReading(PackageReadContext*) {}
    void _OnStopReading(PackageReadContext*) {}
};

} // namespace Format_3MF
