/*
 * Keeps the meshes, slice stacks, unique parts and platforms of one database and controls how long
 * they live. Meshes and stacks sit in small holders that delete them only while their ownership
 * flag is set. Unique parts and platforms are held by shared pointers, so a caller's share can
 * outlive the database. A unique part may be reached through the own list or through an instance
 * on a platform, so the collecting methods walk both.
 */
#include "am/qrxdatabase/Database.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevAM
{

Database::Stl::Stl() : m_mesh(new MStlBase()), m_owns(true) {}
Database::Stl::Stl(MStlBase* mesh, bool owns) : m_mesh(mesh), m_owns(owns) {}
Database::Stl::~Stl()
{
    if (m_owns)
        delete m_mesh;
}
void Database::Stl::Set(MStlBase* mesh, bool owns)
{
    // Passing the mesh already held changes only the ownership flag; deleting it here would leave
    // m_mesh dangling.
    if (m_owns && m_mesh != mesh)
        delete m_mesh;
    m_mesh = mesh;
    m_owns = owns;
}
MStlBase* Database::Stl::Get(bool release)
{
    // After a release the holder still returns the pointer but no longer deletes it, so deletion
    // passes to the caller.
    if (release)
        m_owns = false;
    return m_mesh;
}

Database::SliceStack::SliceStack() : m_stack(new M2DSliceStack()), m_owns(true) {}
Database::SliceStack::SliceStack(M2DSliceStack* stack, bool owns) : m_stack(stack), m_owns(owns) {}
Database::SliceStack::~SliceStack()
{
    if (m_owns)
        delete m_stack;
}
void Database::SliceStack::Set(M2DSliceStack* stack, bool owns)
{
    if (m_owns && m_stack != stack)
        delete m_stack;
    m_stack = stack;
    m_owns = owns;
}
M2DSliceStack* Database::SliceStack::Get(bool release)
{
    if (release)
        m_owns = false;
    return m_stack;
}

Database::Database() : m_externalProperties(std::make_unique<DatabaseExternalProperties>()) {}

Database::~Database()
{
    // Users go before what they use: instances refer to unique parts, and those may point to
    // meshes they do not own. If the meshes went first, their destruction would make instances
    // leave platforms that are still listed.
    while (!m_platforms.empty())
        m_platforms.pop_back();
    while (!m_uniqueParts.empty())
        m_uniqueParts.pop_back();
    m_externalProperties.reset();
    m_defaultMachine.reset();
    while (!m_stls.empty())
        m_stls.pop_back();
    while (!m_sliceStacks.empty())
        m_sliceStacks.pop_back();
}

MStlBase* Database::AddStl()
{
    m_stls.push_back(std::make_shared<Stl>());
    return m_stls.back()->Get(false);
}

MStlBase* Database::AddStl(MStlBase* mesh, bool owns)
{
    m_stls.push_back(std::make_shared<Stl>(mesh, owns));
    return mesh;
}

M2DSliceStack* Database::AddSliceStack()
{
    m_sliceStacks.push_back(std::make_shared<SliceStack>());
    return m_sliceStacks.back()->Get(false);
}

M2DSliceStack* Database::AddSliceStack(M2DSliceStack* stack, bool owns)
{
    m_sliceStacks.push_back(std::make_shared<SliceStack>(stack, owns));
    return stack;
}

std::shared_ptr<UniquePart> Database::AddUniquePart()
{
    return AddUniquePart(std::make_shared<UniquePart>());
}

std::shared_ptr<UniquePart> Database::AddUniquePart(MStlBase* mesh, bool owns)
{
    return AddUniquePart(std::make_shared<UniquePart>(mesh, owns));
}

std::shared_ptr<UniquePart> Database::AddUniquePart(std::shared_ptr<UniquePart> part)
{
    // Null is refused and leaves the list unchanged. A part added twice is listed twice;
    // AppendOnce folds such repeats when parts are collected.
    if (part == nullptr)
        return {};
    m_uniqueParts.push_back(part);
    return part;
}

std::shared_ptr<Platform> Database::AddPlatform()
{
    auto platform = std::make_shared<Platform>();
    m_platforms.push_back(platform);
    // Without a default the platform stays without a machine, whereas InitMachine with null would
    // install the factory's default.
    if (m_defaultMachine != nullptr)
        platform->InitMachine(m_defaultMachine);
    return platform;
}

std::shared_ptr<Platform> Database::AddPlatform(Platform* platform)
{
    if (platform == nullptr)
        return {};
    // A second owner of a listed platform would delete it twice: hand out the share that holds it.
    auto listed =
        std::find_if(m_platforms.begin(), m_platforms.end(),
                     [platform](std::shared_ptr<Platform> const& held) { return held == platform; });
    if (listed != m_platforms.end())
        return *listed;
    // From here the list owns the raw pointer, so the caller must not delete it. The default
    // machine is not applied on this path.
    m_platforms.emplace_back(platform);
    return m_platforms.back();
}

std::shared_ptr<Platform> Database::RemovePlatform(Platform* platform)
{
    auto listed =
        std::find_if(m_platforms.begin(), m_platforms.end(),
                     [platform](std::shared_ptr<Platform> const& held) { return held == platform; });
    if (listed == m_platforms.end())
        return {};
    // The share is taken before the erase, which invalidates the iterator and would destroy the
    // platform if the list held the last share.
    std::shared_ptr<Platform> removed = *listed;
    m_platforms.erase(listed);
    return removed;
}

void Database::SetDefaultMachineParameters(IMachineParameters const* parameters)
{
    // The database keeps its own clone, so the caller's object may change or go afterwards.
    // Platforms already added keep the machine they have.
    if (parameters == nullptr)
        m_defaultMachine.reset();
    else
        m_defaultMachine.reset(parameters->Clone());
}

void Database::AddAllUniquePartsToSet(UniquePartSet& set)
{
    // The set is not cleared first, so its earlier content stays and parts from several sources
    // can be gathered in it.
    for (auto const& part : m_uniqueParts)
        set.insert(part);
    for (auto const& platform : m_platforms)
        platform->AddAllUniquePartsToSet(set);
}

void Database::AddAllUniquePartsToSet(ConstUniquePartSet& set) const
{
    for (auto const& part : m_uniqueParts)
        set.insert(part);
    for (auto const& platform : m_platforms)
        platform->AddAllUniquePartsToSet(set);
}

namespace
{

// Appends each part once, in the order met: the own list first, then the instances platform by platform,
// so that what follows from the order (file order, the first match) never depends on addresses.
template <class Part, class Parts>
void AppendOnce(std::set<Part const*>& seen, Parts& out, std::shared_ptr<UniquePart> const& part)
{
    // The insertion reports true only for an address not met before. With own parts A, B and
    // instances of B, C, C, the output is A, B, C.
    if (part != nullptr && seen.insert(part.get()).second)
        out.push_back(part);
}

template <class Parts>
void CollectInOrder(Database::UniqueParts const& own, std::vector<std::shared_ptr<Platform>> const& platforms,
                    Parts& out)
{
    out.clear();
    std::set<UniquePart const*> seen;
    for (auto const& part : own)
        AppendOnce(seen, out, part);
    for (auto const& platform : platforms)
        for (auto const& instance : platform->GetPartInstanceList())
            AppendOnce(seen, out, instance->GetUniquePart());
}

} // namespace

void Database::GetAllUniqueParts(UniqueParts& out)
{
    CollectInOrder(m_uniqueParts, m_platforms, out);
}

void Database::GetAllUniqueParts(ConstUniqueParts& out) const
{
    CollectInOrder(m_uniqueParts, m_platforms, out);
}

void Database::KeepOwnUniquePartInstances(bool keep)
{
    if (keep)
        GetAllUniqueParts(m_uniqueParts);
    else
        m_uniqueParts.clear();
}

void Database::_OnAddUsedFeatures(QRXFeatures& features) const
{
    ConstUniqueParts parts;
    GetAllUniqueParts(parts);
    // Going through the collected list asks a unique part once, however many instances place it.
    for (auto const& part : parts)
        part->QueryQRXFeatures(features);
    for (auto const& platform : m_platforms)
        platform->QueryQRXFeatures(features);
}

void Database::_OnAddSupportedFeatures(QRXFeatures&) const {}

bool operator==(std::shared_ptr<Platform> const& held, Platform const* platform)
{
    // The standard library compares a shared_ptr only with another smart pointer or nullptr; this
    // overload lets the searches above compare it with a raw address.
    return held.get() == platform;
}

} // namespace TrevAM
