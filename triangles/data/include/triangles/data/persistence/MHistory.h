#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/persistence/MGuid.h"

#include <cstdint>
#include <string>
#include <vector>

/// The edit history of an object: one milestone per user-level edit, oldest first. Not locked: a
/// history is used by the thread that edits its object.
class MHistory : public ISAXReference
{
public:
    /// One user-level edit.
    class Milestone
    {
    public:
        /// One step of an edit.
        struct SubEvent
        {
            std::string m_header;  ///< short description of the step
            std::string m_comment; ///< free text
        };

        /// Empty texts; user, computer and application from the process-wide defaults; the
        /// current time; a new unique GUID.
        Milestone();
        Milestone(Milestone const&) = default;
        Milestone& operator=(Milestone const&) = default;

        /// Timestamp := now (seconds since the epoch).
        void _SetCurrentTime();
        /// GUID := a new unique one.
        void _SetUniqueGuid();
        /// Seconds since the epoch.
        std::int64_t GetTimestamp() const { return m_timestamp; }
        /// asctime text of the local time of the timestamp (with its trailing line feed).
        std::string GetTimeString() const;

        /// Newest first: true when this milestone is later; on equal timestamps when this key is
        /// greater, then when this comment is greater (bytes compared unsigned).
        bool operator<(Milestone const& other) const;

        std::string m_key;                 ///< kind of edit
        std::string m_header;              ///< short description
        std::string m_comment;             ///< free text
        std::int64_t m_timestamp = 0;      ///< seconds since the epoch
        std::string m_user;                ///< user name
        std::string m_computer;            ///< computer name
        std::string m_application;         ///< application name
        std::vector<SubEvent> m_subEvents; ///< steps of the edit, in order
        MStlRevisionSystem::MGuid m_guid;  ///< identifies the milestone
    };

    /// Empty, no event open.
    MHistory() = default;
    /// A copy of every milestone of `other`; no event open.
    MHistory(MHistory const& other);
    /// Replaces the milestones by copies of `other`'s; the open-event depth stays.
    MHistory& operator=(MHistory const& other);
    ~MHistory() override;

    /// Deletes every milestone.
    void ClearHistory();
    /// Appends a default milestone (see Milestone()) and returns it (owned by the history).
    Milestone* _AddMilestone();
    /// Appends a milestone with exactly these values and no sub-events; owned by the history.
    Milestone* _AddMilestoneEx(std::string const& key, std::string const& header, std::string const& comment,
                               std::int64_t timestamp, std::string const& user, std::string const& computer,
                               std::string const& application, MStlRevisionSystem::MGuid const& guid);
    /// Deletes every milestone equivalent (same timestamp, key and comment) to an older one.
    void MergeDoubleMilestones();

    /// The milestones, oldest first.
    std::vector<Milestone*> const& GetMilestones() const { return m_milestones; }
    /// Number of open top-level events.
    std::int64_t GetDepth() const { return m_depth; }

    /// Process-wide defaults for milestones made afterwards ("?" until set).
    static void SetUser(std::string const& user);
    static void SetComputerNameTrevalis(std::string const& computer);
    static void SetApplication(std::string const& application);
    static std::string GetUser();
    static std::string GetComputerName();
    static std::string GetApplication();

private:
    friend class MHistoryEvent;
    void _CopyFrom(MHistory const& other);

    std::vector<Milestone*> m_milestones;
    std::int64_t m_depth = 0;
};

/// A scoped edit: the outermost top-level event of a nested group makes a milestone, nested
/// top-level events stay silent, and sub-events attach to the open milestone.
class MHistoryEvent
{
public:
    /// Gives the key and header of an edit.
    class IKeyGen
    {
    public:
        virtual ~IKeyGen() = default;
        virtual char const* GetKey() const = 0;
        virtual std::string GetHeader() const = 0;
    };

    /// Opens a top-level event (subEvent false) or a sub-event of the open milestone.
    MHistoryEvent(MHistory& history, bool subEvent);
    /// The same, then SetWithKeyGen(keyGen).
    MHistoryEvent(MHistory& history, IKeyGen const& keyGen, bool subEvent);
    /// Closes the event: a top-level event lowers the depth by one.
    ~MHistoryEvent();
    MHistoryEvent(MHistoryEvent const&) = delete;
    MHistoryEvent& operator=(MHistoryEvent const&) = delete;

    /// Header or comment of the filled sub-event, else of the milestone; ignored when silent.
    void SetHeader(char const* header);
    void SetComment(char const* comment);
    /// User or application of the milestone; ignored by sub-events and silent events.
    void OverruleUser(char const* user);
    void OverruleApplication(char const* application);
    /// Sub-event: header := GetHeader(); milestone: key and header from the generator.
    void SetWithKeyGen(IKeyGen const& keyGen) const;

private:
    void _Init(bool subEvent);

    MHistory& m_history;
    bool m_subEvent = false;
    MHistory::Milestone* m_milestone = nullptr;
    std::size_t m_subEventIndex = 0;
    bool m_hasSubEvent = false;
};
