/*
 * Holds the machine settings and the named slicing, strategy, material and support profiles,
 * composes build profiles from them, and reads and writes them as documents. Loading and saving
 * share one SAX handler, which is wrapped in a forwarding root object while the local shared
 * pointer keeps it alive. Loading empties the database only once the document asks for its root
 * handler, inside a guard that restores the old content on failure.
 */
#include "am/buildparams/fabrivo/ParameterDatabase.h"

#include "ProfileFileSax.h"

#include "../RestoreOnFailure.h"
#include "../fdm/DefaultDistance.h"

#include "am/buildparams/Documents.h"

namespace FabrivoBuildParameters
{

namespace
{

// The named profile of exactly `name`, else the kind's constructor defaults, as a fresh copy.
template <class T>
std::shared_ptr<T> Compose(GenericBuildParameters::NamedProfiles<T> const& group, std::string const& name)
{
    // The cast copies only the T part, so the profile's name does not travel with the settings.
    if (GenericBuildParameters::NamedProfile<T> const* profile = group.GetProfile(name))
        return std::make_shared<T>(static_cast<T const&>(*profile));
    return std::make_shared<T>();
}

// A root object that only forwards to a handler owned elsewhere.
class Forward : public ISAXPersist
{
public:
    explicit Forward(ISAXPersist* target) : m_target(target) {}
    void SetDefaults() override { m_target->SetDefaults(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        return m_target->HandleTag(tag, reader);
    }
    void HandleEndTag(std::string const& tag) override { m_target->HandleEndTag(tag); }
    bool Write(MSAXWriter& writer) const override { return m_target->Write(writer); }

private:
    // Not owned: the target must outlive this object, and destroying this object leaves the target
    // alone.
    ISAXPersist* m_target;
};

} // namespace

ParameterDatabase::ParameterDatabase()
{
    m_slicing.GetDefaultProfile().filtering.pointReduction.tolerance =
        GenericBuildParametersFDM::DefaultDistance(0.05);
}

// A name that is not found is no error: that part gets defaults and the result is still true. The
// parts are copies, so changing them does not alter the database.
bool ParameterDatabase::ComposeTotalBuildProfile(TotalBuildProfileNamed const& names,
                                                 TotalBuildProfile& profile) const
{
    profile.MachineSettings = std::make_shared<ParametersMachineSettings>(m_machineSettings);
    profile.Slicing = Compose(m_slicing, names.SlicingProfile);
    profile.Strategy = Compose(m_strategy, names.BuildStrategyProfile);
    profile.Material = Compose(m_material, names.MaterialProfile);
    profile.Support = Compose(m_support, names.SupportStrategyProfile);
    return true;
}

bool ParameterDatabase::Load(std::string const& path)
{
    // A damaged file must not cost the profiles in memory: what the database held is kept aside and
    // put back unless the whole file was read.
    std::shared_ptr<ISAXPersist> root;
    return GenericBuildParameters::RestoreOnFailure(*this, [this, &root, &path] {
        return GenericBuildParameters::LoadDocument(path, m_rootName, [this, &root]() -> ISAXPersist* {
            // Assigned to the outer variable because Forward keeps only a bare pointer; a local
            // handler would be gone while the document is still being read.
            root = _CreateSaxHandler(true);
            _Reset();
            return new Forward(root.get());
        });
    });
}

bool ParameterDatabase::Save(std::string const& path, bool archive) const
{
    // The handlers bind to fields they could change; writing only reads them.
    auto* self = const_cast<ParameterDatabase*>(this);
    std::shared_ptr<ISAXPersist> root;
    return GenericBuildParameters::SaveDocument(path, archive, m_rootName, [self, &root]() -> ISAXPersist* {
        root = self->_CreateSaxHandler(false);
        return new Forward(root.get());
    });
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ProfileFile::ParameterDatabaseSaxTypeCheck check;
    // The handler lives on the stack, which works because Forward does not delete its target. The
    // root name tested is DefaultRootName, whereas Load uses m_rootName.
    if (!GenericBuildParameters::LoadDocument(path, DefaultRootName, [&check] { return new Forward(&check); }))
        return false;
    return check.IsValid();
}

bool ParameterDatabase::operator==(ParameterDatabase const& other) const
{
    // The root name is not compared, so databases that differ only in it are equal.
    return m_machineSettings == other.m_machineSettings && m_slicing == other.m_slicing &&
           m_strategy == other.m_strategy && m_material == other.m_material && m_support == other.m_support;
}

std::shared_ptr<ISAXPersist> ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    // The same handler and unit serve both directions, so distances are read back in the unit in
    // which they were written.
    return std::make_shared<ProfileFile::ParameterDatabaseSax>(this,
                                                               GenericBuildParameters::Units::Millimeter);
}

// The root name survives, since it is needed to read the document that triggers the reset.
void ParameterDatabase::_Reset()
{
    m_machineSettings = ParametersMachineSettings();
    m_slicing.GetProfiles().clear();
    m_strategy.GetProfiles().clear();
    m_material.GetProfiles().clear();
    m_support.GetProfiles().clear();
}

} // namespace FabrivoBuildParameters
