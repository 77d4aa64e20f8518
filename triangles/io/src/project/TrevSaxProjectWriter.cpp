/*
 * Collects objects with their transforms and writes them as a project file, either as XML or as an
 * archive. Write sets up a new SAX writer, opens the target and lets _Write put out the
 * compatibility block, the coordinate systems and then the objects. That order matters, because
 * _WriteTransformations gives each object its system before _WriteObjects writes it. A failed
 * _Write or a caught exception leads to _AbandonWriting and a false result. An element stays open
 * as long as its MSAXTagWriter lives, so the C++ scopes shape the nesting in the file.
 */
#include "triangles/io/project/TrevSaxProject.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXWriter.h"
#include "project/SaxMatrixText.h"

#include <exception>

// Fills the block that the writer stores and that the reader, unless given another, checks a file
// against. A change here therefore affects both which files are accepted and what new files claim.
void InitCompatibilityInfo(MSAXCompatibilityInfo& info, std::string const& productName)
{
    MSAXApplicationInfo application;
    application.m_product = productName;
    application.m_external_major = 1;
    application.m_internal_major = 1;
    info = MSAXCompatibilityInfo(MSAXProductInfo(productName, 1, 0, 0, 0), application);
    info.SetFileVersionInfo(MSAXFileVersionInfo(productName, 1, 0));
    for (auto const& [name, major] : {std::pair<char const*, int>{"TrevOrvaKernel", 1}, {"TrevStl", 1}, {"ORVK", 1},
                                      {"Pelorin", 10}, {"Brenic", 1}})
        info.AddBackwardCompatibleApplication(name, static_cast<std::int16_t>(major), 0, 0, 0);
    // The same five names as in the backward list; only the last differs, with major 1 there and 4
    // here.
    for (auto const& [name, major] : {std::pair<char const*, int>{"TrevOrvaKernel", 1}, {"TrevStl", 1}, {"ORVK", 1},
                                      {"Pelorin", 10}, {"Brenic", 4}})
        info.AddForwardCompatibleApplication(name, static_cast<std::int16_t>(major), 0, 0, 0);
}

bool TrevSaxCoordinateSystem::Write(MSAXWriter& writer) const
{
    bool ok = writer.RegisterReference(this);
    // The call stands before "&& ok" so that it runs even after a failed step; the other way
    // round, short-circuiting would skip it.
    ok = writer.WriteReference("To", m_parent) && ok;
    return writer.WriteValue("TransformMatrix", TrevSaxIO::MatrixToText(m_matrix)) && ok;
}

TrevSaxProjectWriter::TrevSaxProjectWriter() = default;

TrevSaxProjectWriter::~TrevSaxProjectWriter()
{
    // Only objects added as owned are deleted, so an owned object must be added once. The others
    // must stay alive until the last Write.
    for (auto const& [object, owned] : m_objects)
        if (owned)
            delete object;
}

void TrevSaxProjectWriter::AddObject(ISaxProjectObject const* object, bool owned)
{
    m_objects.emplace_back(object, owned);
}

void TrevSaxProjectWriter::AddStl(MStlBaseHandle const& mesh)
{
    AddStl(mesh, MMTransformMatrix());
}

void TrevSaxProjectWriter::AddStl(MStlBaseHandle const& mesh, MMTransformMatrix const& transform)
{
    auto* object = new MSaxProjectObjectStl(mesh, transform, false);
    // The setting is taken when the mesh is added; changing m_compression afterwards does not
    // reach objects already in the list.
    object->SetCompression(m_compression);
    AddObject(object, true);
}

void TrevSaxProjectWriter::SetSaxWriter(std::unique_ptr<MSAXWriter> writer)
{
    m_writer = std::move(writer);
}

// Write calls this first and gives up when it returns false or leaves m_writer null, so no run
// continues on the writer of the run before.
bool TrevSaxProjectWriter::_InitializeSaxWriter()
{
    auto writer = std::make_unique<TrevSAX::SAXWriter>(nullptr);
    writer->SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    m_writer = std::move(writer);
    return true;
}

bool TrevSaxProjectWriter::Write(std::string const& path, bool xml)
{
    if (!_InitializeSaxWriter() || m_writer == nullptr)
        return false;
    // The container reports a failed write (a full disk, a file size limit) by throwing; the caller
    // gets false, and the target keeps what it held.
    try
    {
        // Archives keep the plain record signatures: the container's last flag switches them to the
        // variant prefix, which zip tools do not read.
        bool const opened = xml ? m_writer->OpenXMLBase64(path.c_str())
                                : m_writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionTrev32Bit,
                                                 m_compressionLevel, false);
        if (!opened)
            return false;
        // All tag writers are gone once _Write returns, so the elements are closed before the file
        // is.
        bool const written = _Write();
        if (!written)
        {
            _AbandonWriting();
            return false;
        }
        return m_writer->Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
    }
    catch (std::exception const&)
    {
    }
    _AbandonWriting();
    return false;
}

void TrevSaxProjectWriter::_AbandonWriting()
{
    // An unfinished file never replaces the target; a writer of another kind is only closed.
    if (auto* sax = dynamic_cast<TrevSAX::SAXWriter*>(m_writer.get()))
    {
        sax->GetBase().Abandon();
        return;
    }
    // Closing may throw as well. These exceptions are swallowed because the caller is already
    // about to return false.
    try
    {
        m_writer->Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
    }
    catch (std::exception const&)
    {
    }
}

bool TrevSaxProjectWriter::_Write()
{
    if (!_WriteCompatibilityInfo())
        return false;
    // Declared before the Objects tag and so destroyed after it, which makes Database enclose both
    // the transforms and the objects.
    MSAXTagWriter database(*m_writer, "Database");
    if (!_WriteTransformations())
        return false;
    MSAXTagWriter objects(*m_writer, "Objects");
    return _WriteObjects();
}

bool TrevSaxProjectWriter::_WriteCompatibilityInfo()
{
    if (m_compatibility != nullptr)
        return m_compatibility->Write(*m_writer);
    MSAXCompatibilityInfo info{MSAXProductInfo(), MSAXApplicationInfo()};
    InitCompatibilityInfo(info, m_productName);
    return info.Write(*m_writer);
}

bool TrevSaxProjectWriter::_WriteTransformations()
{
    // Objects may still point to systems of an earlier Write. The loop below gives every object a
    // new system or null before anything uses those pointers.
    m_systems.clear();
    for (auto const& [object, owned] : m_objects)
    {
        auto* writable = const_cast<ISaxProjectObject*>(object);
        if (object->GetTransform() == nullptr)
        {
            writable->SetCoordinateSystem(nullptr);
            continue;
        }
        // The system's parent is the world system. With three objects of which one has no
        // transform, two systems are made here, and the world is written as a third element.
        m_systems.push_back(std::make_unique<TrevSaxCoordinateSystem>(*object->GetTransform(), &m_world));
        writable->SetCoordinateSystem(m_systems.back().get());
    }
    bool ok = true;
    // The inner block ends CoordinateSystems before World starts. Without it World would be nested
    // inside, and its place in the file would change.
    MSAXTagWriter transforms(*m_writer, "Transforms");
    {
        MSAXTagWriter systems(*m_writer, "CoordinateSystems");
        for (auto const& system : m_systems)
        {
            MSAXTagWriter tag(*m_writer, "CoordinateSystem");
            ok = system->Write(*m_writer) && ok;
        }
    }
    MSAXTagWriter world(*m_writer, "World");
    MSAXTagWriter tag(*m_writer, "CoordinateSystem");
    return m_world.Write(*m_writer) && ok;
}

bool TrevSaxProjectWriter::_WriteObjects()
{
    for (auto const& [object, owned] : m_objects)
    {
        // An invalid object is left out without failing the write, although its coordinate system
        // is already in the file.
        if (!object->IsValid())
            continue;
        MSAXTagWriter tag(*m_writer, "Object");
        if (!object->Write(*m_writer))
            return false;
    }
    return true;
}
