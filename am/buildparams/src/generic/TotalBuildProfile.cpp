/*
 * Compares, reads and writes a build profile made of separately allocated parameter sets, where a
 * null pointer means the set is absent. Reading allocates a set when its tag appears, stores it in
 * the profile and lets a pushed handler fill it; writing leaves absent sets out, so they are still
 * null when read into an empty profile.
 */
#include "am/buildparams/generic/TotalBuildProfile.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

namespace GenericBuildParameters
{

namespace
{
// An absent set equals nothing, not even another absent one, so two profiles that both lack
// hatching compare as different.
template <class T> bool BothEqual(std::shared_ptr<T> const& a, std::shared_ptr<T> const& b)
{
    return a && b && *a == *b;
}

template <class T, class TSax> bool WriteGroup(MSAXWriter& writer, char const* tag, std::shared_ptr<T> const& set, Units units)
{
    if (!set)
        return true;
    MSAXTagWriter element(writer, tag);
    return TSax(set.get(), units).Write(writer);
}
} // namespace

bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    return BothEqual(preSlicing, other.preSlicing) && BothEqual(slicing, other.slicing) &&
           BothEqual(hatching, other.hatching) && BothEqual(scanning, other.scanning) &&
           BothEqual(scanningSupport, other.scanningSupport);
}

bool TotalBuildProfileSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    TotalBuildProfile& p = *m_profile;
    if (tag == "PreSlicing")
    {
        // A repeated tag starts over with a fresh set. The handler gets a raw pointer, so the
        // profile's shared_ptr has to keep the set alive until its element is read.
        p.preSlicing = std::make_shared<ParametersPreSlicing>();
        reader.PushTagHandlerHelper(new ParametersPreSlicingSax(p.preSlicing.get(), m_units));
    }
    else if (tag == "Slicing")
    {
        p.slicing = std::make_shared<ParametersSlicing>();
        reader.PushTagHandlerHelper(new ParametersSlicingSax(p.slicing.get(), m_units));
    }
    else if (tag == "Hatching")
    {
        p.hatching = std::make_shared<ParametersHatching>();
        reader.PushTagHandlerHelper(new ParametersHatchingSax(p.hatching.get(), m_units));
    }
    else if (tag == "Scanning" || tag == "ScanningSupport")
    {
        auto set = std::make_shared<ParametersScanning>();
        // Areas present after construction are dropped, so they do not mix with those read from
        // the file.
        set->scanAreas.clear();
        (tag == "Scanning" ? p.scanning : p.scanningSupport) = set;
        reader.PushTagHandlerHelper(new ParametersScanningSax(set.get(), m_units));
    }
    else
        return false;
    return true;
}

bool TotalBuildProfileSax::Write(MSAXWriter& writer) const
{
    TotalBuildProfile const& p = *m_profile;
    bool ok = WriteGroup<ParametersSlicing, ParametersSlicingSax>(writer, "Slicing", p.slicing, m_units);
    ok = WriteGroup<ParametersHatching, ParametersHatchingSax>(writer, "Hatching", p.hatching, m_units) && ok;
    ok = WriteGroup<ParametersScanning, ParametersScanningSax>(writer, "Scanning", p.scanning, m_units) && ok;
    return WriteGroup<ParametersScanning, ParametersScanningSax>(writer, "ScanningSupport", p.scanningSupport, m_units) &&
           ok;
}

} // namespace GenericBuildParameters
