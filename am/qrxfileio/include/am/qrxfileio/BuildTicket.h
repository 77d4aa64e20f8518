#pragma once

#include "am/common/objects/ExternalProperties.h"
#include "am/common/properties/PersistentPropertyFilter.h"

#include <string>

namespace TrevAM
{

/// A small side document of a build: property sets per object identifier, of which the set
/// "BuildVolume" describes the box the build is placed in.
class BuildTicket
{
public:
    /// The build box in internal length units.
    struct BuildVolume
    {
        BuildVolume();
        double posx = 0;
        double posy = 0;
        double posz = 0;
        /// 250 mm each by default.
        double dimx;
        double dimy;
        double dimz;
    };

    /// An empty store holding an empty "BuildVolume" set.
    BuildTicket();
    BuildTicket(BuildTicket const&) = delete;
    BuildTicket& operator=(BuildTicket const&) = delete;

    /// The defaults, each replaced by the double property of its key when the set holds one that is
    /// not marked deleted.
    BuildVolume GetBuildVolume() const;
    /// Sets the six double properties "posx" .. "dimz".
    void SetBuildVolume(BuildVolume const& volume);
    /// Removes every "ObjectType" property from every set of the store.
    void CleanUp();

    DatabaseExternalProperties& GetStore() { return m_store; }
    DatabaseExternalProperties const& GetStore() const { return m_store; }

private:
    /// The "BuildVolume" set, (re)made when missing or deleted.
    ExternalProperties& _GetVolumeSet();

    DatabaseExternalProperties m_store;
};

/// Passes every property but the object-type mark.
class BuildTicketPropertyFilter : public IPersistentPropertyFilter
{
public:
    bool Matches(std::string const& name, IPersistentProperty const& property) override;
};

/// Writes the ticket's store as a plain XML file with root "TrevalisBuildTicket"; false, the target
/// untouched, when the file cannot be written.
bool SaveBuildTicket(std::string const& path, BuildTicket const& ticket);
/// Reads such a file into the ticket's store; false on a file error.
bool LoadBuildTicket(std::string const& path, BuildTicket& ticket);

} // namespace TrevAM
