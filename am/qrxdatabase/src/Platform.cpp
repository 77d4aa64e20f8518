/*
 * Keeps an ordered list of part instances, together with groups and machine parameters, and
 * answers questions about the instances by walking that list. Instances may share a UniquePart,
 * and parts may share a mesh, so counting and collecting compare pointers, not contents. An
 * instance can remove itself when its mesh is destroyed, which is why removal takes it out of the
 * list before letting it go.
 */
#include "am/qrxdatabase/Platform.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/UniquePart.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevAM
{

Platform::Platform() : Object(true, true), m_groups(std::make_unique<Groups>(this))
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypePlatform);
}

Platform::~Platform()
{
    // Instances are released first, while the groups and the machine still exist for them to
    // reach.
    Clear();
    m_groups.reset();
    m_machine.reset();
}

void Platform::Clear()
{
    while (!m_partInstances.empty())
    {
        // Released outside the list: an instance that dies may reach back into the platform.
        std::shared_ptr<PartInstance> last = std::move(m_partInstances.back());
        m_partInstances.pop_back();
    }
}

void Platform::InitMachine(std::shared_ptr<IMachineParameters> parameters)
{
    // The platform keeps its own clone, so it does not share the caller's object. Null selects the
    // instance that Machines creates.
    if (parameters != nullptr)
        m_machine.reset(parameters->Clone());
    else
        m_machine = Machines::CreateInstance();
}

std::shared_ptr<PartInstance> Platform::_CreatePart(std::shared_ptr<UniquePart> part)
{
    return std::make_shared<PartInstance>(std::move(part), this);
}

// The list shares ownership, and the caller gets a plain pointer that is valid only while
// something still holds the instance. A null part adds nothing and returns null.
PartInstance* Platform::AddPartInstance(std::shared_ptr<UniquePart> part)
{
    if (part == nullptr)
        return nullptr;
    std::shared_ptr<PartInstance> instance = _CreatePart(std::move(part));
    if (instance == nullptr)
        return nullptr;
    m_partInstances.push_back(instance);
    return instance.get();
}

// The copies share one part: a count of 3 adds three instances but a single entry in
// GetAllUniqueParts.
void Platform::AddPartInstance(std::shared_ptr<UniquePart> part, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i)
        AddPartInstance(part);
}

PartInstance* Platform::AddPartInstance(MStlBase* mesh)
{
    return AddPartInstance(std::make_shared<UniquePart>(mesh, false));
}

// Unlike the overload for a part, each round wraps the mesh in a new UniquePart, so a count of 3
// yields three parts on one mesh.
void Platform::AddPartInstance(MStlBase* mesh, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i)
        AddPartInstance(mesh);
}

void Platform::RemovePartInstance(PartInstance* instance)
{
    // Comparing a shared pointer with a plain one works through the operator== defined below. An
    // unlisted instance is ignored.
    auto listed =
        std::find_if(m_partInstances.begin(), m_partInstances.end(),
                     [instance](std::shared_ptr<PartInstance> const& held) { return held == instance; });
    if (listed == m_partInstances.end())
        return;
    // Keep the instance alive until the list is consistent again.
    std::shared_ptr<PartInstance> removed = *listed;
    m_partInstances.erase(listed);
}

void Platform::RemovePartInstancesOf(MStlBase* mesh)
{
    // After an erase the next instance slides into place i, so i advances only when nothing was
    // removed. With meshes A, B, A, removing A erases index 0, steps over B and erases index 1.
    // The local shared pointer lets the instance die only after the erase.
    for (std::size_t i = 0; i < m_partInstances.size();)
    {
        if (m_partInstances[i]->GetStl() == mesh)
        {
            std::shared_ptr<PartInstance> removed = m_partInstances[i];
            m_partInstances.erase(m_partInstances.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

std::size_t Platform::GetNumPartInstancesOf(MStlBase const* mesh) const
{
    return static_cast<std::size_t>(
        std::count_if(m_partInstances.begin(), m_partInstances.end(),
                      [mesh](auto const& instance) { return instance->GetStl() == mesh; }));
}

long Platform::GetPartIndex(PartInstance const* instance) const
{
    for (std::size_t i = 0; i < m_partInstances.size(); ++i)
        if (m_partInstances[i] == instance)
            return static_cast<long>(i);
    return -1;
}

// Replaces the contents of out. Instances without a mesh contribute a null entry.
void Platform::GetStls(std::set<MStlBase*>& out) const
{
    out.clear();
    for (auto const& instance : m_partInstances)
        out.insert(instance->GetStl());
}

bool Platform::AllInstancesAreValid() const
{
    return std::all_of(m_partInstances.begin(), m_partInstances.end(),
                       [](auto const& instance) { return instance->IsValid(); });
}

void Platform::GetPartInstancesOf(PartInstances& out, MStlBase const* mesh) const
{
    out.clear();
    for (auto const& instance : m_partInstances)
        if (instance->GetStl() == mesh)
            out.push_back(instance);
}

// Adds to what the set already holds, so several platforms can be collected into one set.
void Platform::AddAllUniquePartsToSet(UniquePartSet& set) const
{
    for (auto const& instance : m_partInstances)
        set.insert(instance->GetUniquePart());
}

void Platform::AddAllUniquePartsToSet(ConstUniquePartSet& set) const
{
    for (auto const& instance : m_partInstances)
        set.insert(instance->GetUniquePart());
}

namespace
{

// Each instance's part once, in platform order, so that nothing that follows depends on addresses.
template <class Parts> void CollectInOrder(Platform::PartInstances const& instances, Parts& out)
{
    out.clear();
    // Inserting succeeds only at the first sight of a part, so parts P, Q, P give P, Q.
    std::set<UniquePart const*> seen;
    for (auto const& instance : instances)
        if (instance->GetUniquePart() != nullptr && seen.insert(instance->GetUniquePart().get()).second)
            out.push_back(instance->GetUniquePart());
}

} // namespace

void Platform::GetAllUniqueParts(std::vector<std::shared_ptr<UniquePart>>& out) const
{
    CollectInOrder(m_partInstances, out);
}

void Platform::GetAllUniqueParts(std::vector<std::shared_ptr<UniquePart const>>& out) const
{
    CollectInOrder(m_partInstances, out);
}

void Platform::SetNamesOfPartInstancesToNameOfTheirStl()
{
    for (auto const& instance : m_partInstances)
    {
        // An instance without a mesh (a preview's part) keeps its name.
        MStlBase const* mesh = instance->GetStl();
        if (mesh == nullptr)
            continue;
        char const* name = mesh->GetName();
        // A std::string must not be built from a null pointer, so a mesh without a name gives an
        // empty one.
        instance->SetName(name != nullptr ? std::string(name) : std::string());
    }
}

// Gives an instance a new name while another one has the same, and repeats the scan until a full
// pass finds no clash, since a new candidate may be taken too. Earlier instances change first: A,
// A, A becomes A_1, A_2, A, where the last keeps its name because the others no longer use it.
void Platform::GenerateUniqueNames()
{
    for (std::size_t i = 0; i < m_partInstances.size(); ++i)
    {
        std::string const base = m_partInstances[i]->GetName();
        std::string candidate = base;
        unsigned long counter = 1;
        bool collided = true;
        while (collided)
        {
            collided = false;
            for (std::size_t j = 0; j < m_partInstances.size(); ++j)
            {
                if (j == i || m_partInstances[j]->GetName() != candidate)
                    continue;
                candidate = base + "_" + std::to_string(counter++);
                collided = true;
            }
        }
        m_partInstances[i]->SetName(candidate);
    }
}

void Platform::_OnQueryQRXFeatures(QRXFeatures& features) const
{
    for (auto const& instance : m_partInstances)
        instance->QueryQRXFeatures(features);
}

bool operator==(std::shared_ptr<PartInstance> const& held, PartInstance const* instance)
{
    return held.get() == instance;
}

} // namespace TrevAM
