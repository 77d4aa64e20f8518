// Linking part instances to their unique parts after a project file was read.

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MGuid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>

namespace TrevAM
{

namespace
{

// Turns stored GUID text into a value. Empty and unparsable text both give no value, so the caller
// simply skips that search.
template <class Guid> std::optional<Guid> ParseGuid(std::string const& text)
{
    if (text.empty())
        return std::nullopt;
    Guid guid;
    try
    {
        guid.SetString(text);
    }
    catch (std::exception const&)
    {
        // A damaged reference is no match; the instance stays unresolved for the caller to see.
        return std::nullopt;
    }
    return guid;
}

template <class Guid>
std::shared_ptr<UniquePart> FindFirst(Database::UniqueParts const& candidates, Guid const& guid)
{
    // The type of guid picks the comparison operator: a revision GUID is tested against the card's
    // revision, a global GUID against its global ID. When several candidates match, the earliest
    // in the list wins.
    auto const found = std::find_if(candidates.begin(), candidates.end(),
                                    [&guid](std::shared_ptr<UniquePart> const& part) { return part == guid; });
    return found == candidates.end() ? nullptr : *found;
}

// Links one instance by its stored reference. The revision is tried first; the global GUID is used
// only when the revision text is empty, unparsable or matched by no candidate.
void Resolve(PartInstance& instance, Database::UniqueParts const& candidates)
{
    std::shared_ptr<UniquePartReference> const reference = instance.GetUniquePartReference();
    if (reference == nullptr)
        return;
    std::shared_ptr<UniquePart> match;
    if (auto const revision = ParseGuid<MStlRevisionSystem::MRevGuid>(reference->m_revisionGuid))
        match = FindFirst(candidates, *revision);
    if (match == nullptr)
        if (auto const global = ParseGuid<MStlRevisionSystem::MGlobalGuid>(reference->m_globalGuid))
            match = FindFirst(candidates, *global);
    // The reference is kept when nothing matches, which is how AllObjectsResolved recognises the
    // instance as still open and how a later pass can try again.
    if (match == nullptr)
        return;
    instance.SetUniquePart(match);
    instance.SetUniquePartReference(nullptr);
}

// The value of a 64-bit property that exists and is not marked deleted.
std::optional<std::int64_t> Bound(PersistentProperties const& summary, char const* key)
{
    std::int64_t const* value = summary.GetProperty<std::int64_t>(key);
    return value == nullptr ? std::nullopt : std::optional<std::int64_t>(*value);
}

} // namespace

bool operator==(std::shared_ptr<UniquePart> const& held, UniquePart const* part)
{
    return held.get() == part;
}

bool operator==(std::shared_ptr<UniquePart> const& held, MStlRevisionSystem::MRevGuid const& revision)
{
    // The card is not const here because GetRevision(true) may renew its revision, so this
    // comparison can change the part's card.
    IDCard* card = held == nullptr ? nullptr : held->GetIDCard();
    return card != nullptr && static_cast<MStlRevisionSystem::MGuid const&>(card->GetRevision(true)) == revision;
}

bool operator==(std::shared_ptr<UniquePart> const& held, MStlRevisionSystem::MGlobalGuid const& id)
{
    IDCard const* card = held == nullptr ? nullptr : held->GetIDCard();
    return card != nullptr && static_cast<MStlRevisionSystem::MGuid const&>(card->GetGlobalID()) == id;
}

void _MakeDummyStl(UniquePart* part)
{
    MStlBase* mesh = part == nullptr ? nullptr : part->GetStl();
    // The last condition makes repeated passes harmless: a mesh that already got its graph is not
    // given a second one, while a part with a different mesh gets a new graph.
    if (mesh == nullptr || part->GetQRXProperties() == nullptr || part->_GetSummaryGraphMesh() == mesh)
        return;
    PersistentProperties const* summary = part->GetQRXProperties()->GetProperty<PersistentProperties>("MeshSummary");
    if (summary == nullptr)
        return;
    // All six bounds are read before the mesh is touched, so an incomplete summary leaves no
    // partial graph behind.
    std::array<std::int64_t, 6> b{};
    std::array<char const*, 6> const keys{"XMin", "XMax", "YMin", "YMax", "ZMin", "ZMax"};
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        auto const value = Bound(*summary, keys[i]);
        if (!value)
            return;
        b[i] = *value;
    }
    // The names unpack in the order of the keys array, so the two lists must be changed together.
    auto const [xMin, xMax, yMin, yMax, zMin, zMax] = b;
    // The four diagonals use each corner of the box once. For x 0 to 10, y 0 to 20 and z 0 to 5,
    // the first runs from (0, 0, 0) to (10, 20, 5) and the second from (10, 0, 0) to (0, 20, 5).
    std::array<std::array<std::int64_t, 6>, 4> const diagonals{{{xMin, yMin, zMin, xMax, yMax, zMax},
                                                               {xMax, yMin, zMin, xMin, yMax, zMax},
                                                               {xMax, yMax, zMin, xMin, yMin, zMax},
                                                               {xMin, yMax, zMin, xMax, yMin, zMax}}};
    MStlGraph* graph = mesh->GetGraphsFeature()->AddNewGraph();
    for (auto const& d : diagonals)
    {
        MStlPoint* from = mesh->AddPoint(long(d[0]), long(d[1]), long(d[2]), false);
        MStlPoint* to = mesh->AddPoint(long(d[3]), long(d[4]), long(d[5]), false);
        graph->GetEdgeList().AddEdge(from, to);
    }
    part->_SetSummaryGraphMesh(mesh);
}

void Database::ResolveUnresolvedObjects()
{
    // The candidates are collected once, before any instance is relinked. Their shares also keep a
    // unique part alive through the whole pass when an instance gives it up for another.
    UniqueParts candidates;
    GetAllUniqueParts(candidates);
    for (auto const& part : candidates)
        _MakeDummyStl(part.get());
    for (auto const& platform : m_platforms)
        for (std::size_t i = 0; i < platform->GetNumPartInstances(); ++i)
            Resolve(*platform->GetPartInstanceList()[i], candidates);
}

void Database::ResolveNotOwningUniqueParts()
{
    for (auto const& platform : m_platforms)
        for (std::size_t i = 0; i < platform->GetNumPartInstances(); ++i)
        {
            PartInstance& instance = *platform->GetPartInstanceList()[i];
            std::shared_ptr<UniquePart> const& own = instance.GetUniquePart();
            // Only instances whose unique part borrows its mesh are considered; a part that owns
            // its mesh stays as it is.
            if (own == nullptr || own->GetOwnsStl())
                continue;
            MStlBase const* mesh = own->GetStl();
            // The search goes by mesh address in the database's own list. If two instances have
            // separate borrowing parts around mesh M and the list holds part P with M, both end up
            // sharing P.
            auto const found = std::find_if(m_uniqueParts.begin(), m_uniqueParts.end(),
                                            [mesh](std::shared_ptr<UniquePart> const& part)
                                            { return part != nullptr && part->GetStl() == mesh; });
            if (found != m_uniqueParts.end())
                instance.SetUniquePart(*found);
        }
}

bool Database::AllObjectsResolved() const
{
    // Only leftover references count, so the result is also true without platforms or for
    // instances that never had a reference.
    for (auto const& platform : m_platforms)
        for (auto const& instance : platform->GetPartInstanceList())
            if (instance->GetUniquePartReference() != nullptr)
                return false;
    return true;
}

} // namespace TrevAM
