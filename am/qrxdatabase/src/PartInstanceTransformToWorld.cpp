/*
 * Holds an instance's mesh in world coordinates between start and Stop, and registers as the
 * instance's active guard so that the instance can end it early. Start applies the position
 * through a temporary transformation, while ForceStarted takes the mesh as already transformed and
 * only records the state. Stop, also run by the destructor, undoes either and does nothing when
 * not started.
 */
#include "am/qrxdatabase/PartInstance.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlTempTransformation.h"

namespace TrevAM
{

PartInstanceTransformToWorld::PartInstanceTransformToWorld(PartInstance* instance, bool start, bool unused)
    : m_instance(instance), m_unused(unused)
{
    if (instance != nullptr && start)
        Start(nullptr);
}

PartInstanceTransformToWorld::~PartInstanceTransformToWorld()
{
    Stop();
}

void PartInstanceTransformToWorld::Start(PartInstance* instance)
{
    if (instance != nullptr)
        m_instance = instance;
    if (m_started || m_instance == nullptr || m_instance->GetStl() == nullptr ||
        m_instance->GetPosition().IsIdentity())
        return;
    m_temporary =
        std::make_unique<MStlTempTransformation>(*m_instance->GetStl(), m_instance->GetPosition(), false);
    m_started = true;
    m_instance->_SetActiveGuard(this);
}

void PartInstanceTransformToWorld::ForceStarted(PartInstance* instance)
{
    if (instance != nullptr)
        m_instance = instance;
    if (m_started || m_instance == nullptr || m_instance->GetStl() == nullptr)
        return;
    m_started = true;
    m_instance->_SetActiveGuard(this);
}

void PartInstanceTransformToWorld::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Without a temporary the state came from ForceStarted, so the mesh is transformed back here.
    // The transform event is off meanwhile because the position must not change in response.
    if (m_temporary != nullptr)
        m_temporary.reset();
    else if (MStlBase* mesh = m_instance->GetStl())
    {
        m_instance->_SubscribeTransformEvent(false);
        mesh->InverseTransform(m_instance->GetPosition());
        m_instance->_SubscribeTransformEvent(true);
    }
    // Another guard may have registered since, and its entry must stay.
    if (m_instance->_GetActiveGuard() == this)
        m_instance->_SetActiveGuard(nullptr);
}

} // namespace TrevAM
