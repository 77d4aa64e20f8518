#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/persistence/MGuid.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include <string>

namespace MStlRevisionSystem
{

class MIDCard;

/// Writes an identity card as the children of an element its caller opens ("GlobalGuid",
/// "RevisionGuid", parent cards, history and, for a tree root, the revision relations back to its
/// committed ancestors) and reads such children back into a card and the revision database.
class MIDCardSax : public ISAXPersistHelper
{
public:
    /// `card` is not owned and must outlive the persister.
    explicit MIDCardSax(MIDCard* card);

    /// Writes the card's elements; false when the writer reported a failure.
    bool Write(MSAXWriter& writer) const override;
    /// Reads one element of the card's subtree; false refuses it (the reader skips it). A
    /// malformed GUID text, a relation that would make a derivation cycle or parent cards nested
    /// deeper than kMaxParentDepth throw MSAXError::MGenericRead.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    /// Nesting of "ParentIDCard" elements accepted when reading.
    static constexpr std::uint64_t kMaxParentDepth = 64;

    bool m_read_history = true;  ///< reading accepts "ParentIDCard" and "History"
    bool m_write_history = true; ///< writing emits parent cards, history and relations

private:
    void _AddReadRelation();

    MIDCard* m_card;
    MGlobalGuid m_global;
    MRevGuid m_revision;
    MRevGuidRelation::eType m_kind = MRevGuidRelation::eRevision;
    MRevGuid m_parent;
    MRevGuid m_child;
    unsigned short m_splitIndex = 1;
    unsigned short m_splitQuantity = 1;
    MGuid m_split;
    bool m_committed = false;
};

} // namespace MStlRevisionSystem
