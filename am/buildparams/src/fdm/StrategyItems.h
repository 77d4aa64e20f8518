#pragma once
// The kinds of element content of the FDM strategy format, as item registrations on a group handler:
// flag, count, integer, number (four decimals, fixed, no unit conversion), distance (in the group's
// units) and group (a nested handler on a sub-record).

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SingleItemHandlers.h"

#include <cstdint>

namespace GenericBuildParametersFDM::StrategyItems
{

using GenericBuildParameters::GenericSaxHandler;
using GenericBuildParameters::Units;

inline void Flag(GenericSaxHandler& handler, char const* name, bool& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<bool>(name, field));
}

inline void Count(GenericSaxHandler& handler, char const* name, std::uint64_t& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<unsigned long>(name, field));
}

inline void Integer(GenericSaxHandler& handler, char const* name, std::int64_t& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<long>(name, field));
}

inline void Number(GenericSaxHandler& handler, char const* name, double& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerDouble(name, field, 4, true));
}

inline void Distance(GenericSaxHandler& handler, char const* name, std::int64_t& field, Units units)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerDistanceValue(name, field, units));
}

/// A nested group read and written by a `TSax(TRecord*, Units)`. A second element of the group within
/// one parent is read into a fresh handler over the same record, so the last one read wins, as for
/// value elements.
template <class TSax, class TRecord>
void Group(GenericSaxHandler& handler, char const* name, TRecord* record, Units units)
{
    auto* item =
        new GenericBuildParameters::SingleItemHandlerFromSaxPersist(name, new TSax(record, units), nullptr);
    item->SetFreshReadHandlerFactory([record, units] { return new TSax(record, units); });
    handler.PushHandler(item);
}

} // namespace GenericBuildParametersFDM::StrategyItems
