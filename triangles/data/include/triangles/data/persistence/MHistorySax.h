#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <string>

class MHistory;

/// Writes and reads a history's milestones ("Milestones" element content). Reading appends to
/// what the history holds; when the persister is released, equivalent milestones are merged.
class MHistorySax : public ISAXPersistHelper
{
public:
    /// `history` is not owned and must outlive the persister.
    explicit MHistorySax(MHistory* history);
    /// Merges equivalent milestones of the history (MHistory::MergeDoubleMilestones).
    ~MHistorySax() override;

    /// One "Milestones" element with a "Milestone" per milestone; false when the writer failed.
    bool Write(MSAXWriter& writer) const override;
    /// Reads one element of the history's content. Elements that have no milestone or sub-event
    /// to go to are refused (false). A malformed "Guid" text throws MSAXError.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The history.
    ISAXReference* GetObjectReference() override;

private:
    MHistory* m_history;
};
