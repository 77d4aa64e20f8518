#include "am/machines/MachineParameters.h"

#include <mutex>
#include <utility>

namespace TrevAM::Machines
{

namespace
{

// The process-wide factory slot with the lock that guards it.
struct FactorySlot
{
    std::mutex lock;
    std::shared_ptr<IFactoryMachineParameters> factory;
};

FactorySlot& GetFactoryMachines()
{
    static FactorySlot slot;
    return slot;
}

} // namespace

void SetFactory(std::shared_ptr<IFactoryMachineParameters> factory)
{
    std::shared_ptr<IFactoryMachineParameters> previous;
    {
        FactorySlot& slot = GetFactoryMachines();
        std::lock_guard<std::mutex> guard(slot.lock);
        previous = std::exchange(slot.factory, std::move(factory));
    }
    // The previous factory is released outside the lock: its destructor may do anything.
}

std::shared_ptr<IMachineParameters> CreateInstance()
{
    std::shared_ptr<IFactoryMachineParameters> factory;
    {
        FactorySlot& slot = GetFactoryMachines();
        std::lock_guard<std::mutex> guard(slot.lock);
        factory = slot.factory;
    }
    std::shared_ptr<IMachineParameters> created;
    if (factory)
        created = factory->CreateMachineParameters();
    // Callers rely on a usable object: a factory that returns nothing yields the neutral one.
    if (!created)
        created = std::make_shared<BaseMachineParameters>();
    return created;
}

} // namespace TrevAM::Machines
