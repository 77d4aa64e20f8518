#pragma once
// One sliced part of the hatching operator's run, and the replaceable objects the operator asks about
// names, parameters, export and the handling of freshly sliced parts.

#include "am/buildparams/generic/ParametersSlicing.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class M2DSliceStack;
class PersistentProperties;

namespace TrevAM
{
class AssemblyComponent;
class PartInstance;
} // namespace TrevAM

namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace SylvaroProcessing
{

/// A part instance of the platform with the slice stacks cut from it; after splitting, one stack of
/// one assembly component.
struct BuildInstance
{
    BuildInstance() = default;
    BuildInstance(BuildInstance const&) = default;
    BuildInstance& operator=(BuildInstance const&) = default;

    /// `count` entries, each a new empty stack.
    void Init(std::size_t count);

    TrevAM::PartInstance const* m_partInstance = nullptr;        ///< not owned
    TrevAM::AssemblyComponent const* m_component = nullptr;      ///< the stack's component, when found
    std::vector<boost::shared_ptr<M2DSliceStack>> m_sliceStacks;
    PersistentProperties const* m_properties = nullptr;          ///< the part's or the component's set
    bool m_isSupport = false;
    bool m_isSolidSupport = false;
    bool m_isNonSolidSupport = false;
    std::string m_supportBuildParametersName;
    std::string m_name;
};

class IPartNameProvider
{
public:
    virtual ~IPartNameProvider() = default;
    virtual std::string GetPartName(std::shared_ptr<BuildInstance> const& instance) = 0;
};

/// Each call receives a parameter set the operator prepared and may change it.
class IParameterProvider
{
public:
    virtual ~IParameterProvider() = default;
    virtual void ProvideSliceableOptions(std::shared_ptr<BuildInstance> const& instance,
                                         TrevAM::ITrevAMSliceable::Options& options) = 0;
    virtual void ProvidePreSlicingParameters(std::shared_ptr<BuildInstance> const& instance,
                                             GenericBuildParameters::ParametersPreSlicing& parameters) = 0;
    virtual void ProvideSlicingParameters(std::shared_ptr<BuildInstance> const& instance,
                                          GenericBuildParameters::ParametersSlicing& parameters) = 0;
    virtual void ProvidePostProcessParameters(std::shared_ptr<BuildInstance> const& instance,
                                              M2DSliceStackPostProcess::Parameters& parameters) = 0;
};

/// Adjusts a build instance right after slicing (and splitting).
class ISlicedBuildInstanceProcessor
{
public:
    virtual ~ISlicedBuildInstanceProcessor() = default;
    virtual void Operate(BuildInstance& instance) = 0;
};

/// Writes the finished build instances into a folder; true when it wrote everything.
class IExporter
{
public:
    virtual ~IExporter() = default;
    virtual bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                        std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) = 0;
};

/// The part instance's name; else its mesh's name; else the build instance's own name.
class DefaultPartNameProvider : public IPartNameProvider
{
public:
    std::string GetPartName(std::shared_ptr<BuildInstance> const& instance) override;
};

/// Slices at 0.1 mm with otherwise default slicing parameters and post-processes with the default set.
class DefaultParameterProvider : public IParameterProvider
{
public:
    void ProvideSliceableOptions(std::shared_ptr<BuildInstance> const&, TrevAM::ITrevAMSliceable::Options&) override {}
    void ProvidePreSlicingParameters(std::shared_ptr<BuildInstance> const&,
                                     GenericBuildParameters::ParametersPreSlicing&) override
    {
    }
    /// A default set; its thickness 1000 internal units when the instance has a part instance.
    void ProvideSlicingParameters(std::shared_ptr<BuildInstance> const& instance,
                                  GenericBuildParameters::ParametersSlicing& parameters) override;
    void ProvidePostProcessParameters(std::shared_ptr<BuildInstance> const& instance,
                                      M2DSliceStackPostProcess::Parameters& parameters) override;
};

} // namespace SylvaroProcessing
