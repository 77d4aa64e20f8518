#include "am/common/objects/ObjectPersistence.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/MString.h"
#include "triangles/io/native/MStlFileIO.h"

namespace TrevAM
{

IUndoPersist::~IUndoPersist()
{
    if (m_ownsFileIO)
        delete m_fileIO;
}

void IUndoPersist::_Attach(MStlFileIO& io) const
{
    if (m_ownsFileIO)
        delete m_fileIO;
    m_fileIO = &io;
    m_file = io.GetFile();
    m_ownsFileIO = false;
}

void IUndoPersist::_Attach(MFile& file) const
{
    if (m_ownsFileIO)
        delete m_fileIO;
    m_file = &file;
    m_fileIO = new MStlFileIO();
    m_fileIO->SetFile(file);
    m_ownsFileIO = true;
}

bool IUndoPersistRead::ReadFileIO(MStlFileIO& io)
{
    _Attach(io);
    return m_file != nullptr && _ReadFileIO();
}

bool IUndoPersistRead::ReadFileIO(MFile& file)
{
    _Attach(file);
    return _ReadFileIO();
}

bool IUndoPersistRead::_ReadString(std::string& text)
{
    MString read;
    if (!read.READ(*m_file))
    {
        text.clear();
        return false;
    }
    text.assign(read.GET_DATA() != nullptr ? read.GET_DATA() : "", read.GET_LENGTH());
    return true;
}

bool IUndoPersistRead::_ReadTag(unsigned char expected)
{
    unsigned char tag = 0;
    return m_file->READ(&tag, 1) == 1 && tag == expected;
}

bool IUndoPersistWrite::WriteFileIO(MStlFileIO& io) const
{
    _Attach(io);
    return m_file != nullptr && _WriteFileIO();
}

bool IUndoPersistWrite::WriteFileIO(MFile& file) const
{
    _Attach(file);
    return _WriteFileIO();
}

bool IUndoPersistWrite::_WriteString(std::string const& text) const
{
    // The 16-bit length cannot hold a longer text: refusing it keeps every later record readable.
    if (text.size() > 0xFFFF)
        return false;
    unsigned short const length = static_cast<unsigned short>(text.size());
    m_file->WriteInt16(&length, 1);
    m_file->WRITE(text.data(), text.size());
    return m_file->GET_RESULT() == MFile::RESULT_OK;
}

void IUndoPersistWrite::_WriteTag(unsigned char tag) const
{
    m_file->WRITE(&tag, 1);
}

} // namespace TrevAM
