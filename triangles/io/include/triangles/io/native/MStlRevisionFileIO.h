#pragma once

#include "triangles/io/native/MStlFileIO.h"

#include <cstdint>

class MFile;
class MHistory;

namespace MStlRevisionSystem
{

class MIDCard;

/// The binary record of an identity card, shared by the native mesh file and the undo records:
/// version (i32, 1), a global-id counter (u32, 0), the global id as GUID text, the revision number
/// (u32), the revision as GUID text, the revision-valid and committed flags (a byte each), the
/// committed id (u32), the history block when asked for, the parent count (u32) and one record per
/// parent card (each with its history). GUID texts are long strings of the braced upper-case form.
/// Holds pointers only; the card and the file must outlive the dumper.
class MIDCardBinaryDumper
{
public:
    /// Parent cards deeper than this below the card being read make the record invalid.
    static constexpr unsigned MaxParentDepth = 32;

    /// `file` must be open (for writing or reading); `withHistory` adds the card's edit history.
    MIDCardBinaryDumper(MIDCard& card, MFile* file, bool withHistory);

    /// Writes the card record. False when the file reports a failed write.
    bool Write();
    /// Reads a card record into the card (its parents are replaced). False on a short read, a count
    /// or length beyond what remains of the file, an unparsable GUID text or parents nested deeper
    /// than MaxParentDepth; the card then holds what was read before the fault.
    bool Read();
    MIDCard& GetIDCard() const { return *m_card; }

private:
    MIDCardBinaryDumper(MIDCard& card, MFile* file, bool withHistory, unsigned depth);
    bool _WriteGlobalGuid();
    bool _WriteRevisionInfo();
    bool _WriteHistory();
    bool _WriteParentIDCards();
    bool _ReadGlobalGuid();
    bool _ReadRevisionInfo();
    bool _ReadHistory();
    bool _ReadParentIDCards();

    std::int32_t m_version = 1;
    MIDCard* m_card;
    MFile* m_file;
    bool m_withHistory;
    unsigned m_depth = 0;
};

/// Writes an edit history: the u64 milestone count, then per milestone Key, Header, Comment (long
/// strings), the time stamp (8 bytes), User, Computer, Application (long strings) and the GUID text.
/// Sub-events are not part of it. False when the file reports a failed write.
bool WriteHistory(MHistory const& history, MFile* file);
/// Empties `history` and reads one written by WriteHistory. False on a short read, a count or length
/// beyond what remains or an unparsable GUID text (milestones read before stay).
bool ReadHistory(MHistory& history, MFile* file);
/// A time_t as 8 raw bytes.
bool WriteTimeT(MFile& file, long& time);
bool ReadTimeT(MFile& file, long& time);

/// The plugin section "RevisionInfo": the mesh's identity card without history (the mesh's history
/// has its own section) and with its parent cards. Saving gives a mesh without a card a new one.
class MRevisionFileIO : public MStlFileIOPlugin
{
public:
    /// Registers the plugin with order 0.
    MRevisionFileIO();
    std::string GetTypeString() const override;
    void SavePlugin(MStlBase& mesh, MStlFileIO& io) override;
    void LoadPlugin(MStlBase& mesh, MStlFileIO& io) override;
};

} // namespace MStlRevisionSystem
