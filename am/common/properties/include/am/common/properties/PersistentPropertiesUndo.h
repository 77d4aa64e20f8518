#pragma once

#include "am/common/properties/PersistentProperties.h"

class MFile;

/// Writes a set in the undo form, in the file's byte order:
///   count     4 bytes unsigned, entries including deleted ones
///   per entry name (16-bit length, bytes), type name (same form),
///             deleted (1 byte, 1 or 0), the value's own undo form
class PersistentPropertiesUndoWrite
{
public:
    /// Neither is owned; both must outlive the object.
    PersistentPropertiesUndoWrite(PersistentProperties const* set, MFile& file);

    /// False when a name, type or value cannot be stored in its fields (a
    /// name over 65535 bytes, an integer outside 32 bits) or the file failed.
    /// What was written up to the failure stays in the file.
    bool Write();

private:
    PersistentProperties const* m_set;
    MFile& m_file;
};

/// Reads the undo form into a set.
class PersistentPropertiesUndoRead
{
public:
    /// Neither is owned; both must outlive the object.
    PersistentPropertiesUndoRead(PersistentProperties* set, MFile& file);

    /// Empties the set and reads into it. False on a short record, a count
    /// larger than the rest of the file can hold, or a type no creator knows;
    /// the set then holds the entries read before the failure.
    bool Read();

private:
    PersistentProperties* m_set;
    MFile& m_file;
};
