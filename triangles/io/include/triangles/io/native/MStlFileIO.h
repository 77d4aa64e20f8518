#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MFile;
class MStlBase;
namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
} // namespace TrevSDK::Common
namespace TrevSDK::Triangles::IO::Native
{
class NativeBody;
}

/// The native binary mesh file of one mesh over an already opened `MFile` (not owned): a header, ten
/// switch bytes, a properties record, the body sections and a framed list of plugin sections. All
/// values are little-endian. The same object carries the undo records of the data-model objects,
/// which write their own bytes through `GetFile`. One thread at a time; nothing is thrown: `Save` and
/// `Load` return an error code (table of `GetLastErrorString`) and keep it as the last error.
class MStlFileIO
{
public:
    /// Error codes of `Save` and `Load`.
    enum EError : int
    {
        eOK = 0,                    ///< success
        eNoStl = 1,                 ///< no mesh set (the file holds the header and the switches)
        eNoFile = 2,                ///< no file set
        eFileNotOpen = 3,           ///< the file is not open
        eFileNotOpenForReading = 4, ///< `Load` on a file not open for reading
        eFileNotOpenForWriting = 5, ///< `Save` on a file not open for writing
        eVersionNotSupported = 6,   ///< no longer supported version
        eIncorrectFormat = 7,       ///< an expected tag byte, a frame bound, an index or a count read is wrong
        eMarkCountDiffers = 9,      ///< the triangle marks are stored for another number of triangles
        eVisibilityCountDiffers = 10, ///< the triangle visibility is stored for another number of triangles
        eSubContourPointMissing = 11, ///< a sub-contour's end point is not on its contour (or it is empty)
        eMaskNotCreated = 12,       ///< a named mask could not be created (its identifier is taken)
        eWriteFailed = 13,          ///< the file reported a failed write, seek or flush
        eValueTooWide = 14,         ///< a coordinate extent or a count needs more than 4 bytes
        eTrianglesWithoutPoints = 15, ///< Save with the triangles switch on and the points switch off
    };

    /// The ten switch bytes, in file order.
    struct MInfo
    {
        bool saveColors = true;              ///< byte 0: colour information
        bool saveCurves = true;              ///< byte 1: the curves feature
        bool stlPresent = false;             ///< byte 2: set by Save (1 with a mesh); never examined
        bool saveMasks = true;               ///< byte 3: the data masks
        bool savePoints = true;              ///< byte 4: vertex-sharing flag and point list
        bool saveRegisteredPoints = true;    ///< byte 5: registered point identifiers
        bool saveHistory = false;            ///< byte 6: the edit history
        bool saveTriangleMarks = false;      ///< byte 7: triangle mark bits
        bool saveTriangleVisibility = false; ///< byte 8: triangle visibility
        bool saveTriangles = true;           ///< byte 9: the triangle list and the main feature
    };

    /// Box, widths and counts of the mesh: the first record of the body.
    struct MStlProperties
    {
        bool isSupport = false;          ///< the mesh properties' support flag
        bool isSupposedSolid = false;    ///< the mesh properties' solid flag
        std::int64_t minX = 0;           ///< smallest point x in internal units
        std::int64_t maxX = 0;           ///< largest point x
        std::int64_t minY = 0;           ///< smallest point y
        std::int64_t maxY = 0;           ///< largest point y
        std::int64_t minZ = 0;           ///< smallest point z
        std::int64_t maxZ = 0;           ///< largest point z
        unsigned char coordinateWidth = 0; ///< bytes of each stored coordinate difference (1 to 4)
        std::uint64_t vertexCount = 0;   ///< vertices of the mesh's storage
        unsigned char vertexIndexWidth = 0; ///< bytes of each stored point index (1 to 4)
        std::uint64_t triangleCount = 0; ///< triangles of the mesh's storage
        unsigned char triangleIndexWidth = 0; ///< computed and stored; no section uses it

        /// Computes the record from `mesh`. Returns false (record filled as far as possible) when the
        /// largest extent or a count needs more than 4 bytes.
        bool Calculate(MStlBase* mesh);
    };

    /// Switches at their defaults, no mesh, no file; registers the built-in plugins.
    MStlFileIO();
    virtual ~MStlFileIO();
    MStlFileIO(MStlFileIO const&) = delete;
    MStlFileIO& operator=(MStlFileIO const&) = delete;

    /// The mesh to save or to load into (not owned; null for none).
    void SetStl(MStlBase* mesh) { m_stl = mesh; }
    MStlBase* GetStl() const { return m_stl; }
    /// The open file (not owned; must outlive the use).
    void SetFile(MFile& file) { m_file = &file; }
    /// The file; null when none was set.
    MFile* GetFile() const { return m_file; }
    /// The code of the last Save or Load.
    int GetLastError() const { return m_lastError; }
    /// The message of the last error.
    char const* GetLastErrorString() const { return GetErrorString(m_lastError); }
    /// The message of a code ("Unknown error detected." for codes without a text of their own).
    static char const* GetErrorString(int code);

    void SetSaveColors(bool on) { m_info.saveColors = on; }
    void SetSaveCurves(bool on) { m_info.saveCurves = on; }
    void SetSaveMasks(bool on) { m_info.saveMasks = on; }
    void SetSavePoints(bool on) { m_info.savePoints = on; }
    void SetSaveRegisteredPoints(bool on) { m_info.saveRegisteredPoints = on; }
    void SetSaveStlHistory(bool on) { m_info.saveHistory = on; }
    void SetSaveTriangleMarks(bool on) { m_info.saveTriangleMarks = on; }
    void SetSaveTriangleVisibilities(bool on) { m_info.saveTriangleVisibility = on; }
    void SetSaveTriangles(bool on) { m_info.saveTriangles = on; }
    /// The switches (after Load: those of the file).
    MInfo const& GetInfo() const { return m_info; }
    /// The properties of the last Save or Load.
    MStlProperties const& GetStlProperties() const { return m_properties; }

    /// Writes the whole file at the current position: header, switches and, with a mesh, its
    /// properties, body sections and plugin sections, in any storage state (the state is stored and
    /// restored by Load). Returns the code (0 on success): 2 to 5 for a missing or wrongly opened
    /// file, 1 without a mesh (header and switches written), 14 when the mesh does not fit the record,
    /// 15 for triangles without points, 13 when the file reported a failed write.
    virtual int Save(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    /// Reads a file written by Save into the mesh (cleared first when the file holds points and
    /// triangles), in the storage state the file names. Returns the code (0 on success); 7 on a wrong
    /// tag, frame, index or count (a truncated or damaged file), 9 to 12 from the sections. What was
    /// added to the mesh before a failure stays; nothing is followed out of range.
    virtual int Load(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    /// The plugin section: 0xC2, the plugin count, one frame per registered plugin, 0xC3. Returns a
    /// code as Save does.
    int _SavePlugins(MStlBase& mesh);
    /// Reads a plugin section; a frame whose type no plugin claims is skipped. Returns 7 on a wrong
    /// tag, a count the file cannot hold or a frame end outside the frame's room in the file.
    int _LoadPlugins(MStlBase& mesh);
    /// While a plugin's LoadPlugin runs: the absolute position where its frame ends (a plugin reads
    /// no further). Otherwise the file's size.
    long long GetReadLimit() const { return m_readLimit; }

protected:
    /// The main feature's surfaces, curve sets, curves and sub-features inside the base information
    /// (tags 0x0C to 0x0D); a derived writer may store the main feature its own way. Return 0 or a code.
    virtual int _SaveStlSurfaceList(MStlBase& mesh);
    virtual int _LoadStlSurfaceList(MStlBase& mesh);

private:
    friend class TrevSDK::Triangles::IO::Native::NativeBody;
    int _CheckFile(bool forWriting) const;
    int _SaveHeader();
    int _SaveInfo();
    int _SaveStl(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    int _SaveStlProperties();
    int _LoadHeader();
    int _LoadInfo();
    int _LoadStl(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    int _LoadStlProperties();
    int _LoadPlugin(MStlBase& mesh);
    int _WriteResult() const;
    void SaveTag(unsigned char tag);
    int LoadTag(unsigned char expected);

    // The body sections, in file order (NativeBody does the work).
    int _SaveStlBaseInfo(MStlBase& mesh);
    int _LoadStlBaseInfo(MStlBase& mesh, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    int _SaveStlRegisteredPoints(MStlBase& mesh);
    int _LoadStlRegisteredPoints(MStlBase& mesh);
    int _SaveStlDataMasks(MStlBase& mesh);
    int _LoadStlDataMasks(MStlBase& mesh);
    int _SaveStlFaceGroups(MStlBase& mesh);
    int _LoadStlFaceGroups(MStlBase& mesh);

    MStlBase* m_stl = nullptr;
    MFile* m_file = nullptr;
    int m_lastError = 0;
    MInfo m_info;
    MStlProperties m_properties;
    int m_storageState = 0;
    std::unique_ptr<TrevSDK::Common::IncrementalProgressReporter> m_progress;
    std::unique_ptr<TrevSDK::Triangles::IO::Native::NativeBody> m_body;
    long long m_readLimit = 0;
};

/// The base of a plugin section of the native mesh file. A library that stores data of its own
/// creates one static instance; the constructor registers it in a process-wide list kept in
/// ascending save/load order (ties in registration order). The list does not own the plugins, which
/// stay in it for the life of the process. Plugins register during start-up; the list is not locked.
class MStlFileIOPlugin
{
public:
    /// Stores the order and registers the plugin.
    explicit MStlFileIOPlugin(unsigned long const& order);
    virtual ~MStlFileIOPlugin();
    MStlFileIOPlugin(MStlFileIOPlugin const&) = delete;
    MStlFileIOPlugin& operator=(MStlFileIOPlugin const&) = delete;

    /// The section's type string (stored in the frame).
    virtual std::string GetTypeString() const = 0;
    /// Writes the payload through `io.GetFile()`.
    virtual void SavePlugin(MStlBase& mesh, MStlFileIO& io) = 0;
    /// Reads the payload through `io.GetFile()`; the container moves to the frame's end afterwards.
    virtual void LoadPlugin(MStlBase& mesh, MStlFileIO& io) = 0;

    unsigned long GetSaveLoadOrder() const { return m_order; }
    /// The process-wide list, sorted by order (created empty on first use).
    static std::vector<MStlFileIOPlugin*>& GetPlugins();

private:
    unsigned long m_order;
};

/// Registers the built-in plugins (once; further calls do nothing).
void EnsurePlugins();
