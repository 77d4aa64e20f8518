/*
 * Accumulates the factors of a mesh's rescale events in m_scale, axis by axis: scaling by 2 and
 * then by 3 multiplies the stored factor by 6.
 */
#include "am/qrxdatabase/MStlBasePrepareProperties.h"

MStlBasePrepareProperties::MStlBasePrepareProperties(MStlBase* mesh)
    : IStlDependency(mesh), MStlCallback(mesh)
{
    if (mesh != nullptr)
        _EnableEvent(STL_EVENT_RESCALED);
}

void MStlBasePrepareProperties::_OnStlBaseEvent(MStlCallBackEventID id,
                                                MStlCallBackEventParameters const& parameters)
{
    if (id != STL_EVENT_RESCALED || parameters.m_scale == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        m_scale[i] *= parameters.m_scale[i];
}
