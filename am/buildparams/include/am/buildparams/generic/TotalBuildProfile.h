#pragma once
// One set of each kind of build parameters, shared through pointers, and its element handler.

#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersScanning.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include "fileio/sax/ISAXPersist.h"

#include <memory>

namespace GenericBuildParameters
{

class TotalBuildProfile
{
public:
    virtual ~TotalBuildProfile() = default;

    /// Each pair of sets equal by its own rule; all five sets must be present on both sides.
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<ParametersPreSlicing> preSlicing;
    std::shared_ptr<ParametersSlicing> slicing;
    std::shared_ptr<ParametersHatching> hatching;
    std::shared_ptr<ParametersScanning> scanning;
    std::shared_ptr<ParametersScanning> scanningSupport; ///< the scanning settings of supports
};

/// "Slicing", "Hatching", "Scanning" and "ScanningSupport", each only when its set is present (the
/// pre-slicing set is not written). Reading any of them, or "PreSlicing", replaces the set by a new
/// default one (the scanning sets without areas) and reads the element into it.
class TotalBuildProfileSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    TotalBuildProfileSax(TotalBuildProfile* profile, Units units) : SaxUnitHelper(units), m_profile(profile) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    TotalBuildProfile* m_profile;
};

} // namespace GenericBuildParameters
