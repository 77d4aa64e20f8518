#pragma once

/// A record type that converts itself to and from a fixed-size byte record,
/// so that MFile::READ and MFile::WRITE move arrays of records in one transfer.
/// Objects are not deleted through this interface.
class MFilePart
{
public:
    /// The part that stands for record `index` of the array (not owned).
    virtual MFilePart* GET_PART(unsigned long index) = 0;
    /// Bytes of one record in the file.
    virtual unsigned long GET_PART_SIZE() = 0;
    /// Takes the bytes of one record as read from the file; the base does nothing.
    virtual void SWAP_IN(unsigned char* record);
    /// Writes this record's GET_PART_SIZE() bytes into `record` (which arrives
    /// zeroed); the base does nothing.
    virtual void SWAP_OUT(unsigned char* record);

protected:
    ~MFilePart() = default;
};
