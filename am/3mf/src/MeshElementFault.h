#pragma once

// A format error of one element of a mesh, told with the element's line. The mesh lists are parsed on
// worker threads, which count no lines: the element is found again by a second reading of its part.

#include "am/3mf/Exception.h"
#include "am/3mf/PackageFile.h"
#include "am/3mf/ValueFormats.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Format_3MF
{

/// Where an element of a mesh lies, as the mesh reader counts: the `ordinal`-th element named `name`
/// inside the `mesh`-th mesh of the object whose "id" is `object`, an object of the resources of the
/// part. The content of elements of other namespaces is not counted, as the reader does not read it.
struct MeshElementPlace
{
    tReferenceID object = -1;  ///< the "id" of the object
    std::uint64_t mesh = 1;    ///< which of the object's "mesh" elements (its own or its components'), from 1
    std::string name;          ///< the element's name
    std::uint64_t ordinal = 0; ///< from 1
};

/// The error of the element at `place`: its text is `before`, " (line N)" when the line is known,
/// and `after`. The exception's own message is the text without a line.
class MeshElementFault : public Exception
{
public:
    MeshElementFault(MeshElementPlace where, std::string textBefore, std::string textAfter);
    /// The message with `line`, or without one when it is 0.
    std::string Text(unsigned long line) const;

    MeshElementPlace place;
    std::string before;
    std::string after;
};

/// Whether an element inside a mesh, of this name and "xmlns" attribute (empty when it has none), is one
/// of the 3MF core namespace, the default namespace of a model part: its name has no prefix and it
/// declares no other default namespace.
bool InCoreNamespace(std::string_view name, std::string_view xmlns);

/// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", ... "21st".
std::string Ordinal(std::uint64_t n);

/// The line of the element at `place` in the model part that `source` hands over from its start; 0 when
/// the element is not found or the part cannot be read again.
unsigned long FindMeshElementLine(PartSource const& source, MeshElementPlace const& place);

} // namespace Format_3MF
