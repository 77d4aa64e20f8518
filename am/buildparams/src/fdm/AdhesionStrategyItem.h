#pragma once
// The adhesion strategy by name ("None", "Brim", "Raft"; any other text is None). It works on the whole
// record, since reading it switches the raft and the brim as well: on for the strategy that names
// them, off otherwise. Shared by the FDM strategy format and the profile file.

#include "am/buildparams/SingleItemHandlers.h"
#include "am/buildparams/fdm/ParametersSupportAndRaft.h"

#include <string>

namespace GenericBuildParametersFDM::StrategyItems
{

class SingleItemHandlerAdhesionStrategy : public GenericBuildParameters::SingleItemHandlerEnum
{
public:
    SingleItemHandlerAdhesionStrategy(std::string const& tag, ParametersSupportAndRaft* target)
        : SingleItemHandlerEnum(tag, m_value), m_target(target)
    {
        using E = ParametersSupportAndRaft::EAdhesionStrategy;
        for (E strategy : {E::None, E::Brim, E::Raft})
            AddValuePair(static_cast<long>(strategy), ParametersSupportAndRaft::ToString(strategy));
    }

    bool _ReadValue(MSAXReader& reader) override
    {
        using E = ParametersSupportAndRaft::EAdhesionStrategy;
        SingleItemHandlerEnum::_ReadValue(reader);
        E const strategy = static_cast<E>(m_value);
        m_target->AdhesionStrategy = strategy;
        m_target->Raft.Enabled = strategy == E::Raft;
        m_target->Brim.Enabled = strategy == E::Brim;
        return true;
    }

    bool _WriteValue(MSAXWriter& writer) override
    {
        m_value = static_cast<long>(m_target->AdhesionStrategy);
        return SingleItemHandlerEnum::_WriteValue(writer);
    }

private:
    ParametersSupportAndRaft* m_target;
    long m_value = 0;
};

} // namespace GenericBuildParametersFDM::StrategyItems
