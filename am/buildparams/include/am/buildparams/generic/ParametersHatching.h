#pragma once
// The toolpath (hatching) settings: exactly one set of slice-stack post-processing parameters.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/M2DSliceStackPostProcessSax.h"

namespace GenericBuildParameters
{

class ParametersHatching : public M2DSliceStackPostProcess::Parameters
{
public:
    ParametersHatching() = default;
    virtual ~ParametersHatching() = default;
    ParametersHatching(ParametersHatching const&) = default;
    ParametersHatching& operator=(ParametersHatching const&) = default;

    /// Equal when every field of the post-processing parameters is equal.
    bool operator==(ParametersHatching const& other) const
    {
        return static_cast<M2DSliceStackPostProcess::Parameters const&>(*this) ==
               static_cast<M2DSliceStackPostProcess::Parameters const&>(other);
    }
};

/// Reads, writes and resets the set through the post-processing parameters' own handler, with lengths
/// in the handler's unit (the factor follows the internal units in force).
class ParametersHatchingSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    ParametersHatchingSax(ParametersHatching* parameters, Units units);

    void SetDefaults() override { m_sax.SetDefaults(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override { return m_sax.HandleTag(tag, reader); }
    bool Write(MSAXWriter& writer) const override { return m_sax.Write(writer); }

private:
    M2DSliceStackPostProcess::ParametersSax m_sax;
};

} // namespace GenericBuildParameters
