#pragma once

#include <string>

class MFile;
class MSAXReader;
class MSAXWriter;

/// One typed value of a property set. A value knows its type name, copies,
/// compares and merges itself, carries a deleted mark and writes and reads its
/// structured-file encoding.
class IPersistentProperty
{
public:
    virtual ~IPersistentProperty() = default;

    /// A new copy, owned by the caller, with the same deleted mark.
    virtual IPersistentProperty* Clone() const = 0;
    /// True when `other` holds a value of the same type that compares equal;
    /// deleted marks are not compared.
    virtual bool IsEqual(IPersistentProperty const& other) = 0;
    /// Takes the value (or merges the nested set) and the deleted mark of
    /// `other`; does nothing when `other` is of another type.
    virtual void MergeWith(IPersistentProperty const& other) = 0;
    virtual bool IsDeleted() const = 0;
    virtual void SetDeleted(bool deleted) = 0;
    /// Writes the value into the open element of `writer`; returns success.
    virtual bool WriteValue(MSAXWriter& writer) const = 0;
    /// Reads the value from the current element of `reader`; false when the
    /// element was not taken (an empty text for a number, for instance).
    virtual bool HandleValue(MSAXReader& reader) = 0;
    /// The type name stored in files ("bool", "integer", "Properties", ...).
    virtual std::string GetType() const = 0;
};

/// The binary undo form of a value.
class IPersistentPropertyUndo
{
public:
    virtual ~IPersistentPropertyUndo() = default;

    /// Writes the value; false when it cannot be stored in its field widths
    /// or the file failed.
    virtual bool _Write(MFile& file) const = 0;
    /// Reads the value; false on a short or malformed record.
    virtual bool _Read(MFile& file) = 0;
};

/// A value that can merge another value of its kind into itself.
class IMergeablePropertyValue
{
public:
    virtual ~IMergeablePropertyValue() = default;

    /// Merges `other` into this value; `overwrite` decides whether entries
    /// present on both sides take the other's state.
    virtual void MergeWith(IMergeablePropertyValue const& other, bool overwrite) = 0;
};
