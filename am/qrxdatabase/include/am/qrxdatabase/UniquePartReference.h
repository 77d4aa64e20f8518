#pragma once

#include <memory>
#include <string>

class MStlBase;

namespace MStlRevisionSystem
{
class MGlobalGuid;
class MRevGuid;
} // namespace MStlRevisionSystem

namespace TrevAM
{

class UniquePart;

/// What a part instance knows of a unique part that it could not be linked to while its file was read:
/// the texts of the part's identity-card GUIDs and its name. The database's resolution pass links the
/// instance to the unique part whose card matches and drops the reference.
class UniquePartReference
{
public:
    UniquePartReference() = default;

    std::string m_revisionGuid; ///< braced text of the referenced part's revision GUID; may be empty
    std::string m_globalGuid;   ///< braced text of the referenced part's global GUID; may be empty
    std::string m_name;         ///< the referenced part's name, kept for writing back, never matched
};

/// True when `held` holds exactly `part`.
bool operator==(std::shared_ptr<UniquePart> const& held, UniquePart const* part);
/// True when the current revision of the held part's identity card (renewed first when it is not valid)
/// equals `revision` in all 16 bytes. False for an empty pointer or a part without a card.
bool operator==(std::shared_ptr<UniquePart> const& held, MStlRevisionSystem::MRevGuid const& revision);
/// True when the global GUID of the held part's identity card equals `id` in all 16 bytes.
bool operator==(std::shared_ptr<UniquePart> const& held, MStlRevisionSystem::MGlobalGuid const& id);

/// Gives the part's mesh the four space diagonals of its stored "MeshSummary" box as a new graph, so that
/// the mesh spans the stored extent even when its triangles were not stored. Nothing without a mesh, without
/// a complete summary, or when the graph was already made for this mesh.
void _MakeDummyStl(UniquePart* part);

} // namespace TrevAM
