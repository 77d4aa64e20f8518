#pragma once

#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/persistence/MSaxStlOptions.h"

#include <string>
#include <vector>

class MStlBase;
class MSAXReader;
class MSAXWriter;

// A mesh dependency that persists itself as one element of the mesh's tag stream. It registers with its
// mesh's dependency persistence registry for its lifetime.
class IStlDependencySax : public IStlDependency
{
public:
    explicit IStlDependencySax(MStlBase* mesh);
    ~IStlDependencySax() override;

    // When the tag is this dependency's, pushes its tag handler and answers true.
    virtual bool HandleDependencyTagSax(std::string const& tag, MSAXReader& reader,
                                        MSaxStlOptions const& options);
    // The element name; empty for a dependency that writes nothing.
    virtual std::string GetDependencyTagSax() const = 0;
    // Pushes the handler that reads the element's content; answers whether it did.
    virtual bool PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const& options) = 0;
    // Writes the element's content; false on failure.
    virtual bool WriteSax(MSAXWriter& writer, MSaxStlOptions const& options) const = 0;
};

// A process-wide parser bound to one tag: it makes the dependency of its kind on a mesh when the element
// is read. Registered for its lifetime (static objects of the defining libraries).
class IStlDependencySaxParser
{
public:
    explicit IStlDependencySaxParser(std::string const& tag);
    virtual ~IStlDependencySaxParser();
    IStlDependencySaxParser(IStlDependencySaxParser const&) = delete;
    IStlDependencySaxParser& operator=(IStlDependencySaxParser const&) = delete;

    virtual bool RemoveDependency(IStlDependencySax*) { return false; }
    // For its own tag: the mesh's dependency (made when missing) pushes its handler; false otherwise.
    virtual bool HandleDependencyTagSax(std::string const& tag, MSAXReader& reader, MStlBase* mesh,
                                        MSaxStlOptions const& options);
    std::string const& GetTag() const { return _tag; }

protected:
    // The mesh's dependency of the parser's kind, made when missing.
    virtual IStlDependencySax* _CreateDependency(MStlBase* mesh) = 0;

private:
    std::string _tag;
};

// The per-mesh list of dependency persisters: writes one element per persister and routes unknown child
// elements of a mesh element to the parsers and persisters that know them. Not locked: one thread works on
// a mesh, and parsers register during static initialisation.
class MStlBaseDependenciesSax
{
public:
    explicit MStlBaseDependenciesSax(MStlBase* mesh) : _mesh(mesh) {}
    MStlBaseDependenciesSax(MStlBaseDependenciesSax const&) = delete;
    MStlBaseDependenciesSax& operator=(MStlBaseDependenciesSax const&) = delete;

    void Register(IStlDependencySax* persister) { _persisters.push_back(persister); }
    // Removes the first entry equal to it; nothing when not listed.
    void Unregister(IStlDependencySax* persister);
    static void Register(IStlDependencySaxParser* parser);
    static void Unregister(IStlDependencySaxParser* parser);
    static std::vector<IStlDependencySaxParser*>& _GetAllParsers();

    // One element per persister with a tag, in registration order; false when any write failed (all are
    // written).
    bool WriteDependenciesSax(MSAXWriter& writer, MSaxStlOptions const& options) const;
    // Parsers first, then persisters; false when nobody takes the element.
    bool HandleDependencyTagSax(std::string const& tag, MSAXReader& reader, MSaxStlOptions const& options);

    std::size_t GetNumPersisters() const { return _persisters.size(); }

private:
    MStlBase* _mesh;
    std::vector<IStlDependencySax*> _persisters;
};
