/*
 * Reads and writes the platform data on top of the generic tags and completes the vector sorting
 * orders of the hatching profiles. The handlers for named profiles and for the database take their
 * own tags and pass the rest to their base class; when writing, the base goes first and the
 * platform part follows. Completion builds one full list of vector types and appends to each order
 * what it lacks.
 */
#include "am/buildparams/metal/ParameterDatabaseSax.h"

#include "../generic/SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"

namespace MetalBuildParameters
{

using namespace GenericBuildParameters;
using M2DSliceStackPostProcess::MSortingOrder;

bool TotalBuildProfileNamedSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "PlatformProfile")
    {
        m_named->platformProfileName = SaxValues::Text(reader);
        return true;
    }
    return GenericBuildParameters::TotalBuildProfileNamedSax::HandleTag(tag, reader);
}

bool TotalBuildProfileNamedSax::Write(MSAXWriter& writer) const
{
    bool const ok = GenericBuildParameters::TotalBuildProfileNamedSax::Write(writer);
    // The write stands left of the && so that it runs even when the base failed; with the operands
    // swapped, a failure would skip the platform name.
    return SaxValues::WriteText(writer, "PlatformProfile", m_named->platformProfileName) && ok;
}

bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Either tag is read as the platform group, while Write produces only Platform.
    if (tag == "PlatformProfiles" || tag == "Platform")
        return _Group<ParametersPlatform, ParametersPlatformSax>(reader, m_metal->PlatformProfiles, nullptr);
    return DatabaseSaxBase::HandleTag(tag, reader);
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    bool const ok = DatabaseSaxBase::Write(writer);
    return _WriteGroup<ParametersPlatform, ParametersPlatformSax>(writer, "Platform",
                                                                  m_metal->PlatformProfiles) &&
           ok;
}

void ParameterDatabaseSax::_CompleteParameterDatabase()
{
    _CompleteVectorTypes(m_metal->GetHatching());
}

void ParameterDatabaseSax::_CompleteVectorTypes(NamedProfiles<ParametersHatching>& hatching) const
{
    MSortingOrder const complete = _CreateVectorTypeList();
    for (auto& [name, profile] : hatching.GetProfiles())
        _CompleteVectorTypeOrder(profile.VectorSorting.Order, complete);
    // The default profile is reached through its own accessor, apart from the named profiles of
    // the loop.
    _CompleteVectorTypeOrder(hatching.GetDefaultProfile().VectorSorting.Order, complete);
}

MSortingOrder ParameterDatabaseSax::_CreateVectorTypeList()
{
    struct Entry
    {
        int type;
        // Types 1, 4 and 6 appear twice, without and with the support flag, which makes ten
        // entries. Their sequence matters: missing types are appended in this order.
        bool support;
    } const entries[] = {{1, false}, {1, true}, {3, false}, {4, false},  {4, true},
                         {6, false}, {6, true}, {8, false}, {11, false}, {9, false}};
    MSortingOrder list;
    list.reserve(std::size(entries));
    for (Entry const& entry : entries)
    {
        M2DSliceVectorTypeInfo info(static_cast<e2DSliceVectorType>(entry.type));
        if (entry.support)
            info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        list.push_back(info);
    }
    return list;
}

void ParameterDatabaseSax::_CompleteVectorTypeOrder(MSortingOrder& order, MSortingOrder const& complete)
{
    if (order.size() >= complete.size())
        return;
    // The search covers only the entries present at the start, not those appended by the loop.
    // Existing entries keep their places: an order holding just type 3 keeps it in front and gains
    // the other nine behind it, beginning with type 1.
    std::size_t const read = order.size();
    for (M2DSliceVectorTypeInfo const& type : complete)
    {
        bool present = false;
        for (std::size_t i = 0; i < read && !present; ++i)
            present = order[i] == type;
        if (!present)
            order.push_back(type);
    }
}

ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForTotalProfiles() const
{
    // The helper gets a pointer to the database's own profiles, so it must not be used after the
    // database is gone.
    return new NamedProfilesSax<TotalBuildProfileNamed, TotalBuildProfileNamedSax>(&m_metal->GetProfiles(),
                                                                                   m_units);
}

ISAXPersistHelper* ParameterDatabaseSax::_CreateSaxHelperForGeneralParameters() const
{
    return new ParametersGeneralSax(&m_metal->GetParametersGeneral(), m_units);
}

bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    if (tag == "General")
        m_general = true;
    // No tag is claimed, not even General, which is merely noted.
    return false;
}

} // namespace MetalBuildParameters
