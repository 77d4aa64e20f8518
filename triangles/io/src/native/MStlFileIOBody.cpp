#include "triangles/io/native/MStlFileIO.h"

#include "native/NativeBody.h"

#include "common/filesystem/MFile.h"
#include "common/progress/ProgressReporters.h"

#include <exception>

// The body sections of the native mesh file, in file order: base information (point list, triangle
// lists, the main feature's tree, curves, graphs, colours, marks, visibility, history), registered
// points, data masks and face groups. The records are written and read by NativeBody; a record that
// cannot be read ends the load with its code.

using TrevSDK::Triangles::IO::Native::NativeBody;
using TrevSDK::Triangles::IO::Native::NativeFormatError;

namespace
{
template <class F> int Guarded(F&& f)
{
    try
    {
        f();
        return 0;
    }
    catch (NativeFormatError const& error)
    {
        return error.code;
    }
    catch (std::exception const&)
    {
        // A value the mesh cannot take (an allocation a damaged count asked for, a refused switch).
        return MStlFileIO::eIncorrectFormat;
    }
}
} // namespace

int MStlFileIO::_SaveStlBaseInfo(MStlBase& mesh)
{
    m_body = std::make_unique<NativeBody>(*this, mesh, *m_file, m_info, m_properties, m_progress.get(),
                                          m_file->SIZE());
    int result = 0;
    int const guarded = Guarded([&] { result = m_body->SaveBaseInfo(); });
    return guarded != 0 ? guarded : result;
}

int MStlFileIO::_LoadStlBaseInfo(MStlBase& mesh, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    m_readLimit = m_file->SIZE();
    m_body = std::make_unique<NativeBody>(*this, mesh, *m_file, m_info, m_properties, m_progress.get(), m_readLimit);
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> nested;
    if (m_progress && m_progress->GetMaxValue() > 0)
        nested = m_progress->CreateNestedDelegate(1.0 / static_cast<double>(m_progress->GetMaxValue()));
    (void)progress;
    return Guarded([&] { m_body->LoadBaseInfo(nested); });
}

int MStlFileIO::_SaveStlRegisteredPoints(MStlBase&)
{
    return Guarded([&] { m_body->SaveRegisteredPoints(); });
}

int MStlFileIO::_LoadStlRegisteredPoints(MStlBase&)
{
    return Guarded([&] { m_body->LoadRegisteredPoints(); });
}

int MStlFileIO::_SaveStlDataMasks(MStlBase&)
{
    return Guarded([&] { m_body->SaveMasks(); });
}

int MStlFileIO::_LoadStlDataMasks(MStlBase&)
{
    return Guarded([&] { m_body->LoadMasks(); });
}

int MStlFileIO::_SaveStlFaceGroups(MStlBase&)
{
    return Guarded([&] { m_body->SaveFaceGroups(); });
}

int MStlFileIO::_LoadStlFaceGroups(MStlBase&)
{
    return Guarded([&] { m_body->LoadFaceGroups(); });
}

int MStlFileIO::_SaveStlSurfaceList(MStlBase&)
{
    if (!m_body)
        return eNoStl;
    int result = 0;
    int const guarded = Guarded([&] { result = m_body->SaveSurfaceList(); });
    return guarded != 0 ? guarded : result;
}

int MStlFileIO::_LoadStlSurfaceList(MStlBase&)
{
    if (!m_body)
        return eNoStl;
    return Guarded([&] { m_body->LoadSurfaceList(); });
}
