/*
 * Adds entries to an MHistory while event objects are alive. The outermost plain event creates a
 * milestone, plain events nested in it add none, and sub-events append an entry to the newest
 * milestone. The history's m_depth counts the open plain events, raised on construction and
 * lowered on destruction, so the history must outlive its events.
 */
#include "triangles/data/persistence/MHistory.h"

MHistoryEvent::MHistoryEvent(MHistory& history, bool subEvent) : m_history(history)
{
    _Init(subEvent);
}

MHistoryEvent::MHistoryEvent(MHistory& history, IKeyGen const& keyGen, bool subEvent) : m_history(history)
{
    _Init(subEvent);
    SetWithKeyGen(keyGen);
}

void MHistoryEvent::_Init(bool subEvent)
{
    m_subEvent = subEvent;
    if (!subEvent)
    {
        // Nested events still raise the depth: three plain events inside one another bring it to 3
        // but create one milestone.
        if (m_history.m_depth++ == 0)
            m_milestone = m_history._AddMilestone();
        return;
    }
    // With no plain event open, the last milestone belongs to a finished operation and must not
    // gain sub-events.
    if (m_history.m_depth > 0 && !m_history.m_milestones.empty())
    {
        m_milestone = m_history.m_milestones.back();
        m_milestone->m_subEvents.emplace_back();
        // An index stays right when later sub-events make the list grow.
        m_subEventIndex = m_milestone->m_subEvents.size() - 1;
        m_hasSubEvent = true;
    }
}

MHistoryEvent::~MHistoryEvent()
{
    // Sub-events did not raise the depth, so they must not lower it.
    if (!m_subEvent && m_history.m_depth > 0)
        --m_history.m_depth;
}

void MHistoryEvent::SetHeader(char const* header)
{
    if (m_milestone == nullptr || header == nullptr)
        return;
    if (m_hasSubEvent)
        m_milestone->m_subEvents[m_subEventIndex].m_header = header;
    else
        m_milestone->m_header = header;
}

void MHistoryEvent::SetComment(char const* comment)
{
    if (m_milestone == nullptr || comment == nullptr)
        return;
    if (m_hasSubEvent)
        m_milestone->m_subEvents[m_subEventIndex].m_comment = comment;
    else
        m_milestone->m_comment = comment;
}

void MHistoryEvent::OverruleUser(char const* user)
{
    if (m_milestone != nullptr && !m_hasSubEvent && user != nullptr)
        m_milestone->m_user = user;
}

void MHistoryEvent::OverruleApplication(char const* application)
{
    if (m_milestone != nullptr && !m_hasSubEvent && application != nullptr)
        m_milestone->m_application = application;
}

void MHistoryEvent::SetWithKeyGen(IKeyGen const& keyGen) const
{
    if (m_milestone == nullptr)
        return;
    if (m_hasSubEvent)
    {
        // A sub-event takes just the header; the key belongs to the milestone.
        m_milestone->m_subEvents[m_subEventIndex].m_header = keyGen.GetHeader();
        return;
    }
    char const* key = keyGen.GetKey();
    m_milestone->m_key = key != nullptr ? key : "";
    m_milestone->m_header = keyGen.GetHeader();
}
