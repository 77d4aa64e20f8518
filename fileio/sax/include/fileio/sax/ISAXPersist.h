#pragma once

#include <string>

class MSAXReader;
class MSAXWriter;

/// What a reference between persisted objects points at. The writer
/// identifies an object by this pointer; the reader maps ids back to it.
class ISAXReference
{
public:
    virtual ~ISAXReference() = default;
};

/// The interface of every object that takes part in reading or writing a
/// structured file. A reader offers each element of the object's content to
/// HandleTag; a writer calls Write. Every hook has a harmless default except
/// GetObjectReference.
class ISAXPersistBase
{
public:
    virtual ~ISAXPersistBase() = default;

    /// Called when the object becomes the tag handler of an element.
    virtual void SetDefaults() {}

    /// One element of the object's content, named `tag`. Read the element's
    /// text, attributes and blob through `reader` from inside this call, and
    /// push a child handler there when the children belong to another object.
    /// Returns whether the element's content is to be read (false skips it).
    virtual bool HandleTag(std::string const& tag, MSAXReader& reader)
    {
        (void)tag;
        (void)reader;
        return false;
    }

    /// The end of an element that this object handled with HandleTag.
    virtual void HandleEndTag(std::string const& tag) { (void)tag; }

    /// After the stream has been read, for objects registered with the
    /// reader's AddToReferenceResolver: turn stored ids into objects here.
    virtual void ResolveReferences(MSAXReader& reader) { (void)reader; }

    /// For helpers, when the reader's InitHelpersAfterLoading runs.
    virtual void InitAfterLoading() {}

    /// Writes the object's elements; returns success.
    virtual bool Write(MSAXWriter& writer) const
    {
        (void)writer;
        return true;
    }

    /// The reference that stands for this object (null for helpers).
    virtual ISAXReference* GetObjectReference() = 0;

    /// Tells the object the id read from its "id" element.
    virtual void SetObjectId(unsigned id) { (void)id; }
};

/// A persistable object that others may reference: its reference is its own
/// ISAXReference part.
class ISAXPersist : public ISAXPersistBase, public virtual ISAXReference
{
public:
    ISAXReference* GetObjectReference() override { return this; }
};

/// A temporary tag handler that an object creates while reading and hands to
/// the reader (PushTagHandlerHelper), which owns it from then on. A helper
/// cannot be referenced.
class ISAXPersistHelper : public ISAXPersist
{
public:
    ISAXReference* GetObjectReference() override { return nullptr; }
};
