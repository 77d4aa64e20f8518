/*
 * Keeps the record that names the product and version of a QRX file and its compatible
 * applications, and moves the feature list to and from XML. IdentifyAs looks the product up in a
 * map of functions; the one found builds a fresh record, Renamed merges the old one into it, and
 * _OnEndIdentify completes the application's internal version. DetermineForwardCompatibility
 * derives the needed major version from the features, so these have to be complete before it is
 * called. The overloads at the end search properties for file attachments.
 */
#include "am/qrxfileio/QRXFileCompatibility.h"

#include "am/common/objects/Object.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace TrevAM
{

namespace
{

using Identify = void (*)(MSAXCompatibilityInfo&, long, long);

struct Product
{
    std::string const& name;
    int major;
};

// A record with a new product and application; the system, the file version and every compatible product
// already listed stay, the new ones follow (duplicates left out by the record).
MSAXCompatibilityInfo Renamed(MSAXCompatibilityInfo const& old, MSAXCompatibilityInfo const& fresh)
{
    // A file version in the fresh record takes precedence; the old one is used when the fresh one
    // is not initialised.
    MSAXCompatibilityInfo record(old.GetSystemInfo(), fresh.GetProductInfo(), fresh.GetApplicationInfo(),
                                 fresh.GetFileVersionInfo().IsInitialised() ? fresh.GetFileVersionInfo()
                                                                            : old.GetFileVersionInfo());
    // Old entries are added ahead of new ones and none is removed, so the lists can grow over
    // repeated identifications: what one product entered is still there after a change to another.
    for (auto const* list : {&old.GetBackwardCompatibleApplications(), &fresh.GetBackwardCompatibleApplications()})
        for (MSAXProductInfo const& product : *list)
            record.AddBackwardCompatibleApplication(product);
    for (auto const* list : {&old.GetForwardCompatibleApplications(), &fresh.GetForwardCompatibleApplications()})
        for (MSAXProductInfo const& product : *list)
            record.AddForwardCompatibleApplication(product);
    return record;
}

// The version goes into the product and, as the external version, into the application; the
// internal version is left to _OnEndIdentify.
MSAXCompatibilityInfo Named(std::string const& name, long major, long minor)
{
    MSAXApplicationInfo application;
    application.m_product = name;
    application.m_external_major = major;
    application.m_external_minor = minor;
    return MSAXCompatibilityInfo(MSAXProductInfo(name, major, minor, 0, 0), application);
}

// Ignores the requested version, as InitCompatibilityInfo fills in the record for this product.
// The unnamed parameters are needed because the functions in the map share one signature.
void _IdentifyAsDefault(MSAXCompatibilityInfo& record, long, long)
{
    MSAXCompatibilityInfo fresh{MSAXProductInfo(), MSAXApplicationInfo()};
    InitCompatibilityInfo(fresh, QRXFileProductNames::Default);
    fresh.AddForwardCompatibleApplication(QRXFileProductNames::Default, 2, 0, 0, 0);
    record = Renamed(record, fresh);
}

// A negative number stands for "not given" and is replaced on its own: (-1, -1) becomes 3.0 and
// (2, -1) becomes 2.0.
void _IdentifyAsTrevQRX(MSAXCompatibilityInfo& record, long major, long minor)
{
    MSAXCompatibilityInfo fresh = Named(QRXFileProductNames::TrevQRX, major < 0 ? 3 : major, minor < 0 ? 0 : minor);
    for (std::string const* name : {&QRXFileProductNames::Default, &QRXFileProductNames::TrevQRX,
                                    &QRXFileProductNames::PelorinForDudeda, &QRXFileProductNames::DuzedIzirovoraDudeda})
        fresh.AddBackwardCompatibleApplication(*name, 1, 0, 0, 0);
    record = Renamed(record, fresh);
}

// Common part of two products that differ in name alone. Numbers not given default to 1.0, so (-1,
// 2) becomes 1.2. TrevQRX is not among the names entered here, but entries from an earlier
// identification survive through Renamed.
void IdentifyAsDudeda(MSAXCompatibilityInfo& record, std::string const& product, long major, long minor)
{
    MSAXCompatibilityInfo fresh = Named(product, major < 0 ? 1 : major, minor < 0 ? 0 : minor);
    for (std::string const* name :
         {&QRXFileProductNames::Default, &QRXFileProductNames::PelorinForDudeda, &QRXFileProductNames::DuzedIzirovoraDudeda})
        fresh.AddBackwardCompatibleApplication(*name, 1, 0, 0, 0);
    for (std::string const* name : {&QRXFileProductNames::PelorinForDudeda, &QRXFileProductNames::DuzedIzirovoraDudeda})
        fresh.AddForwardCompatibleApplication(*name, 1, 0, 0, 0);
    record = Renamed(record, fresh);
}

void _IdentifyAsPelorinForDudeda(MSAXCompatibilityInfo& record, long major, long minor)
{
    IdentifyAsDudeda(record, QRXFileProductNames::PelorinForDudeda, major, minor);
}

void _IdentifyAsDuzedIzirovoraForDudeda(MSAXCompatibilityInfo& record, long major, long minor)
{
    IdentifyAsDudeda(record, QRXFileProductNames::DuzedIzirovoraDudeda, major, minor);
}

// Built once, on first use, and never changed afterwards: the initialisation of a function-local static
// is guarded by the language, so threads may look products up together.
std::map<std::string, Identify> const& QRXFileCompatibilityIdentifierMap()
{
    static std::map<std::string, Identify> const map{
        {QRXFileProductNames::Default, &_IdentifyAsDefault},
        {QRXFileProductNames::TrevQRX, &_IdentifyAsTrevQRX},
        {QRXFileProductNames::PelorinForDudeda, &_IdentifyAsPelorinForDudeda},
        {QRXFileProductNames::DuzedIzirovoraDudeda, &_IdentifyAsDuzedIzirovoraForDudeda},
    };
    return map;
}

void _OnEndIdentify(MSAXCompatibilityInfo& record)
{
    MSAXApplicationInfo application = record.GetApplicationInfo();
    MSAXProductInfo const& product = record.GetProductInfo();
    application.m_internal_major = product.m_major;
    application.m_internal_minor = product.m_minor;
    application.m_internal_fixed = product.m_fixed;
    application.m_internal_build = product.m_build;
    MSAXCompatibilityInfo fresh(product, application);
    record = Renamed(record, fresh);
}

bool WriteElement(MSAXWriter& writer, char const* tag, std::string const& text)
{
    return writer.WriteValue(tag, text);
}

// Ignores case, working on its own copy of the text: "Yes" becomes "yes" and is true, while "on"
// or a value with a blank around it is false.
bool IsTrue(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, and a plain char may be negative for bytes beyond ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text == "1" || text == "true" || text == "yes";
}

} // namespace

QRXFileCompatibility::QRXFileCompatibility() : m_compatibility(MSAXProductInfo(), MSAXApplicationInfo())
{
    // The record starts out blank, so this call is what gives a new object its product, TrevQRX
    // 3.0.
    IdentifyAs(QRXFileProductNames::TrevQRX, -1, -1);
}

void QRXFileCompatibility::IdentifyAs(std::string const& product, long major, long minor)
{
    auto const& map = QRXFileCompatibilityIdentifierMap();
    auto const found = map.find(product);
    // The lookup is exact and comes before any change, so an unknown name throws and leaves the
    // record as it was.
    if (found == map.end())
        throw std::logic_error("Unknown Product Identifier for TrevQRX.");
    found->second(m_compatibility, major, minor);
    _OnEndIdentify(m_compatibility);
}

void QRXFileCompatibility::DetermineForwardCompatibility()
{
    long const current = GetMajor();
    // Starts at the lowest level, and the last test that applies wins: file attachments alone give
    // 2, and a single used QRX3 feature gives 3 with or without attachments.
    long needed = 1;
    if (m_features.hasFileAttachments || m_features.hasExternalProperties)
        needed = 2;
    if (!m_features.used.empty())
        needed = 3;
    if (needed > current)
        IdentifyAs(QRXFileProductNames::TrevQRX, current, 0);
    if (needed == 1)
        IdentifyAs(QRXFileProductNames::TrevQRX_1_0, -1, -1);
    if (GetProduct() == QRXFileProductNames::TrevQRX)
    {
        // needed lies between 1 and 3, so the narrowing loses nothing. At level 2, version 2.0 of
        // both TrevQRX and Default is entered.
        auto const level = static_cast<std::int16_t>(needed);
        m_compatibility.AddForwardCompatibleApplication(QRXFileProductNames::TrevQRX, level, 0, 0, 0);
        m_compatibility.AddForwardCompatibleApplication(QRXFileProductNames::Default, level, 0, 0, 0);
    }
}

// Writes the content values as they stand, so the caller has to fill them in first, as
// QRXFileWriter does right before this call.
bool QRXFileCompatibilityWrite::WriteFileInfo(MSAXWriter& writer) const
{
    QRXFileTypeInfo const& info = m_compatibility.GetFileTypeInfo();
    bool ok = writer.WriteStartTag("QRXFileTypeInfo");
    ok = writer.WriteStartTag("Version") && ok;
    ok = WriteElement(writer, "Major", std::to_string(info.Version.Major)) && ok;
    ok = WriteElement(writer, "Minor", std::to_string(info.Version.Minor)) && ok;
    ok = writer.WriteEndTag("Version") && ok;
    ok = WriteElement(writer, "TypeID", info.TypeID) && ok;
    ok = writer.WriteStartTag("Content") && ok;
    ok = WriteElement(writer, "HasExternalProperties", info.Content.HasExternalProperties ? "true" : "false") && ok;
    ok = WriteElement(writer, "NumberOfPlatforms", std::to_string(info.Content.NumberOfPlatforms)) && ok;
    ok = WriteElement(writer, "NumberOfUniqueParts", std::to_string(info.Content.NumberOfUniqueParts)) && ok;
    ok = writer.WriteEndTag("Content") && ok;
    return writer.WriteEndTag("QRXFileTypeInfo") && ok;
}

bool QRXFileCompatibilityWrite::WriteQRX3Features(MSAXWriter& writer) const
{
    std::set<FeatureQRX3> const& used = m_compatibility.GetFeatures().used;
    // Without used features no QRX3 element is written, and that counts as success.
    if (used.empty())
        return true;
    bool ok = writer.WriteStartTag("QRX3");
    for (FeatureQRX3 const& feature : used)
    {
        ok = writer.WriteStartTag("Feature") && ok;
        ok = writer.WriteAttribute("Name", feature.name) && ok;
        ok = writer.WriteAttribute("Version", std::to_string(feature.version)) && ok;
        ok = writer.WriteAttribute("Mandatory", std::string(feature.mandatory ? "true" : "false")) && ok;
        ok = writer.WriteEndTag("Feature") && ok;
    }
    return writer.WriteEndTag("QRX3") && ok;
}

bool QRXFileCompatibilityRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepting the element without pushing a handler lets its Feature children arrive here as
    // well.
    if (tag == "QRX3")
        return true;
    // A Feature counts just when its direct parent is QRX3. Elsewhere the tag is declined, and the
    // caller can offer it to another handler, as SaxProjectReader does with its base class.
    if (tag != "Feature" || reader.GetParentTag(1) != "QRX3")
        return false;
    FeatureQRX3 feature;
    feature.name = reader._GetAttribute("Name");
    // Read into a local first, so that feature.version keeps its default unless the attribute
    // could be read.
    int version = feature.version;
    if (reader.ReadAttribute(version, "Version"))
        feature.version = version;
    std::string const mandatory = reader._GetAttribute("Mandatory");
    // A missing or empty attribute keeps the default of FeatureQRX3; other text is decided by
    // IsTrue, so "0" makes the feature optional.
    if (!mandatory.empty())
        feature.mandatory = IsTrue(mandatory);
    m_compatibility.GetFeatures().AddUsedFeature(feature);
    return true;
}

// Looks through its own level first and descends into nested groups when no file content was found
// there; groups marked as deleted are not searched. An entry without a value is passed over, since
// dynamic_cast turns a null pointer into null.
bool HasFileAttachmentProperties(PersistentProperties const& properties)
{
    for (auto const& [key, value] : properties.GetEntries())
        if (dynamic_cast<PersistentProperty<FileContent> const*>(value.get()) != nullptr)
            return true;
    for (auto const& [key, value] : properties.GetEntries())
    {
        auto const* nested = dynamic_cast<PersistentProperty<PersistentProperties> const*>(value.get());
        if (nested != nullptr && !nested->IsDeleted() && HasFileAttachmentProperties(nested->GetValue()))
            return true;
    }
    return false;
}

// An object without properties counts as having no attachments.
bool HasFileAttachmentProperties(Object const& object)
{
    PersistentProperties const* properties = object.GetQRXProperties();
    return properties != nullptr && HasFileAttachmentProperties(*properties);
}

} // namespace TrevAM
