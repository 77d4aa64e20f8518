#pragma once

#include "am/common/objects/ObjectPersistence.h"
#include "am/common/objects/QRXFileContexts.h"

#include <memory>
#include <string>

namespace TrevAM
{

class Assembly;
class AssemblyComponent;
class AssemblySubComponents;

/// The fixed GUIDs that components read without "Guid" get, by their depth-first position (0: the main
/// component).
extern char const* const FixedComponentGuids[20];

/// Binary records of nested components go at most this deep; a deeper record is a format error.
constexpr int kMaxAssemblyNesting = 64;

/// Reads an assembly: the content of "AssemblyInfo" (pushed with PushTagHandlerHelper), or its binary
/// record (tag 0, object part, comments, main component, tag 255).
class AssemblySaxRead : public ISAXPersistHelper, public IUndoPersistRead, public QRXFileObjectRead
{
public:
    AssemblySaxRead(Assembly* assembly, QRXFileContextRead const& context);
    ~AssemblySaxRead() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override { m_object->HandleEndTag(tag); }
    void ResolveReferences(MSAXReader&) override {}
    ISAXReference* GetObjectReference() override { return nullptr; }

protected:
    /// False for a wrong start or end tag or a damaged nested record (stops at once).
    bool _ReadFileIO() override;

private:
    Assembly* m_assembly;
    std::unique_ptr<ObjectSaxRead> m_object;
};

/// Writes an assembly's element content or binary record.
class AssemblySaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public QRXFileObjectWrite
{
public:
    AssemblySaxWrite(Assembly const* assembly, QRXFileContextWrite const& context);
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    Assembly const* m_assembly;
};

/// Reads a component element ("MainComponent", "Component", "SubComponent") or record. When destroyed
/// with the context's replace-at-load option set, marks the component to adopt its pre-processed shape.
class AssemblyComponentSaxRead : public ISAXPersistHelper, public IUndoPersistRead, public QRXFileObjectRead
{
public:
    AssemblyComponentSaxRead(AssemblyComponent* component, QRXFileContextRead const& context, int depth = 0);
    ~AssemblyComponentSaxRead() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override { m_object->HandleEndTag(tag); }
    void ResolveReferences(MSAXReader&) override {}
    ISAXReference* GetObjectReference() override { return nullptr; }

protected:
    bool _ReadFileIO() override;

private:
    AssemblyComponent* m_component;
    std::unique_ptr<ObjectSaxRead> m_object;
    int m_depth;
};

/// Writes a component element's content or record.
class AssemblyComponentSaxWrite : public ISAXPersistHelper,
                                  public IUndoPersistWrite,
                                  public QRXFileObjectWrite
{
public:
    AssemblyComponentSaxWrite(AssemblyComponent const* component, QRXFileContextWrite const& context,
                              int depth = 0);
    /// False when nesting passes kMaxAssemblyNesting or an element failed.
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    AssemblyComponent const* m_component;
    int m_depth;
};

/// Reads "SubComponent" elements (appended) or a list record (a 64-bit count and the records; the
/// components are kept when the count matches).
class AssemblySubComponentsSaxRead : public ISAXPersistHelper,
                                     public IUndoPersistRead,
                                     public QRXFileObjectRead
{
public:
    AssemblySubComponentsSaxRead(AssemblySubComponents* list, QRXFileContextRead const& context,
                                 int depth = 0);
    /// Throws TrevSDK::FileIO::MSAXError::MGenericRead when nesting passes kMaxAssemblyNesting.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    /// False for a count larger than the rest of the file can hold, too deep a nesting or a damaged
    /// record (stops at once).
    bool _ReadFileIO() override;

private:
    AssemblySubComponents* m_list;
    int m_depth;
};

/// Writes the "SubComponent" elements or the list record.
class AssemblySubComponentsSaxWrite : public ISAXPersistHelper,
                                      public IUndoPersistWrite,
                                      public QRXFileObjectWrite
{
public:
    AssemblySubComponentsSaxWrite(AssemblySubComponents const* list, QRXFileContextWrite const& context,
                                  int depth = 0);
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    AssemblySubComponents const* m_list;
    int m_depth;
};

} // namespace TrevAM
