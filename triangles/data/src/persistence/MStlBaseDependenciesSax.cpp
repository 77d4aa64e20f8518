/*
 * Connects the dependency objects of a mesh with the SAX elements that store them. Each mesh has a
 * list of persisters, and one list of parsers is shared by all meshes; constructors enter an
 * object and destructors take it out. Writing goes through the persisters alone. Reading offers a
 * tag to the parsers first, which can create the dependency, and then to the persisters already
 * there.
 */
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

IStlDependencySax::IStlDependencySax(MStlBase* mesh) : IStlDependency(mesh)
{
    // Runs before the derived part exists, so Register cannot count on overrides such as
    // GetDependencyTagSax yet.
    if (mesh != nullptr)
        mesh->GetDependenciesSax().Register(this);
}

IStlDependencySax::~IStlDependencySax()
{
    if (_mesh != nullptr)
        _mesh->GetDependenciesSax().Unregister(this);
}

bool IStlDependencySax::HandleDependencyTagSax(std::string const& tag, MSAXReader& reader,
                                               MSaxStlOptions const& options)
{
    if (tag != GetDependencyTagSax())
        return false;
    PushTagHandlerSax(reader, options);
    return true;
}

IStlDependencySaxParser::IStlDependencySaxParser(std::string const& tag) : _tag(tag)
{
    MStlBaseDependenciesSax::Register(this);
}

IStlDependencySaxParser::~IStlDependencySaxParser()
{
    MStlBaseDependenciesSax::Unregister(this);
}

bool IStlDependencySaxParser::HandleDependencyTagSax(std::string const& tag, MSAXReader& reader,
                                                     MStlBase* mesh, MSaxStlOptions const& options)
{
    if (tag != _tag)
        return false;
    // A dependency newly built for this mesh enters itself in the mesh's list through its
    // constructor. Without one the answer is false and the search goes on.
    IStlDependencySax* dependency = _CreateDependency(mesh);
    return dependency != nullptr && dependency->PushTagHandlerSax(reader, options);
}

void MStlBaseDependenciesSax::Unregister(IStlDependencySax* persister)
{
    auto it = std::find(_persisters.begin(), _persisters.end(), persister);
    if (it != _persisters.end())
        _persisters.erase(it);
}

std::vector<IStlDependencySaxParser*>& MStlBaseDependenciesSax::_GetAllParsers()
{
    // Built on first use, so parsers that are static objects in other source files can register in
    // any initialisation order, and the list outlives them.
    static std::vector<IStlDependencySaxParser*> parsers;
    return parsers;
}

void MStlBaseDependenciesSax::Register(IStlDependencySaxParser* parser)
{
    _GetAllParsers().push_back(parser);
}

void MStlBaseDependenciesSax::Unregister(IStlDependencySaxParser* parser)
{
    auto& parsers = _GetAllParsers();
    auto it = std::find(parsers.begin(), parsers.end(), parser);
    if (it != parsers.end())
        parsers.erase(it);
}

bool MStlBaseDependenciesSax::WriteDependenciesSax(MSAXWriter& writer, MSaxStlOptions const& options) const
{
    bool ok = true;
    for (IStlDependencySax const* persister : _persisters)
    {
        std::string const tag = persister->GetDependencyTagSax();
        if (tag.empty())
            continue;
        MSAXTagWriter element(writer, tag.c_str());
        // A failure is kept for the result, but the remaining persisters are still written.
        if (!persister->WriteSax(writer, options))
            ok = false;
    }
    return ok;
}

bool MStlBaseDependenciesSax::HandleDependencyTagSax(std::string const& tag, MSAXReader& reader,
                                                     MSaxStlOptions const& options)
{
    // Both loops run over copies, because a handler may create a dependency that registers itself,
    // and a change to the real list could invalidate the iterators.
    for (IStlDependencySaxParser* parser : std::vector<IStlDependencySaxParser*>(_GetAllParsers()))
        if (parser->HandleDependencyTagSax(tag, reader, _mesh, options))
            return true;
    for (IStlDependencySax* persister : std::vector<IStlDependencySax*>(_persisters))
        if (persister->HandleDependencyTagSax(tag, reader, options))
            return true;
    return false;
}
