#pragma once

#include "am/machines/cl/MCLProcessParameters.h"

#include <map>
#include <string>
#include <vector>

/// The complete Concept Laser parameter set: a name, the layer-file size limit, the slice
/// thicknesses, the platform and tracing parameters, a default scanning set and any number of named
/// scanning and post-processing sets that components refer to. It is saved to and loaded from the
/// Concept Laser parameter file, an XML document of root "CL:CLParameterFile" in "urn:ConceptLaser"
/// whose lengths are millimetres, and it can be a property value (MCLProperties.h), where lengths are
/// integers of internal units.
class MCLParameters : public ISAXPersist
{
public:
    MCLParameters() = default;
    /// Copy every field but the reading state; the named sets are copied deeply.
    MCLParameters(MCLParameters const& other);
    MCLParameters& operator=(MCLParameters const& other);

    /// Compares name, size limit, slice thicknesses, platform, tracing, the named sets (names and
    /// values in map order) and the default scanning set.
    bool operator==(MCLParameters const& other) const;
    bool operator!=(MCLParameters const& other) const { return !(*this == other); }

    /// The named scanning set; when there is none, with `create` a default set is inserted under the
    /// name, without it the result is null. The result becomes the set being read.
    MCLScanningParameters* GetComponentScanningParameters(std::string const& name, bool create);
    /// The named scanning set, or null.
    MCLScanningParameters const* GetComponentScanningParameters(std::string const& name) const;
    void RemoveComponentScanningParameters(std::string const& name);
    /// The named post-processing set; when there is none, with `create` a default set is inserted,
    /// without it the platform's post-processing parameters are returned. Never null.
    MCLPostProcessParameters* GetComponentPostProcessParameters(std::string const& name, bool create);
    MCLPostProcessParameters const* GetComponentPostProcessParameters(std::string const& name) const;
    void RemoveComponentPostProcessParameters(std::string const& name);

    MCLTracingParameters& GetTracingParameters() { return m_tracing; }
    MCLTracingParameters const& GetTracingParameters() const { return m_tracing; }
    std::map<std::string, MCLScanningParameters>& GetNamedScanningParameters() { return m_namedScanning; }
    std::map<std::string, MCLScanningParameters> const& GetNamedScanningParameters() const { return m_namedScanning; }
    std::map<std::string, MCLPostProcessParameters>& GetNamedPostProcessingParameters() { return m_namedPostProcess; }
    std::map<std::string, MCLPostProcessParameters> const& GetNamedPostProcessingParameters() const
    {
        return m_namedPostProcess;
    }
    /// The size limit of one layer file in MiB (1048576 bytes).
    void SetCLFileSizeLimit(int mebibytes) { m_fileSizeLimit = mebibytes; }
    int GetCLFileSizeLimit() const { return m_fileSizeLimit; }
    /// Append the names of the named sets in map order (the vector is not cleared; the default
    /// scanning set is not listed).
    void GetAvailableScanningParameters(std::vector<std::string>& names) const;
    void GetAvailablePostProcessParameters(std::vector<std::string>& names) const;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    /// True when the name, the slice and platform parameters, the trace file name, the default set and
    /// every set's "Name" were written.
    bool Write(MSAXWriter& writer) const override;

    /// Writes the parameter file at `path` with lengths in millimetres. The file is replaced only by a
    /// complete document: false, the old file untouched, when it cannot be created, an element cannot
    /// be written or closing fails.
    virtual bool Save(std::string const& path);
    /// Reads the parameter file at `path` into this set (lengths in millimetres) without resetting it
    /// first, then takes the file name as the set's name. False on any error of the structured-file
    /// persistence, also for a value that would divide or bound a loop of the slicing and is not
    /// positive; GetLastError() then names the reason and the set keeps what was read before it.
    virtual bool Load(std::string const& path);
    /// Why the last Load failed (empty after a successful one).
    std::string const& GetLastError() const { return m_lastError; }

    std::string m_name;                                              ///< "ParametersName"
    int m_fileSizeLimit = 500;                                       ///< MiB, "FileSizeLimit"
    MCLSliceParameters m_slice;                                      ///< "SliceParameters"
    MCLPlatformParameters m_platform;                                ///< "PlatformParameters"
    MCLTracingParameters m_tracing;                                  ///< "TracingParameters"
    std::map<std::string, MCLScanningParameters> m_namedScanning;    ///< one "ParameterSet" each
    std::map<std::string, MCLPostProcessParameters> m_namedPostProcess; ///< one "Parameters" each
    MCLScanningParameters m_defaultScanning;                         ///< the "ParameterSet" named "Default"

private:
    MCLScanningParameters* m_currentScanning = nullptr;       // the scanning set being read
    MCLPostProcessParameters* m_currentPostProcess = nullptr; // the post-processing set being read
    std::string m_lastError;
};
