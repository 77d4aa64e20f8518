/*
 * Writes and reads the plugin section of the native mesh file. Plugin objects enter themselves in
 * one shared list, kept sorted by order number, when they are constructed. Saving walks that list
 * and wraps what a plugin writes in a frame made of its type string, the frame's end position and
 * the payload. Loading reads the frames back, finds a plugin by type string and uses the end
 * position to move on, so a frame whose type no plugin claims is skipped.
 */
#include "triangles/io/native/MStlFileIO.h"

#include "common/filesystem/MFile.h"

#include <algorithm>

namespace
{

constexpr unsigned char TagPluginsOpen = 0xC2;
constexpr unsigned char TagPluginsClose = 0xC3;
// A frame holds at least its type string's 8-byte length and its 8-byte end position.
constexpr long long SmallestFrame = 16;

} // namespace

MStlFileIOPlugin::MStlFileIOPlugin(unsigned long const& order) : m_order(order)
{
    std::vector<MStlFileIOPlugin*>& plugins = GetPlugins();
    plugins.push_back(this);
    // The sort is stable, so plugins with equal order numbers keep the order in which they were
    // constructed.
    std::stable_sort(plugins.begin(), plugins.end(), [](MStlFileIOPlugin const* a, MStlFileIOPlugin const* b) {
        return a->m_order < b->m_order;
    });
}

MStlFileIOPlugin::~MStlFileIOPlugin() = default;

std::vector<MStlFileIOPlugin*>& MStlFileIOPlugin::GetPlugins()
{
    // A function-local static exists from its first use, so a plugin constructed during static
    // initialisation in another source file finds the list ready.
    static std::vector<MStlFileIOPlugin*> plugins;
    return plugins;
}

int MStlFileIO::_SavePlugins(MStlBase& mesh)
{
    if (int const check = _CheckFile(true); check != eOK)
        return check;
    std::vector<MStlFileIOPlugin*> const& plugins = MStlFileIOPlugin::GetPlugins();
    SaveTag(TagPluginsOpen);
    unsigned long long const count = plugins.size();
    m_file->WriteInt64(&count, 1);
    for (MStlFileIOPlugin* plugin : plugins)
    {
        std::string const type = plugin->GetTypeString();
        m_file->WRITE_STRING_RAW(type.c_str());
        // The end is not known until the plugin has written, so a zero holds its place. With a
        // frame at 100 and an 11-character type, the placeholder is at 119 and the payload starts
        // at 127; 50 payload bytes make the end 177, which is then written at 119.
        long long const placeholder = m_file->TELL();
        unsigned long long end = 0;
        m_file->WriteInt64(&end, 1);
        plugin->SavePlugin(mesh, *this);
        long long const endPosition = m_file->TELL();
        end = static_cast<unsigned long long>(endPosition);
        if (!m_file->SEEK(placeholder, 0))
            return eWriteFailed;
        m_file->WriteInt64(&end, 1);
        if (!m_file->SEEK(endPosition, 0))
            return eWriteFailed;
    }
    SaveTag(TagPluginsClose);
    return _WriteResult();
}

int MStlFileIO::_LoadPlugins(MStlBase& mesh)
{
    if (int const check = _CheckFile(false); check != eOK)
        return check;
    if (LoadTag(TagPluginsOpen) != eOK)
        return eIncorrectFormat;
    unsigned long long count = 0;
    if (m_file->ReadInt64(&count, 1) != 8)
        return eIncorrectFormat;
    long long const remaining = m_file->SIZE() - m_file->TELL();
    // Dividing avoids the overflow that multiplying a damaged count could cause: 160 bytes left
    // allow at most 10 frames.
    if (remaining < 0 || count > static_cast<unsigned long long>(remaining / SmallestFrame))
        return eIncorrectFormat;
    for (unsigned long long i = 0; i < count; ++i)
        if (int const result = _LoadPlugin(mesh); result != eOK)
            return result;
    return LoadTag(TagPluginsClose);
}

int MStlFileIO::_LoadPlugin(MStlBase& mesh)
{
    unsigned long long typeLength = 0;
    long long const frameStart = m_file->TELL();
    long long const size = m_file->SIZE();
    // The type string's length is checked before the bytes are read.
    if (m_file->ReadInt64(&typeLength, 1) != 8 ||
        typeLength > static_cast<unsigned long long>(std::max<long long>(0, size - m_file->TELL())))
        return eIncorrectFormat;
    // READ_STRING_RAW reads the length itself, so the position goes back to the frame's start.
    if (!m_file->SEEK(frameStart, 0))
        return eIncorrectFormat;
    std::string type;
    if (m_file->READ_STRING_RAW(type) != typeLength)
        return eIncorrectFormat;
    unsigned long long end = 0;
    if (m_file->ReadInt64(&end, 1) != 8)
        return eIncorrectFormat;
    long long const payloadStart = m_file->TELL();
    if (end < static_cast<unsigned long long>(payloadStart) || end > static_cast<unsigned long long>(size))
        return eIncorrectFormat;
    for (MStlFileIOPlugin* plugin : MStlFileIOPlugin::GetPlugins())
    {
        if (plugin->GetTypeString() == type)
        {
            // While the plugin loads, the read limit is its own frame's end; the former limit
            // returns afterwards.
            long long const previous = m_readLimit;
            m_readLimit = static_cast<long long>(end);
            plugin->LoadPlugin(mesh, *this);
            m_readLimit = previous;
            break;
        }
    }
    // Whatever the plugin read, the next frame starts at this frame's end.
    if (!m_file->SEEK(static_cast<long long>(end), 0))
        return eIncorrectFormat;
    return eOK;
}
