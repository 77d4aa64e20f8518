/*
 * Reads and writes the profile names of a TotalBuildProfileNamed as one text element each. Both
 * directions walk the same table, so element name, enabling option and string member cannot drift
 * apart. A new name needs a row there and a line in the comparison.
 */
#include "am/buildparams/NamedProfiles.h"

namespace GenericBuildParameters
{

namespace
{

// The member pointers let one loop reach any option and name of a given object. Two rows may share
// an option, as both scanning rows do.
struct NameRow
{
    char const* element;
    bool Options::*option;
    std::string TotalBuildProfileNamed::*name;
};

// In the order of writing.
NameRow const kRows[] = {
    {"PreSlicingProfile", &Options::preSlicing, &TotalBuildProfileNamed::preSlicingProfileName},
    {"SlicingProfile", &Options::slicing, &TotalBuildProfileNamed::slicingProfileName},
    {"HatchingProfile", &Options::hatching, &TotalBuildProfileNamed::hatchingProfileName},
    {"ScanningProfile", &Options::scanning, &TotalBuildProfileNamed::scanningProfileName},
    {"ScanningProfileSupport", &Options::scanning, &TotalBuildProfileNamed::scanningProfileSupportName},
};

} // namespace

// Only the names count; differing options do not make two objects unequal.
bool TotalBuildProfileNamed::operator==(TotalBuildProfileNamed const& other) const
{
    return hatchingProfileName == other.hatchingProfileName && preSlicingProfileName == other.preSlicingProfileName &&
           scanningProfileName == other.scanningProfileName &&
           scanningProfileSupportName == other.scanningProfileSupportName &&
           slicingProfileName == other.slicingProfileName;
}

bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    for (NameRow const& row : kRows)
        if (tag == row.element)
        {
            // A name whose option is off is refused before its text is read, and the stored name
            // stays.
            if (!(m_target->options.*row.option))
                return false;
            std::string text;
            reader.ReadValue(text);
            m_target->*row.name = std::move(text);
            return true;
        }
    return false;
}

bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    for (NameRow const& row : kRows)
        if (m_target->options.*row.option)
            writer.WriteValue(row.element, std::string(m_target->*row.name));
    return true;
}

} // namespace GenericBuildParameters
