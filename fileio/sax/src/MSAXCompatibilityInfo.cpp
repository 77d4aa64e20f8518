/*
 * Reads and writes the compatibility block of a file and decides whether an application may open
 * that file. On reading, MSAXCompatibilityInfo is the outer tag handler: for a nested info element
 * it pushes one of its own member objects as handler, and that object fills its fields from the
 * leaf tags. Writing walks the same members in a fixed order. The version check compares the
 * product that wrote the file with the application's backward list, then the application with the
 * file's forward list. It empties the forward list as it ends, so it must follow the reading and
 * cannot be repeated on the same data.
 */
#include "fileio/sax/MSAXCompatibilityInfo.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <tuple>

namespace
{

// The element lasts as long as the local tag writer, so successive calls give sibling elements
// rather than nested ones.
bool WriteNumber(MSAXWriter& writer, char const* tag, std::int64_t value)
{
    MSAXTagWriter element(writer, tag);
    return element.WriteValue(static_cast<long>(value));
}

// Leaves `value` as it was when the text cannot be read, so a bad element does not overwrite the
// field. The detour through a long is there because std::int64_t need not be the same type as
// long.
void ReadNumber(MSAXReader& reader, std::int64_t& value)
{
    long read = 0;
    if (reader.ReadValue(read))
        value = read;
}

} // namespace

bool MSAXSystemInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "SystemID")
        reader.ReadValue(m_system_id);
    return false;
}

bool MSAXSystemInfo::Write(MSAXWriter& writer) const
{
    // Without an ID the whole element is left out and this counts as success, so callers need not
    // test for it first.
    if (m_system_id.empty())
        return true;
    MSAXTagWriter element(writer, "SystemInfo");
    return writer.WriteValue("SystemID", m_system_id);
}

MSAXProductInfo::MSAXProductInfo(std::string product_line, std::int64_t major, std::int64_t minor,
                                 std::int64_t fixed, std::int64_t build)
    : m_product_line(std::move(product_line)), m_major(major), m_minor(minor), m_fixed(fixed), m_build(build)
{
}

// Version merely groups the numbers: returning true lets its children come to this same object as
// further calls. Leaf tags return false once read, and unknown tags are passed over without an
// error.
bool MSAXProductInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "ProductLine")
        reader.ReadValue(m_product_line);
    else if (tag == "Version")
        return true;
    else if (tag == "Major")
        ReadNumber(reader, m_major);
    else if (tag == "Minor")
        ReadNumber(reader, m_minor);
    else if (tag == "Fixed")
        ReadNumber(reader, m_fixed);
    else if (tag == "Build")
        ReadNumber(reader, m_build);
    return false;
}

bool MSAXProductInfo::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, "ProductInfo");
    bool ok = writer.WriteValue("ProductLine", m_product_line);
    // Declared after `element` and so destroyed before it, which closes Version inside
    // ProductInfo.
    MSAXTagWriter version(writer, "Version");
    // The call stands to the left of && so that it runs even after an earlier failure: the
    // remaining elements are still written, and the failure shows in the result.
    ok = WriteNumber(writer, "Major", m_major) && ok;
    ok = WriteNumber(writer, "Minor", m_minor) && ok;
    ok = WriteNumber(writer, "Fixed", m_fixed) && ok;
    ok = WriteNumber(writer, "Build", m_build) && ok;
    return ok;
}

// Compares the build number too, so two builds of one version count as different products, for
// instance in AddUnique.
bool MSAXProductInfo::operator==(MSAXProductInfo const& other) const
{
    return m_product_line == other.m_product_line && m_major == other.m_major && m_minor == other.m_minor &&
           m_fixed == other.m_fixed && m_build == other.m_build;
}

// Different product lines give false in both directions, so false means "older" just when the
// lines match; callers here compare the lines first.
bool MSAXProductInfo::IsLaterOrEqualVersion(MSAXProductInfo const& other) const
{
    if (m_product_line != other.m_product_line)
        return false;
    return std::tie(m_major, m_minor, m_fixed, m_build) >=
           std::tie(other.m_major, other.m_minor, other.m_fixed, other.m_build);
}

bool MSAXApplicationInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Both version elements hold tags of the same names, so the enclosing tag decides which set of
    // fields a number goes to. A Major under neither of them is ignored, as is a Build under
    // ExternalVersion, which has no such field.
    std::string const parent = reader.GetParentTag(1);
    bool const external = parent == "ExternalVersion";
    bool const internal = parent == "InternalVersion";
    if (tag == "Product")
        reader.ReadValue(m_product);
    else if (tag == "Language")
        reader.ReadValue(m_language);
    else if (tag == "ExternalVersion" || tag == "InternalVersion")
        return true;
    else if (tag == "Major" && (external || internal))
        ReadNumber(reader, external ? m_external_major : m_internal_major);
    else if (tag == "Minor" && (external || internal))
        ReadNumber(reader, external ? m_external_minor : m_internal_minor);
    else if (tag == "Fixed" && (external || internal))
        ReadNumber(reader, external ? m_external_fixed : m_internal_fixed);
    else if (tag == "Build" && internal)
        ReadNumber(reader, m_internal_build);
    else if (tag == "Debug")
    {
        // Read into a local first, so that an unreadable value leaves m_debug unchanged.
        bool debug = false;
        if (reader.ReadValue(debug))
            m_debug = debug;
    }
    return false;
}

bool MSAXApplicationInfo::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, "ApplicationInfo");
    bool ok = writer.WriteValue("Product", m_product);
    {
        // The block ends the tag writer's life and so closes ExternalVersion; without it
        // InternalVersion would be nested inside.
        MSAXTagWriter version(writer, "ExternalVersion");
        ok = WriteNumber(writer, "Major", m_external_major) && ok;
        ok = WriteNumber(writer, "Minor", m_external_minor) && ok;
        ok = WriteNumber(writer, "Fixed", m_external_fixed) && ok;
    }
    {
        MSAXTagWriter version(writer, "InternalVersion");
        ok = WriteNumber(writer, "Major", m_internal_major) && ok;
        ok = WriteNumber(writer, "Minor", m_internal_minor) && ok;
        ok = WriteNumber(writer, "Fixed", m_internal_fixed) && ok;
        ok = WriteNumber(writer, "Build", m_internal_build) && ok;
    }
    ok = writer.WriteValue("Language", m_language) && ok;
    MSAXTagWriter debug(writer, "Debug");
    ok = debug.WriteValue(m_debug) && ok;
    return ok;
}

// An object built from values counts as initialised at once, which makes
// MSAXCompatibilityInfo::Write put out a FileVersion element for it.
MSAXFileVersionInfo::MSAXFileVersionInfo(std::string product_name, std::int64_t major, std::int64_t minor)
    : m_product_name(std::move(product_name)), m_major(major), m_minor(minor), m_initialised(true)
{
}

void MSAXFileVersionInfo::SetDefaults()
{
    m_product_name.clear();
    m_major = 0;
    m_minor = 0;
    m_initialised = false;
}

bool MSAXFileVersionInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Set for whatever tag arrives, even an unknown one or one whose value cannot be read. A
    // FileVersion element without children does not get here and leaves the flag as it was.
    m_initialised = true;
    if (tag == "ProductName")
        reader.ReadValue(m_product_name);
    else if (tag == "Major")
        ReadNumber(reader, m_major);
    else if (tag == "Minor")
        ReadNumber(reader, m_minor);
    return false;
}

// Writes the children without an element around them; the caller opens FileVersion first.
bool MSAXFileVersionInfo::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteValue("ProductName", m_product_name);
    ok = WriteNumber(writer, "Major", m_major) && ok;
    ok = WriteNumber(writer, "Minor", m_minor) && ok;
    return ok;
}

MSAXCompatibilityInfo::MSAXCompatibilityInfo(MSAXProductInfo const& product,
                                             MSAXApplicationInfo const& application)
    : m_product(product), m_application(application)
{
}

MSAXCompatibilityInfo::MSAXCompatibilityInfo(MSAXSystemInfo const& system, MSAXProductInfo const& product,
                                             MSAXApplicationInfo const& application)
    : m_system(system), m_product(product), m_application(application)
{
}

MSAXCompatibilityInfo::MSAXCompatibilityInfo(MSAXSystemInfo const& system, MSAXProductInfo const& product,
                                             MSAXApplicationInfo const& application,
                                             MSAXFileVersionInfo const& file_version)
    : m_system(system), m_product(product), m_application(application), m_file_version(file_version)
{
}

void MSAXCompatibilityInfo::SetFileVersionInfo(MSAXFileVersionInfo const& info)
{
    m_file_version = info;
}

namespace
{
// Skips an entry that equals an existing one in all five fields. The same product line with
// another version is added as a second entry, and since the version check stops at the first entry
// of a line, the order of adding matters.
void AddUnique(std::vector<MSAXProductInfo>& list, MSAXProductInfo const& info)
{
    for (MSAXProductInfo const& entry : list)
        if (entry == info)
            return;
    list.push_back(info);
}
} // namespace

void MSAXCompatibilityInfo::AddForwardCompatibleApplication(MSAXProductInfo const& info)
{
    AddUnique(m_forward, info);
}

void MSAXCompatibilityInfo::AddForwardCompatibleApplication(std::string const& product_line,
                                                            std::int16_t major, std::int16_t minor,
                                                            std::int16_t fixed, std::int16_t build)
{
    AddUnique(m_forward, MSAXProductInfo(product_line, major, minor, fixed, build));
}

void MSAXCompatibilityInfo::AddBackwardCompatibleApplication(MSAXProductInfo const& info)
{
    AddUnique(m_backward, info);
}

void MSAXCompatibilityInfo::AddBackwardCompatibleApplication(std::string const& product_line,
                                                             std::int16_t major, std::int16_t minor,
                                                             std::int16_t fixed, std::int16_t build)
{
    AddUnique(m_backward, MSAXProductInfo(product_line, major, minor, fixed, build));
}

// Raises the lowest application version that may read the file. The result tells whether the
// product line was already listed, not whether something changed: it is false even when the entry
// has just been added.
bool MSAXCompatibilityInfo::UpgradeForwardCompatibleVersion(MSAXProductInfo const& info, bool add_if_missing)
{
    bool found = false;
    for (MSAXProductInfo& entry : m_forward)
    {
        if (entry.m_product_line != info.m_product_line)
            continue;
        found = true;
        if (!entry.IsLaterOrEqualVersion(info))
        {
            entry.m_major = info.m_major;
            entry.m_minor = info.m_minor;
            entry.m_fixed = info.m_fixed;
            entry.m_build = info.m_build;
        }
    }
    if (found)
        return true;
    if (add_if_missing)
        AddForwardCompatibleApplication(info);
    return false;
}

// Clears the file version along with the CreatedBy data; the WrittenBy data and both lists stay.
void MSAXCompatibilityInfo::ResetCreated()
{
    m_created_system = MSAXSystemInfo();
    m_created_product = MSAXProductInfo();
    m_created_application = MSAXApplicationInfo();
    m_file_version = MSAXFileVersionInfo();
}

// Drops just the forward list, the one that HandleTag appends to; the other members keep their
// values.
void MSAXCompatibilityInfo::SetDefaults()
{
    m_forward.clear();
}

bool MSAXCompatibilityInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // These three are plain containers: this object stays the handler, and their children are told
    // apart below by the parent tag.
    if (tag == "WrittenBy" || tag == "ReadableBy" || tag == "CreatedBy")
        return true;
    std::string const parent = reader.GetParentTag(1);
    bool const written = parent == "WrittenBy";
    bool const created = parent == "CreatedBy";
    if (tag == "ProductInfo")
    {
        if (written)
            reader.PushTagHandler(&m_product);
        else if (parent == "ReadableBy")
        {
            // Each ProductInfo read gets a new entry, duplicates included, as AddUnique is not
            // used here. The handler points into the vector, so the list must not grow until that
            // element has been read.
            m_forward.emplace_back();
            reader.PushTagHandler(&m_forward.back());
        }
        else if (created)
            reader.PushTagHandler(&m_created_product);
        else
            return false;
        return true;
    }
    if (tag == "ApplicationInfo" && (written || created))
    {
        reader.PushTagHandler(written ? &m_application : &m_created_application);
        return true;
    }
    if (tag == "SystemInfo" && (written || created))
    {
        reader.PushTagHandler(written ? &m_system : &m_created_system);
        return true;
    }
    // Accepted under whatever parent, unlike the info elements above.
    if (tag == "FileVersion")
    {
        reader.PushTagHandler(&m_file_version);
        return true;
    }
    return false;
}

bool MSAXCompatibilityInfo::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, "CompatibilityInfo");
    bool ok = true;
    // The product line alone decides: while it is empty, the created application and system are
    // left out as well, even if they hold data.
    if (!m_created_product.m_product_line.empty())
    {
        MSAXTagWriter created(writer, "CreatedBy");
        ok = m_created_product.Write(writer) && ok;
        ok = m_created_application.Write(writer) && ok;
        ok = m_created_system.Write(writer) && ok;
    }
    {
        MSAXTagWriter written(writer, "WrittenBy");
        ok = m_product.Write(writer) && ok;
        ok = m_application.Write(writer) && ok;
        ok = m_system.Write(writer) && ok;
    }
    {
        MSAXTagWriter readable(writer, "ReadableBy");
        for (MSAXProductInfo const& entry : m_forward)
            ok = entry.Write(writer) && ok;
    }
    if (m_file_version.IsInitialised())
    {
        MSAXTagWriter version(writer, "FileVersion");
        ok = m_file_version.Write(writer) && ok;
    }
    return ok;
}

// Called on the information read from a file, with that of the running application as argument.
// Returns true or throws, never false; on each of these ways out the forward list is emptied.
bool MSAXCompatibilityInfo::IsFileCompatibilityWithApplication(MSAXCompatibilityInfo const& application)
{
    using TrevSDK::FileIO::MSAXError::MSAXIncompatibleVersion;
    bool supported = false;
    for (MSAXProductInfo const& entry : application.m_backward)
    {
        if (entry.m_product_line != m_product.m_product_line)
            continue;
        if (!m_product.IsLaterOrEqualVersion(entry))
        {
            SetDefaults();
            throw MSAXIncompatibleVersion("The file was written with an old version of the software!", 538);
        }
        // The first entry of the product line settles the matter; later ones for the same line are
        // not looked at.
        supported = true;
        break;
    }
    for (MSAXProductInfo const& entry : m_forward)
    {
        if (entry.m_product_line != application.m_product.m_product_line)
            continue;
        if (!application.m_product.IsLaterOrEqualVersion(entry))
        {
            // This empties the list being walked, so `entry` must not be used after it; the throw
            // leaves the loop at once.
            SetDefaults();
            throw MSAXIncompatibleVersion("The file was written with a newer version of the software!", 537);
        }
        break;
    }
    SetDefaults();
    // Tested last, so a file that also demands a newer application is reported with 537 rather
    // than 539.
    if (!supported)
        throw MSAXIncompatibleVersion("This kind of file is not supported.", 539);
    return true;
}
