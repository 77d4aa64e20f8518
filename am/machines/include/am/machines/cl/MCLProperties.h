#pragma once

// The Concept Laser parameter classes as values of property sets. A property set read from a file
// can hold them under these type names:
//
//   MCLParameters                               "CLParameters"
//   MCLPlatformParameters                       "CLPlatformParameters"
//   MCLPostProcessParameters                    "CLPlatformProcessParameters"
//   MCLBuildParameters                          "CLBuildParameters"
//   MCLScanningParameters                       "CLComponentProcessParameters"
//   IndexedProperties<MCLScanningParameters>    "IndexedCLComponentProcessParameters"
//   IndexedProperties<MCLPostProcessParameters> "IndexedCLComponentPostProcessParameters"
//
// A value is written with its own elements (lengths in the calling thread's unit mode, which outside
// a parameter file's Save and Load writes integers of internal units) and read by making it the
// handler of the value element's children, so only the elements present overwrite it. In undo files
// only the indexed post-processing set has a form: its number of entries. The creators that make the
// values by type name are registered while the library is loaded.

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentPropertyCreator.h"
#include "am/machines/cl/MCLParameters.h"

#include <string>

class MFile;

template <> std::string GetTypeOfProperty<MCLParameters>(MCLParameters const&);
template <> std::string GetTypeOfProperty<MCLPlatformParameters>(MCLPlatformParameters const&);
template <> std::string GetTypeOfProperty<MCLPostProcessParameters>(MCLPostProcessParameters const&);
template <> std::string GetTypeOfProperty<MCLBuildParameters>(MCLBuildParameters const&);
template <> std::string GetTypeOfProperty<MCLScanningParameters>(MCLScanningParameters const&);
template <>
std::string GetTypeOfProperty<IndexedProperties<MCLScanningParameters>>(IndexedProperties<MCLScanningParameters> const&);
template <>
std::string
GetTypeOfProperty<IndexedProperties<MCLPostProcessParameters>>(IndexedProperties<MCLPostProcessParameters> const&);

// The indexed sets: "Default" reads into the default entry, each "Property" into a new entry that
// starts as a copy of the default entry as it is at that moment. Reading again appends.
template <> bool IndexedProperties<MCLScanningParameters>::HandleTag(std::string const& tag, MSAXReader& reader);
template <> bool IndexedProperties<MCLPostProcessParameters>::HandleTag(std::string const& tag, MSAXReader& reader);
// "Default" and one "Property" per entry; true whatever the entries answer.
template <> bool IndexedProperties<MCLScanningParameters>::Write(MSAXWriter& writer) const;
template <> bool IndexedProperties<MCLPostProcessParameters>::Write(MSAXWriter& writer) const;
// The default entry becomes a default value and every entry is removed.
template <> void IndexedProperties<MCLScanningParameters>::Clear();
template <> void IndexedProperties<MCLPostProcessParameters>::Clear();

#define TREV_CL_PROPERTY_VALUE(Type)                                                                    \
    bool WriteValueOfProperty(Type const& value, MSAXWriter& writer);                                   \
    bool HandleValueOfProperty(Type& value, MSAXReader& reader);                                        \
    bool WriteValueOfProperty(Type const& value, MFile& file);                                          \
    bool ReadValueOfProperty(Type& value, MFile& file);

TREV_CL_PROPERTY_VALUE(MCLParameters)
TREV_CL_PROPERTY_VALUE(MCLPlatformParameters)
TREV_CL_PROPERTY_VALUE(MCLPostProcessParameters)
TREV_CL_PROPERTY_VALUE(MCLBuildParameters)
TREV_CL_PROPERTY_VALUE(MCLScanningParameters)
TREV_CL_PROPERTY_VALUE(IndexedProperties<MCLScanningParameters>)
TREV_CL_PROPERTY_VALUE(IndexedProperties<MCLPostProcessParameters>)

#undef TREV_CL_PROPERTY_VALUE

/// The most entries the undo form of an indexed post-processing set may announce. Its entries take
/// no bytes of the file (each is a copy of the default entry), so the rest of the file cannot bound
/// them; a larger count is a malformed record.
constexpr unsigned int kMaxIndexedPostProcessUndoEntries = 65536;

/// The creator that knows all seven Concept Laser type names.
class PersistentPropertySaxHandlerConceptLaser : protected IPersistentPropertyCreator
{
public:
    PersistentPropertySaxHandlerConceptLaser() = default;
    /// A new property of the named type holding a default value, not deleted (the caller owns it);
    /// null for any other name (compared exactly, case-sensitive).
    IPersistentProperty* CreateProperty(std::string const& type) const override;
};
