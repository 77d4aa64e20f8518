/*
 * Stores an ID card as a binary record and restores it by reading the same fields in the same
 * order. A card's parents are nested records: each is handled by a new dumper on the same file,
 * one level deeper and with its history included. Strings carry an 8-byte length, and GUIDs travel
 * as such strings. Lengths and counts taken from the file are held against the bytes left before
 * they are used. Reading fills the card section by section, so a failure keeps what was set before
 * it.
 */
#include "triangles/io/native/MStlRevisionFileIO.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MIDCard.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include <stdexcept>

namespace MStlRevisionSystem
{
namespace
{

// Smallest parent record: the fixed fields of a card (114 bytes) and an empty history (8).
constexpr unsigned long long SmallestParentRecord = 114 + 8;
// Smallest milestone: six empty strings, the time stamp and an empty GUID text.
constexpr unsigned long long SmallestMilestone = 7 * 8 + 8;

// Bytes from the current position to the end. A position past the end gives 0, because callers
// cast the result to unsigned and a negative value would become a huge allowance.
long long Remaining(MFile& file)
{
    long long const left = file.SIZE() - file.TELL();
    return left < 0 ? 0 : left;
}

// The 8-byte length is followed by the bytes without a terminator, so "abc" takes 11 bytes and an
// empty string 8.
bool WriteLongString(MFile& file, std::string const& text)
{
    unsigned long long const length = text.size();
    file.WriteInt64(&length, 1);
    file.WRITE(text.data(), text.size());
    return file.GET_RESULT() == MFile::RESULT_OK;
}

// A long string whose length is checked against what remains of the file before anything is read.
bool ReadLongString(MFile& file, std::string& text)
{
    long long const start = file.TELL();
    unsigned long long length = 0;
    if (file.ReadInt64(&length, 1) != 8 || length > static_cast<unsigned long long>(Remaining(file)))
        return false;
    // The length was read only to check it. The raw string read has to begin at the length field
    // again, hence the step back to the start.
    if (!file.SEEK(start, 0))
        return false;
    std::string read;
    if (file.READ_STRING_RAW(read) != length)
        return false;
    // Each string read is used up to its first zero byte.
    text.assign(read.c_str());
    return true;
}

bool WriteGuid(MFile& file, MGuid const& guid)
{
    return WriteLongString(file, guid.GetString(true));
}

// A text that SetString rejects with a runtime_error counts as a damaged record and gives false;
// exceptions of other types pass through to the caller.
bool ReadGuid(MFile& file, MGuid& guid)
{
    std::string text;
    if (!ReadLongString(file, text))
        return false;
    try
    {
        guid.SetString(text);
    }
    catch (std::runtime_error const&)
    {
        return false;
    }
    return true;
}

} // namespace

MIDCardBinaryDumper::MIDCardBinaryDumper(MIDCard& card, MFile* file, bool withHistory)
    : MIDCardBinaryDumper(card, file, withHistory, 0)
{
}

// Only pointers to the card and the file are kept, so both must outlive the dumper. The depth is 0
// for the outermost card and grows by one with each generation of parents.
MIDCardBinaryDumper::MIDCardBinaryDumper(MIDCard& card, MFile* file, bool withHistory, unsigned depth)
    : m_card(&card), m_file(file), m_withHistory(withHistory), m_depth(depth)
{
}

bool MIDCardBinaryDumper::Write()
{
    m_file->WriteInt32(&m_version, 1);
    bool ok = _WriteGlobalGuid() && _WriteRevisionInfo();
    // Nothing in the record tells whether a history follows. The reading dumper must be made with
    // the same flag, or it would take the history's count for the parent count.
    if (ok && m_withHistory)
        ok = _WriteHistory();
    return ok && _WriteParentIDCards();
}

bool MIDCardBinaryDumper::_WriteGlobalGuid()
{
    // The counter is written as 0; reading consumes its four bytes and drops the value.
    std::uint32_t const counter = 0;
    m_file->WriteInt32(&counter, 1);
    return WriteGuid(*m_file, m_card->GetGlobalID());
}

bool MIDCardBinaryDumper::_WriteRevisionInfo()
{
    MRevGuid const revision = m_card->GetRevision(false);
    // The number is stored beside the GUID text and set again after the text is parsed. A negative
    // number survives the casts: -1 is stored as 4294967295 and read back as -1.
    std::uint32_t const number = static_cast<std::uint32_t>(revision.GetNumber());
    m_file->WriteInt32(&number, 1);
    bool ok = WriteGuid(*m_file, revision);
    bool const valid = m_card->IsRevisionValid();
    bool const committed = MRevDatabase::IsCommitted(revision);
    // An uncommitted revision still writes an ID, 0, so that the record has the same layout in
    // both cases.
    std::uint32_t const committedId = committed ? MRevDatabase::GetCommittedID(revision) : 0;
    m_file->WRITE(&valid, 1);
    m_file->WRITE(&committed, 1);
    m_file->WriteInt32(&committedId, 1);
    return ok && m_file->GET_RESULT() == MFile::RESULT_OK;
}

bool MIDCardBinaryDumper::_WriteHistory()
{
    return WriteHistory(m_card->GetHistory(), m_file);
}

bool MIDCardBinaryDumper::_WriteParentIDCards()
{
    std::uint32_t const count = static_cast<std::uint32_t>(m_card->GetParentIDCards().size());
    m_file->WriteInt32(&count, 1);
    bool ok = m_file->GET_RESULT() == MFile::RESULT_OK;
    // After the first failure the loop runs on without writing further parents, since ok stays
    // false.
    for (auto const& parent : m_card->GetParentIDCards())
        ok = ok && MIDCardBinaryDumper(*parent, m_file, true, m_depth + 1).Write();
    return ok;
}

bool MIDCardBinaryDumper::Read()
{
    std::int32_t version = 0;
    // The version is read and not compared with anything.
    if (m_file->ReadInt32(&version, 1) != 4)
        return false;
    if (!_ReadGlobalGuid() || !_ReadRevisionInfo())
        return false;
    if (m_withHistory && !_ReadHistory())
        return false;
    return _ReadParentIDCards();
}

bool MIDCardBinaryDumper::_ReadGlobalGuid()
{
    std::uint32_t counter = 0;
    if (m_file->ReadInt32(&counter, 1) != 4)
        return false;
    MGlobalGuid id;
    if (!ReadGuid(*m_file, id))
        return false;
    m_card->SetGlobalID(id);
    return true;
}

bool MIDCardBinaryDumper::_ReadRevisionInfo()
{
    std::uint32_t number = 0;
    if (m_file->ReadInt32(&number, 1) != 4)
        return false;
    MRevGuid revision;
    if (!ReadGuid(*m_file, revision))
        return false;
    revision.SetNumber(static_cast<std::int32_t>(number));
    bool valid = false;
    bool committed = false;
    std::uint32_t committedId = 0;
    if (m_file->READ(&valid, 1) != 1 || m_file->READ(&committed, 1) != 1 ||
        m_file->ReadInt32(&committedId, 1) != 4)
        return false;
    // The card is changed only once all fields of this section have been read.
    m_card->SetRevision(revision, valid, false);
    // The committed state lives in the revision database, not in the card. A false flag leaves an
    // entry that is already there as it is.
    if (committed)
        MRevDatabase::SetCommitted(revision, committedId);
    return true;
}

bool MIDCardBinaryDumper::_ReadHistory()
{
    return ReadHistory(m_card->GetHistory(), m_file);
}

bool MIDCardBinaryDumper::_ReadParentIDCards()
{
    std::uint32_t count = 0;
    if (m_file->ReadInt32(&count, 1) != 4)
        return false;
    // The old parents go before the count is judged, so a refused count leaves the card with none.
    m_card->ClearParentIDCards();
    if (count == 0)
        return true;
    // The depth limit bounds the recursion; a card at the limit is still accepted if it has no
    // parents, because a count of 0 has returned above. The size check bounds the loop: with 300
    // bytes left, 300 / 122 allows 2 parents, and a count of 3 is refused.
    if (m_depth >= MaxParentDepth || count > static_cast<unsigned long long>(Remaining(*m_file)) / SmallestParentRecord)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The parent belongs to the card before its record is read, so a failure inside it leaves
        // a partly filled parent behind.
        MIDCard* parent = m_card->_AddParentIDCard();
        if (!MIDCardBinaryDumper(*parent, m_file, true, m_depth + 1).Read())
            return false;
    }
    return true;
}

bool WriteTimeT(MFile& file, long& time)
{
    file.WRITE(&time, 1);
    return file.GET_RESULT() == MFile::RESULT_OK;
}

bool ReadTimeT(MFile& file, long& time)
{
    // READ counts elements, so one time stamp gives 1, while ReadInt32 and ReadInt64 are compared
    // with byte counts, 4 and 8.
    return file.READ(&time, 1) == 1;
}

// The time stamp stands between the comment and the user. ReadHistory relies on exactly this
// order, as the fields carry no marks of their own.
bool WriteHistory(MHistory const& history, MFile* file)
{
    auto const& milestones = history.GetMilestones();
    unsigned long long const count = milestones.size();
    file->WriteInt64(&count, 1);
    bool ok = file->GET_RESULT() == MFile::RESULT_OK;
    for (MHistory::Milestone const* m : milestones)
    {
        long timestamp = static_cast<long>(m->m_timestamp);
        ok = ok && WriteLongString(*file, m->m_key) && WriteLongString(*file, m->m_header) &&
             WriteLongString(*file, m->m_comment) && WriteTimeT(*file, timestamp) &&
             WriteLongString(*file, m->m_user) && WriteLongString(*file, m->m_computer) &&
             WriteLongString(*file, m->m_application) && WriteGuid(*file, m->m_guid);
    }
    return ok;
}

bool ReadHistory(MHistory& history, MFile* file)
{
    history.ClearHistory();
    unsigned long long count = 0;
    // A milestone takes at least 7 * 8 + 8 = 64 bytes, so 640 bytes left allow a count of 10 at
    // most.
    if (file->ReadInt64(&count, 1) != 8 || count > static_cast<unsigned long long>(Remaining(*file)) / SmallestMilestone)
        return false;
    for (unsigned long long i = 0; i < count; ++i)
    {
        std::string key, header, comment, user, computer, application;
        long timestamp = 0;
        MGuid guid;
        if (!ReadLongString(*file, key) || !ReadLongString(*file, header) || !ReadLongString(*file, comment) ||
            !ReadTimeT(*file, timestamp) || !ReadLongString(*file, user) || !ReadLongString(*file, computer) ||
            !ReadLongString(*file, application) || !ReadGuid(*file, guid))
            return false;
        // A milestone is added only when all its fields were read. Those added before a failure
        // stay in the history.
        history._AddMilestoneEx(key, header, comment, timestamp, user, computer, application, guid);
    }
    return true;
}

} // namespace MStlRevisionSystem
