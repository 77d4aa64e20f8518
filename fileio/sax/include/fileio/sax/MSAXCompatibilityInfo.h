#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>
#include <vector>

/// The compatibility record of a structured file: who wrote it, who created
/// it first, which products may read it and an optional file-format version.
/// Each class reads itself through HandleTag and writes itself through Write;
/// every Write returns true unless the writer reported a failure.

/// An optional system identifier ("SystemInfo"/"SystemID").
class MSAXSystemInfo : public ISAXPersist
{
public:
    MSAXSystemInfo() = default;
    explicit MSAXSystemInfo(std::string system_id) : m_system_id(std::move(system_id)) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Writes "SystemInfo" with "SystemID" only when the identifier is set.
    bool Write(MSAXWriter& writer) const override;

    std::string const& GetSystemID() const { return m_system_id; }

    std::string m_system_id;
};

/// A product line and its four-part version ("ProductInfo").
class MSAXProductInfo : public ISAXPersist
{
public:
    MSAXProductInfo() = default;
    MSAXProductInfo(std::string product_line, std::int64_t major, std::int64_t minor, std::int64_t fixed,
                    std::int64_t build);

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    /// Same product line (exact bytes) and the same four numbers.
    bool operator==(MSAXProductInfo const& other) const;
    /// Same product line and a version later than or equal to `other`'s.
    bool IsLaterOrEqualVersion(MSAXProductInfo const& other) const;

    std::string m_product_line;
    std::int64_t m_major = 0;
    std::int64_t m_minor = 0;
    std::int64_t m_fixed = 0;
    std::int64_t m_build = 0;
};

/// The writing application: external (three-part) and internal (four-part)
/// versions, language and debug flag ("ApplicationInfo").
class MSAXApplicationInfo : public ISAXPersist
{
public:
    MSAXApplicationInfo() = default;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::string m_product;
    std::string m_language;
    std::int64_t m_external_major = 0;
    std::int64_t m_external_minor = 0;
    std::int64_t m_external_fixed = 0;
    std::int64_t m_internal_major = 0;
    std::int64_t m_internal_minor = 0;
    std::int64_t m_internal_fixed = 0;
    std::int64_t m_internal_build = 0;
    bool m_debug = false;
};

/// An optional file-format version ("FileVersion").
class MSAXFileVersionInfo : public ISAXPersist
{
public:
    /// Not initialised.
    MSAXFileVersionInfo() = default;
    /// Initialised with these values.
    MSAXFileVersionInfo(std::string product_name, std::int64_t major, std::int64_t minor);

    /// Resets all four fields.
    void SetDefaults() override;
    /// Marks the record initialised, then reads "ProductName", "Major", "Minor".
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Writes "ProductName", "Major", "Minor" into the element the caller opened.
    bool Write(MSAXWriter& writer) const override;

    std::string const& GetProductName() const { return m_product_name; }
    std::int64_t GetVersionMajor() const { return m_major; }
    std::int64_t GetVersionMinor() const { return m_minor; }
    bool IsInitialised() const { return m_initialised; }

private:
    std::string m_product_name;
    std::int64_t m_major = 0;
    std::int64_t m_minor = 0;
    bool m_initialised = false;
};

/// The whole record ("CompatibilityInfo") and the compatibility test.
class MSAXCompatibilityInfo : public ISAXPersist
{
public:
    MSAXCompatibilityInfo(MSAXProductInfo const& product, MSAXApplicationInfo const& application);
    MSAXCompatibilityInfo(MSAXSystemInfo const& system, MSAXProductInfo const& product,
                          MSAXApplicationInfo const& application);
    MSAXCompatibilityInfo(MSAXSystemInfo const& system, MSAXProductInfo const& product,
                          MSAXApplicationInfo const& application, MSAXFileVersionInfo const& file_version);

    MSAXSystemInfo const& GetSystemInfo() const { return m_system; }
    MSAXProductInfo const& GetProductInfo() const { return m_product; }
    MSAXApplicationInfo const& GetApplicationInfo() const { return m_application; }
    MSAXSystemInfo const& GetCreatedSystemInfo() const { return m_created_system; }
    MSAXProductInfo const& GetCreatedProductInfo() const { return m_created_product; }
    MSAXApplicationInfo const& GetCreatedApplicationInfo() const { return m_created_application; }
    MSAXFileVersionInfo const& GetFileVersionInfo() const { return m_file_version; }
    std::vector<MSAXProductInfo> const& GetForwardCompatibleApplications() const { return m_forward; }
    std::vector<MSAXProductInfo> const& GetBackwardCompatibleApplications() const { return m_backward; }

    /// Copies product name, version and initialised flag.
    void SetFileVersionInfo(MSAXFileVersionInfo const& info);
    /// Appends a copy unless an equal entry is already listed.
    void AddForwardCompatibleApplication(MSAXProductInfo const& info);
    void AddForwardCompatibleApplication(std::string const& product_line, std::int16_t major,
                                         std::int16_t minor, std::int16_t fixed, std::int16_t build);
    void AddBackwardCompatibleApplication(MSAXProductInfo const& info);
    void AddBackwardCompatibleApplication(std::string const& product_line, std::int16_t major,
                                          std::int16_t minor, std::int16_t fixed, std::int16_t build);
    /// Raises every forward entry of `info`'s product line to the later of the
    /// two versions; true when one was found. Otherwise adds `info` when
    /// `add_if_missing` and returns false.
    bool UpgradeForwardCompatibleVersion(MSAXProductInfo const& info, bool add_if_missing);
    /// Resets the three created-by records and the file version info.
    void ResetCreated();

    /// Empties the forward-compatible list (a read starts afresh).
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    /// Called on the record read from a file with the running application's
    /// record: true when the application may read the file; otherwise throws
    /// MSAXError::MSAXIncompatibleVersion with code 538 (file too old), 537
    /// (file too new) or 539 (unsupported kind). The forward-compatible list
    /// of this record is empty afterwards whatever the outcome.
    bool IsFileCompatibilityWithApplication(MSAXCompatibilityInfo const& application);

private:
    MSAXSystemInfo m_system;
    MSAXProductInfo m_product;
    MSAXApplicationInfo m_application;
    std::vector<MSAXProductInfo> m_forward;
    std::vector<MSAXProductInfo> m_backward;
    MSAXSystemInfo m_created_system;
    MSAXProductInfo m_created_product;
    MSAXApplicationInfo m_created_application;
    MSAXFileVersionInfo m_file_version;
};
