/*
 * Writes and reads the frame of a native mesh file: a tagged header, ten option flags, a
 * properties record, the mesh sections and finally the plugin records. Save and Load run these
 * steps in the same order and stop at the first error code, which they keep in m_lastError and
 * return. The properties record comes before the mesh data because it carries the counts and field
 * widths that the later steps depend on. The body object and the progress reporter live only for
 * one run and are released at its end.
 */
#include "triangles/io/native/MStlFileIO.h"

#include "common/filesystem/MFile.h"
#include "common/progress/ProgressReporters.h"
#include "native/NativeBody.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"

namespace
{

constexpr char const* HeaderString = "TrevalisStlFormat_Version_06_00";
constexpr unsigned char TagHeaderStart = 0x00;
constexpr unsigned char TagHeaderEnd = 0x01;

} // namespace

// The texts are string literals, so the caller must not free them. Codes outside 0 to 7 share the
// default text.
char const* MStlFileIO::GetErrorString(int code)
{
    switch (code)
    {
    case 0:
        return "File IO Succesfull.";
    case 1:
        return "No stl was set for stl file io.";
    case 2:
        return "No file was set for stl file io.";
    case 3:
        return "The file for stl file io was not open";
    case 4:
        return "The file for stl file io was not open for reading";
    case 5:
        return "The file for stl file io was not open for writing";
    case 6:
        return "The version of the file is not supported anymore.";
    case 7:
        return "Incorrect file format detected.";
    default:
        return "Unknown error detected.";
    }
}

// The plugins are registered before any file object can save or load.
MStlFileIO::MStlFileIO()
{
    EnsurePlugins();
}

MStlFileIO::~MStlFileIO() = default;


// The null test must come first, as the later tests use the pointer. Access is tested only for the
// direction asked for.
int MStlFileIO::_CheckFile(bool forWriting) const
{
    if (m_file == nullptr)
        return eNoFile;
    if (!m_file->IS_OPEN())
        return eFileNotOpen;
    if (forWriting && !m_file->IS_OPEN_WRITE())
        return eFileNotOpenForWriting;
    if (!forWriting && !m_file->IS_OPEN_READ())
        return eFileNotOpenForReading;
    return eOK;
}

int MStlFileIO::_WriteResult() const
{
    return m_file->GET_RESULT() == MFile::RESULT_OK ? eOK : eWriteFailed;
}

// Reports nothing itself; a failed write shows up when the caller asks for _WriteResult.
void MStlFileIO::SaveTag(unsigned char tag)
{
    m_file->WRITE(&tag, 1);
}

// A missing byte and a wrong one give the same code. The byte is consumed in either case.
int MStlFileIO::LoadTag(unsigned char expected)
{
    unsigned char tag = 0;
    if (m_file->READ(&tag, 1) != 1 || tag != expected)
        return eIncorrectFormat;
    return eOK;
}

int MStlFileIO::Save(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    m_lastError = _CheckFile(true);
    if (m_lastError != eOK)
        return m_lastError;
    m_lastError = _SaveHeader();
    if (m_lastError == eOK)
        m_lastError = _SaveInfo();
    // Without a mesh, the header and the flags have already been written when eNoStl is returned.
    if (m_lastError == eOK)
        m_lastError = m_stl == nullptr ? static_cast<int>(eNoStl) : _SaveStl(progress);
    // Buffered bytes may fail only when they reach the file: a failed write outranks every other code.
    m_file->FLUSH();
    if (m_file->GET_RESULT() != MFile::RESULT_OK)
        m_lastError = eWriteFailed;
    return m_lastError;
}

int MStlFileIO::_SaveHeader()
{
    SaveTag(TagHeaderStart);
    m_file->WRITE_STRING_DATA(HeaderString);
    SaveTag(TagHeaderEnd);
    return _WriteResult();
}

int MStlFileIO::_SaveInfo()
{
    // Taken from the mesh pointer at each save, so a value set earlier by the caller does not
    // count.
    m_info.stlPresent = m_stl != nullptr;
    // The order of these ten bytes is the file layout. _LoadInfo hands them to MInfo by position,
    // so the array, that initializer and the member order of MInfo must change together.
    bool const bytes[10] = {m_info.saveColors,           m_info.saveCurves,        m_info.stlPresent,
                            m_info.saveMasks,            m_info.savePoints,        m_info.saveRegisteredPoints,
                            m_info.saveHistory,          m_info.saveTriangleMarks, m_info.saveTriangleVisibility,
                            m_info.saveTriangles};
    m_file->WRITE(bytes, 10);
    return _WriteResult();
}

int MStlFileIO::_SaveStl(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    // This has to run first: it calculates the counts that size the progress range and are
    // compared at the end.
    int result = _SaveStlProperties();
    if (result != eOK)
        return result;
    m_progress = std::make_unique<TrevSDK::Common::IncrementalProgressReporter>(
        progress, "TrevSDK.Triangles.Data.MStlFileIO._SaveStl",
        m_properties.vertexCount + m_properties.triangleCount, false);
    result = _SaveStlBaseInfo(*m_stl);
    if (result == eOK && m_info.saveRegisteredPoints)
        result = _SaveStlRegisteredPoints(*m_stl);
    if (result == eOK && m_info.saveMasks)
        result = _SaveStlDataMasks(*m_stl);
    if (result == eOK)
        result = _SaveStlFaceGroups(*m_stl);
    if (m_body)
    {
        // The storage is closed even after an error. Its own code is taken only if nothing failed
        // before, so the first cause is the one reported.
        int const closed = m_body->CloseStorage();
        if (result == eOK)
            result = closed;
    }
    // A whole mesh (points and triangles) must hold the triangles its properties record announced.
    if (result == eOK && m_info.savePoints && m_info.saveTriangles &&
        m_stl->GetHybrid().GetNumTriangles() != m_properties.triangleCount)
        result = eIncorrectFormat;
    if (result == eOK)
        result = _SavePlugins(*m_stl);
    m_body.reset();
    m_progress.reset();
    return result != eOK ? result : _WriteResult();
}

int MStlFileIO::_SaveStlProperties()
{
    // Values that cannot be represented are refused before a byte of this record is written,
    // though the header and flags are already in the file.
    if (!m_properties.Calculate(m_stl))
        return eValueTooWide;
    m_storageState = static_cast<int>(m_stl->GetHybrid().GetState());
    MStlProperties const& p = m_properties;
    m_file->WRITE(&p.isSupport, 1);
    m_file->WRITE(&p.isSupposedSolid, 1);
    long long const box[6] = {p.minX, p.maxX, p.minY, p.maxY, p.minZ, p.maxZ};
    m_file->WRITE(box, 6);
    unsigned long long const vertices = p.vertexCount;
    unsigned long long const triangles = p.triangleCount;
    // Each width is one byte. The vertex count stands between the coordinate width and the vertex
    // index width, and the triangle count precedes its own width; _LoadStlProperties reads them in
    // this sequence.
    m_file->WRITE(&p.coordinateWidth, 1);
    m_file->WriteInt64(&vertices, 1);
    m_file->WRITE(&p.vertexIndexWidth, 1);
    m_file->WriteInt64(&triangles, 1);
    m_file->WRITE(&p.triangleIndexWidth, 1);
    return _WriteResult();
}

int MStlFileIO::Load(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    m_lastError = _CheckFile(false);
    if (m_lastError != eOK)
        return m_lastError;
    m_lastError = _LoadHeader();
    if (m_lastError == eOK)
        m_lastError = _LoadInfo();
    if (m_lastError == eOK)
        m_lastError = m_stl == nullptr ? static_cast<int>(eNoStl) : _LoadStl(progress);
    return m_lastError;
}

int MStlFileIO::_LoadHeader()
{
    if (LoadTag(TagHeaderStart) != eOK)
        return eIncorrectFormat;
    // The header text names the writer's version; it is not compared with anything.
    std::string header;
    // The length has two bytes, so a damaged header can make the string grow to 65535 bytes at
    // most.
    unsigned short length = 0;
    if (m_file->ReadInt16(&length, 1) != 2)
        return eIncorrectFormat;
    header.resize(length);
    if (length > 0 && m_file->READ(header.data(), length) != length)
        return eIncorrectFormat;
    return LoadTag(TagHeaderEnd);
}

int MStlFileIO::_LoadInfo()
{
    bool bytes[10] = {};
    if (m_file->READ(bytes, 10) != 10)
        return eIncorrectFormat;
    m_info = MInfo{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                   bytes[5], bytes[6], bytes[7], bytes[8], bytes[9]};
    return eOK;
}

int MStlFileIO::_LoadStl(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    // The mesh is emptied only when the file brings both points and triangles; otherwise the
    // sections are loaded onto the mesh as it stands. This happens before the properties are read,
    // so a bad properties record leaves an emptied mesh.
    if (m_info.savePoints && m_info.saveTriangles)
        m_stl->ClearStl(true);
    int result = _LoadStlProperties();
    if (result != eOK)
        return result;
    // The range has one step more than in saving; a file that announces no vertices and no
    // triangles gives a total of 1.
    m_progress = std::make_unique<TrevSDK::Common::IncrementalProgressReporter>(
        progress, "TrevSDK.Triangles.Data.MStlFileIO._LoadStl",
        m_properties.vertexCount + m_properties.triangleCount + 1, false);
    result = _LoadStlBaseInfo(*m_stl, progress);
    if (result == eOK && m_info.saveRegisteredPoints)
        result = _LoadStlRegisteredPoints(*m_stl);
    if (result == eOK && m_info.saveMasks)
        result = _LoadStlDataMasks(*m_stl);
    if (result == eOK)
        result = _LoadStlFaceGroups(*m_stl);
    if (m_body)
    {
        int const closed = m_body->CloseStorage();
        if (result == eOK)
            result = closed;
    }
    // A whole mesh (points and triangles) must hold the triangles its properties record announced.
    if (result == eOK && m_info.savePoints && m_info.saveTriangles &&
        m_stl->GetHybrid().GetNumTriangles() != m_properties.triangleCount)
        result = eIncorrectFormat;
    // The plugins come after the geometry, because element information and embedded parts match
    // their values to the edges and triangles the mesh has by now.
    if (result == eOK)
        result = _LoadPlugins(*m_stl);
    // Runs after the plugins, and also when an earlier step failed, as long as a body was made.
    if (m_body)
        m_body->FinishLoad();
    m_body.reset();
    m_progress.reset();
    return result;
}

int MStlFileIO::_LoadStlProperties()
{
    MStlProperties p;
    long long box[6] = {};
    unsigned long long vertices = 0;
    unsigned long long triangles = 0;
    // The chain stops at the first short field. READ is compared with a number of elements, so the
    // box gives 6, while ReadInt64 is compared with 8 bytes.
    bool const complete = m_file->READ(&p.isSupport, 1) == 1 && m_file->READ(&p.isSupposedSolid, 1) == 1 &&
                          m_file->READ(box, 6) == 6 && m_file->READ(&p.coordinateWidth, 1) == 1 &&
                          m_file->ReadInt64(&vertices, 1) == 8 && m_file->READ(&p.vertexIndexWidth, 1) == 1 &&
                          m_file->ReadInt64(&triangles, 1) == 8 && m_file->READ(&p.triangleIndexWidth, 1) == 1;
    if (!complete)
        return eIncorrectFormat;
    // The widths decide how the packed fields are read: anything outside 1 to 4 is no file of ours.
    for (unsigned char width : {p.coordinateWidth, p.vertexIndexWidth, p.triangleIndexWidth})
        if (width < 1 || width > 4)
            return eIncorrectFormat;
    p.minX = box[0];
    p.maxX = box[1];
    p.minY = box[2];
    p.maxY = box[3];
    p.minZ = box[4];
    p.maxZ = box[5];
    p.vertexCount = vertices;
    p.triangleCount = triangles;
    // Only these two flags go to the mesh here. The box, counts and widths are kept in
    // m_properties for the steps that follow, and both are left unchanged if a check above fails.
    m_stl->GetProperties().SetIsSupport(p.isSupport);
    m_stl->GetProperties().SetIsSupposedSolid(p.isSupposedSolid);
    m_properties = p;
    return eOK;
}
