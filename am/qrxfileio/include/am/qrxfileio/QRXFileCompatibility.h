#pragma once
// Who a QRX project file says wrote it, who may read it and which QRX3 features it needs.

#include "am/common/objects/QRXFeatures.h"
#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXCompatibilityInfo.h"

#include <cstdint>
#include <string>

class PersistentProperties;

namespace TrevAM
{

class Object;

/// The product identifiers a QRX compatibility record can be identified as.
namespace QRXFileProductNames
{
inline std::string const Default = "TrevStl";
inline std::string const TrevQRX_1_0 = "TrevStl";
inline std::string const TrevQRX_2_0 = "TrevQRX_V_2_0";
inline std::string const TrevQRX = "TrevQRX_V_2_0";
inline std::string const DuzedIzirovoraDudeda = "DuzedIzirovora.Dudeda";
inline std::string const PelorinForDudeda = "Pelorin.Dudeda";
} // namespace QRXFileProductNames

/// The "QRXFileTypeInfo" of a file: written for other readers, not interpreted by ours.
struct QRXFileTypeInfo
{
    struct VersionInfo
    {
        std::int64_t Major = 1; ///< format major version
        std::int64_t Minor = 0; ///< format minor version
    };
    struct ContentInfo
    {
        bool HasExternalProperties = false;    ///< the database's external properties are written
        std::uint64_t NumberOfPlatforms = 0;   ///< platforms in the file
        std::uint64_t NumberOfUniqueParts = 0; ///< unique parts in the file
    };
    VersionInfo Version;
    std::string TypeID = "QRXGeneric"; ///< the type identifier
    ContentInfo Content;
};

/// The compatibility of one writer or reader of QRX project files: its identity (product, application,
/// the files it reads and the readers its files demand), the file type information and the QRX3 features
/// used and supported. One thread at a time.
class QRXFileCompatibility
{
public:
    /// Default type information, the preset supported features, identified as TrevQRX (3.0).
    QRXFileCompatibility();
    virtual ~QRXFileCompatibility() = default;

    /// Identifies this side as one of the QRXFileProductNames with version `major`.`minor` (-1: the
    /// product's default; "TrevStl" ignores both). Compatible products already listed stay. Throws
    /// std::logic_error "Unknown Product Identifier for TrevQRX." for any other string, the record unchanged.
    void IdentifyAs(std::string const& product, long major, long minor);

    /// Fixes the identity and the readable-by list of a file about to be written from the features used:
    /// level 1 (nothing special) is written as "TrevStl" 1.0; file attachments or external properties need
    /// level 2, QRX3 features level 3, and the file then demands "TrevQRX_V_2_0" and "TrevStl" readers of that
    /// level.
    void DetermineForwardCompatibility();

    QRXFeatures& GetFeatures() { return m_features; }
    QRXFeatures const& GetFeatures() const { return m_features; }
    QRXFileTypeInfo& GetFileTypeInfo() { return m_typeInfo; }
    QRXFileTypeInfo const& GetFileTypeInfo() const { return m_typeInfo; }
    MSAXCompatibilityInfo const& GetCompatibilityInfo() const { return m_compatibility; }

    /// The product's name and major and minor version.
    std::string const& GetProduct() const { return m_compatibility.GetProductInfo().m_product_line; }
    long GetMajor() const { return long(m_compatibility.GetProductInfo().m_major); }
    long GetMinor() const { return long(m_compatibility.GetProductInfo().m_minor); }

private:
    QRXFileTypeInfo m_typeInfo;
    QRXFeatures m_features;
    MSAXCompatibilityInfo m_compatibility;
};

/// Writes the file type information and the feature list of a compatibility.
class QRXFileCompatibilityWrite
{
public:
    explicit QRXFileCompatibilityWrite(QRXFileCompatibility const& compatibility) : m_compatibility(compatibility) {}
    /// "QRXFileTypeInfo" with "Version", "TypeID" and "Content"; false when the writer failed.
    bool WriteFileInfo(MSAXWriter& writer) const;
    /// "QRX3" with one "Feature" per used feature in name order; nothing when none is used.
    bool WriteQRX3Features(MSAXWriter& writer) const;

private:
    QRXFileCompatibility const& m_compatibility;
};

/// Reads the feature list of a file into a compatibility's used features.
class QRXFileCompatibilityRead : public ISAXPersistHelper
{
public:
    explicit QRXFileCompatibilityRead(QRXFileCompatibility& compatibility) : m_compatibility(compatibility) {}
    /// Takes "QRX3" and each "Feature" directly inside it; any other tag is left to the caller (false).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    QRXFileCompatibility& m_compatibility;
};

/// True when the set, or a nested set not marked deleted, holds an embedded file (deleted or not).
bool HasFileAttachmentProperties(PersistentProperties const& properties);
/// The same for an object's property set; false for an object without one.
bool HasFileAttachmentProperties(Object const& object);

} // namespace TrevAM
