#pragma once

#include "am/common/objects/QRXFileContexts.h"
#include "fileio/sax/ISAXPersist.h"

#include <string>

class MFile;
class MStlFileIO;

namespace TrevAM
{

class Object;

/// The shared state of the undo helpers: the native mesh file object the record goes through and
/// its open file. An undo object given an `MFile` owns the `MStlFileIO` it makes for it.
class IUndoPersist
{
public:
    IUndoPersist() = default;
    virtual ~IUndoPersist();
    IUndoPersist(IUndoPersist const&) = delete;
    IUndoPersist& operator=(IUndoPersist const&) = delete;

protected:
    void _Attach(MStlFileIO& io) const;
    void _Attach(MFile& file) const;

    mutable MStlFileIO* m_fileIO = nullptr;
    mutable MFile* m_file = nullptr;
    mutable bool m_ownsFileIO = false;
};

/// Reads an object's undo record.
class IUndoPersistRead : public virtual IUndoPersist
{
public:
    /// Reads the record through `io`'s file (not owned). Returns _ReadFileIO().
    bool ReadFileIO(MStlFileIO& io);
    /// Reads the record from `file` through a file object owned by this reader.
    bool ReadFileIO(MFile& file);

protected:
    /// Reads the record from m_file; false on a short or damaged record.
    virtual bool _ReadFileIO() = 0;
    /// A 16-bit length and that many bytes; `text` becomes empty when the read fails (false).
    bool _ReadString(std::string& text);
    /// Reads one byte; true when it equals `expected`.
    bool _ReadTag(unsigned char expected);
};

/// Writes an object's undo record.
class IUndoPersistWrite : public virtual IUndoPersist
{
public:
    bool WriteFileIO(MStlFileIO& io) const;
    bool WriteFileIO(MFile& file) const;

protected:
    /// Writes the record to m_file; false when it cannot be stored or the file failed.
    virtual bool _WriteFileIO() const = 0;
    /// The 16-bit length and the bytes; false for a text over 65,535 bytes (nothing written).
    bool _WriteString(std::string const& text) const;
    void _WriteTag(unsigned char tag) const;
};

/// Reads the common part of an object: the SAX elements "Name", "IDCard" and "Properties" inside
/// the derived object's element, and the undo record of the base (name with a 16-bit length, a
/// property flag and block, a card flag and block with its history).
class ObjectSaxRead : public ISAXPersistHelper, public IUndoPersistRead
{
public:
    /// `object` is not owned and must outlive the reader.
    explicit ObjectSaxRead(Object* object) : m_object(object) {}
    /// "Name", "Properties" (when the object has a set) and "IDCard" (when it has a card).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// At the end of "Properties": the object's _OnSaxReadPropertiesEnd.
    void HandleEndTag(std::string const& tag) override;
    ISAXReference* GetObjectReference() override { return nullptr; }

protected:
    /// A property or card block for an object without set or card is read into a scratch object and
    /// dropped, so that the records after it stay aligned.
    bool _ReadFileIO() override;

private:
    Object* m_object;
};

/// Writes the common part of an object (see ObjectSaxRead). Callers copy their file-wide write
/// context into the QRXFileObjectWrite base before writing.
class ObjectSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public QRXFileObjectWrite
{
public:
    explicit ObjectSaxWrite(Object const* object) : m_object(object) {}
    /// "Name" (when not empty), "IDCard" (without parents, history and relations when the context's
    /// identityOnly is set) and "Properties" in the element form. False when the card or the set
    /// failed; errors of the SAX layer pass through.
    bool Write(MSAXWriter& writer) const override;

protected:
    /// False for a name over 65,535 bytes or a failed file.
    bool _WriteFileIO() const override;

private:
    Object const* m_object;
};

} // namespace TrevAM
