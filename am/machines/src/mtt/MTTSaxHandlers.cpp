// The handlers of the MTT structures and the slicer configuration's elements.
#include "am/machines/mtt/MTTParameterFile.h"

#include "cl/CLWriteSupport.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <utility>

namespace
{

using TrevCL::WriteElement;

// Gives all floating-point elements of these structures the same number format.
bool WriteNumber(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value, 17, false);
}

// A nested structure: its element around the handler's Write.
template <class Handler, class Target> bool WriteNested(MSAXWriter& writer, char const* tag, Target const& target)
{
    MSAXTagWriter element(writer, tag);
    // The handlers hold a non-const pointer because they also read; their Write functions only
    // look at the target, so casting const away changes nothing. The temporary handler lasts until
    // Write returns, and the element is closed after that.
    return Handler(const_cast<Target*>(&target)).Write(writer);
}

// Installs a new handler on `target` for the children of the current element; the reader owns it.
template <class Handler, class Target> bool Install(MSAXReader& reader, Target& target)
{
    // The handler keeps the address of the target, so the target must stay in place until the
    // reader has deleted the handler.
    reader.PushTagHandlerHelper(new Handler(&target));
    return true;
}

// A complex profile while it is read; it enters the configuration's map when the reader deletes it.
class MTTProfileReadHelper : public MTTSaxPersistHelper<MSAXMttSlicer::MTTComplexProfile>
{
public:
    // The map must outlive this helper, which uses it in its destructor.
    explicit MTTProfileReadHelper(std::map<std::string, MSAXMttSlicer::MTTComplexProfile>* profiles)
        : MTTSaxPersistHelper(nullptr), m_profiles(profiles)
    {
        // The base is constructed before m_profile, so it gets null at first and the real target
        // here.
        m_target = &m_profile;
    }
    // Insertion waits until now because the key is the part profile's ID, which is known only once
    // the children have been read. Of two profiles with ID "A" the first stays and the second is
    // dropped.
    ~MTTProfileReadHelper() override
    {
        // An identifier already in the map keeps its entry.
        m_profiles->emplace(m_profile.m_partProfile.m_id, m_profile);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override { return m_profile.HandleTag(tag, reader); }

private:
    MSAXMttSlicer::MTTComplexProfile m_profile;
    std::map<std::string, MSAXMttSlicer::MTTComplexProfile>* m_profiles;
};

} // namespace

// Returns true for each known tag, whatever ReadValue answers; false means only that the tag is
// unknown.
bool MTTSaxParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTParameters& p = *m_target;
    if (tag == "Name")
        reader.ReadValue(p.m_name);
    else if (tag == "ID")
        reader.ReadValue(p.m_id);
    else if (tag == "SupportFileMask")
        reader.ReadValue(p.m_supportFileMask);
    else if (tag == "IsEnabled")
        reader.ReadValue(p.m_enabled);
    else if (tag == "SliceThickness")
        reader.ReadValue(p.m_sliceThickness);
    else if (tag == "VolumeParameters")
        Install<MTTSaxRegionParameters>(reader, p.m_volume);
    else if (tag == "DownfacingParameters")
        Install<MTTSaxRegionParameters>(reader, p.m_downfacing);
    else if (tag == "UpfacingParameters")
        Install<MTTSaxRegionParameters>(reader, p.m_upfacing);
    else
        return false;
    return true;
}

bool MTTSaxParameters::Write(MSAXWriter& writer) const
{
    MTTParameters const& p = *m_target;
    // Throughout these Write functions the call stands before "&& ok", so later elements are still
    // written after a failure and the result tells whether all succeeded.
    bool ok = writer.WriteValue("Name", p.m_name);
    ok = writer.WriteValue("ID", p.m_id) && ok;
    ok = writer.WriteValue("SupportFileMask", p.m_supportFileMask) && ok;
    ok = WriteElement(writer, "IsEnabled", p.m_enabled) && ok;
    ok = WriteNested<MTTSaxRegionParameters>(writer, "VolumeParameters", p.m_volume) && ok;
    ok = WriteNested<MTTSaxRegionParameters>(writer, "DownfacingParameters", p.m_downfacing) && ok;
    ok = WriteNested<MTTSaxRegionParameters>(writer, "UpfacingParameters", p.m_upfacing) && ok;
    // The slice thickness follows the three regions; reading goes by tag name and does not depend
    // on this order.
    return WriteNumber(writer, "SliceThickness", p.m_sliceThickness) && ok;
}

// Unlike the handler above, this one passes on the result of ReadValue, so false can mean an
// unknown tag or a value that could not be read.
bool MTTSaxRegionParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTRegionParameters& r = *m_target;
    if (tag == "Enabled")
        return reader.ReadValue(r.m_enabled);
    if (tag == "OverlapWithVolume")
        return reader.ReadValue(r.m_overlapWithVolume);
    if (tag == "MinimalWidth")
        return reader.ReadValue(r.m_minimalWidth);
    // The three nested groups are parts of the region itself, so their handlers write directly
    // into it.
    if (tag == "ProcessParameters")
        return Install<MTTSaxProcessParameters>(reader, r.m_process);
    if (tag == "ContourParameters")
        return Install<MTTSaxContourParameters>(reader, r.m_contour);
    if (tag == "StripeParameters")
        return Install<MTTSaxStripeParameters>(reader, r.m_stripe);
    return false;
}

// Each nested group is closed before the next element starts, because WriteNested ends its element
// on return.
bool MTTSaxRegionParameters::Write(MSAXWriter& writer) const
{
    MTTRegionParameters const& r = *m_target;
    bool ok = WriteElement(writer, "Enabled", r.m_enabled);
    ok = WriteNested<MTTSaxProcessParameters>(writer, "ProcessParameters", r.m_process) && ok;
    ok = WriteNested<MTTSaxContourParameters>(writer, "ContourParameters", r.m_contour) && ok;
    ok = WriteNested<MTTSaxStripeParameters>(writer, "StripeParameters", r.m_stripe) && ok;
    ok = WriteNumber(writer, "OverlapWithVolume", r.m_overlapWithVolume) && ok;
    return WriteNumber(writer, "MinimalWidth", r.m_minimalWidth) && ok;
}

bool MTTSaxProcessParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTProcessParameters& p = *m_target;
    // The table holds addresses inside the current target, so it is built on each call and must
    // not be made static. A new value needs a row here and a line in Write.
    std::pair<char const*, double*> const fields[] = {{"LaserFocusOffset", &p.m_laserFocusOffset},
                                                      {"LaserPower", &p.m_laserPower},
                                                      {"ScanSpeed", &p.m_scanSpeed},
                                                      {"PointDistance", &p.m_pointDistance},
                                                      {"Exposure", &p.m_exposure}};
    for (auto const& [name, value] : fields)
    {
        // The tag is a std::string, so this compares the text and not the pointers.
        if (tag == name)
            return reader.ReadValue(*value);
    }
    return false;
}

bool MTTSaxProcessParameters::Write(MSAXWriter& writer) const
{
    MTTProcessParameters const& p = *m_target;
    bool ok = WriteNumber(writer, "LaserFocusOffset", p.m_laserFocusOffset);
    ok = WriteNumber(writer, "LaserPower", p.m_laserPower) && ok;
    ok = WriteNumber(writer, "ScanSpeed", p.m_scanSpeed) && ok;
    ok = WriteNumber(writer, "PointDistance", p.m_pointDistance) && ok;
    return WriteNumber(writer, "Exposure", p.m_exposure) && ok;
}

// "Offset" and "MinimumLength" also occur in other groups; which value is meant depends on the
// handler that is active when the tag arrives.
bool MTTSaxContourParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTContourParameters& c = *m_target;
    if (tag == "NumPasses")
        return reader.ReadValue(c.m_numPasses);
    if (tag == "Offset")
        return reader.ReadValue(c.m_offset);
    if (tag == "MinimumLength")
        return reader.ReadValue(c.m_minimumLength);
    return false;
}

bool MTTSaxContourParameters::Write(MSAXWriter& writer) const
{
    MTTContourParameters const& c = *m_target;
    bool ok = WriteElement(writer, "NumPasses", c.m_numPasses);
    ok = WriteNumber(writer, "Offset", c.m_offset) && ok;
    return WriteNumber(writer, "MinimumLength", c.m_minimumLength) && ok;
}

bool MTTSaxStripeParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTStripeParameters& s = *m_target;
    if (tag == "Offset")
        return reader.ReadValue(s.m_offset);
    if (tag == "Width")
        return reader.ReadValue(s.m_width);
    if (tag == "Overlap")
        return reader.ReadValue(s.m_overlap);
    if (tag == "Angle")
        return reader.ReadValue(s.m_angle);
    if (tag == "Perpendicular")
        return reader.ReadValue(s.m_perpendicular);
    if (tag == "AngleOffset")
        return reader.ReadValue(s.m_angleOffset);
    // From here to the end of the element "Width", "Angle", "Perpendicular" and "AngleOffset"
    // belong to the hatch, not to the stripe.
    if (tag == "HatchParameters")
        return Install<MTTSaxHatchParameters>(reader, s.m_hatch);
    return false;
}

bool MTTSaxStripeParameters::Write(MSAXWriter& writer) const
{
    MTTStripeParameters const& s = *m_target;
    bool ok = WriteNumber(writer, "Offset", s.m_offset);
    ok = WriteNumber(writer, "Width", s.m_width) && ok;
    ok = WriteNumber(writer, "Overlap", s.m_overlap) && ok;
    ok = WriteNumber(writer, "Angle", s.m_angle) && ok;
    ok = WriteElement(writer, "Perpendicular", s.m_perpendicular) && ok;
    ok = WriteNumber(writer, "AngleOffset", s.m_angleOffset) && ok;
    // The hatch is written inside the stripe element, matching the place where HandleTag above
    // expects it.
    return WriteNested<MTTSaxHatchParameters>(writer, "HatchParameters", s.m_hatch) && ok;
}

// The tags shared with the stripe group are stored in the hatch's own members, so equal names do
// not overwrite each other.
bool MTTSaxHatchParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MTTHatchParameters& h = *m_target;
    if (tag == "NumPasses")
        return reader.ReadValue(h.m_numPasses);
    if (tag == "MinimumLength")
        return reader.ReadValue(h.m_minimumLength);
    if (tag == "Width")
        return reader.ReadValue(h.m_width);
    if (tag == "Angle")
        return reader.ReadValue(h.m_angle);
    if (tag == "Perpendicular")
        return reader.ReadValue(h.m_perpendicular);
    if (tag == "AngleOffset")
        return reader.ReadValue(h.m_angleOffset);
    return false;
}

bool MTTSaxHatchParameters::Write(MSAXWriter& writer) const
{
    MTTHatchParameters const& h = *m_target;
    bool ok = WriteElement(writer, "NumPasses", h.m_numPasses);
    ok = WriteNumber(writer, "MinimumLength", h.m_minimumLength) && ok;
    ok = WriteNumber(writer, "Width", h.m_width) && ok;
    ok = WriteNumber(writer, "Angle", h.m_angle) && ok;
    ok = WriteElement(writer, "Perpendicular", h.m_perpendicular) && ok;
    return WriteNumber(writer, "AngleOffset", h.m_angleOffset) && ok;
}

// Both profiles have the same structure and use the same handler type; the surrounding element
// decides which one is filled.
bool MSAXMttSlicer::MTTComplexProfile::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepts the profile's own element without a new handler, so its children come to this
    // object.
    if (tag == "MTTComplexProfile")
        return true;
    if (tag == "PartProfile")
        return Install<MTTSaxParameters>(reader, m_partProfile);
    if (tag == "SupportProfile")
        return Install<MTTSaxParameters>(reader, m_supportProfile);
    return false;
}

bool MSAXMttSlicer::MTTComplexProfile::Write(MSAXWriter& writer) const
{
    // A failed part profile ends the writing, so the support profile is left out in that case.
    if (!WriteNested<MTTSaxParameters>(writer, "PartProfile", m_partProfile))
        return false;
    return WriteNested<MTTSaxParameters>(writer, "SupportProfile", m_supportProfile);
}

// Handles both the simple values and the list of profiles. Profiles are added to m_profiles
// without clearing it, so an entry already there wins over a read one with the same ID.
bool MSAXMttSlicer::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "DefaultProfile")
        return reader.ReadValue(m_defaultProfile);
    if (tag == "SliceThickness")
        return reader.ReadValue(m_sliceThickness);
    if (tag == "SliceToSingleFile")
        return reader.ReadValue(m_sliceToSingleFile);
    // The list element carries no value of its own; accepting it lets its children reach this
    // handler.
    if (tag == "MTTComplexProfiles")
        return true;
    if (tag == "MTTComplexProfile")
    {
        // A profile element is taken only within the list element; elsewhere it counts as unknown.
        if (reader.GetParentTag(1) != "MTTComplexProfiles")
            return false;
        // The helper collects the profile separately, and the map receives it when the reader
        // deletes the helper, not at this point.
        reader.PushTagHandlerHelper(new MTTProfileReadHelper(&m_profiles));
        return true;
    }
    return false;
}

bool MSAXMttSlicer::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteValue("DefaultProfile", m_defaultProfile);
    ok = WriteNumber(writer, "SliceThickness", m_sliceThickness) && ok;
    ok = WriteElement(writer, "SliceToSingleFile", m_sliceToSingleFile) && ok;
    // This element stays open until the function returns; each profile element is closed earlier,
    // at the end of its loop pass, so the nesting comes out right.
    MSAXTagWriter profiles(writer, "MTTComplexProfiles");
    // The map yields its entries sorted by key, so profiles read as "B", "A" are written as "A",
    // "B". The key itself is not written: on reading it is taken again from the ID in the part
    // profile.
    for (auto const& entry : m_profiles)
    {
        MSAXTagWriter profile(writer, "MTTComplexProfile");
        // An early return still destroys both element objects, the inner one first.
        if (!entry.second.Write(writer))
            return false;
    }
    return ok;
}
