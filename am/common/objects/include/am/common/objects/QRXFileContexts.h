#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class M2DSliceStackReferenceQueue;

namespace TrevAM
{

class UniquePart;

/// The file-wide state of writing a QRX project, copied freely. Members are public data; what
/// each makes the persisters do is decided by the persisters that read it.
class QRXFileContextWrite
{
public:
    struct General
    {
        /// Compression level for the project file's archive options; -1 is the container's default.
        std::int32_t compressionLevel = -1;
        /// The folder of the file being written (side files go there).
        std::string folder;
        /// Handed on to the objects written; write mode 1 clears it.
        bool passedOnFlag = false;
        /// Identity cards are written without parent cards, history and relations; write mode 1
        /// sets it.
        bool identityOnly = false;
        /// Handed to the archive options together with compressionLevel.
        bool archiveFlag = true;
    };
    struct QRXProperties
    {
        /// Cleared for output in the first version of the format (no file attachments then).
        bool enabled = true;
    };
    struct PartInstances
    {
        bool instancesOnly = false;   ///< write part instances only (no unique parts, no supports)
        bool withUniqueParts = false; ///< with instancesOnly, still write the unique parts
    };
    struct Shapes
    {
        bool meshByReference = false; ///< a shape refers to its mesh instead of embedding it
        bool meshInSideFile = false;  ///< a shape stores its mesh in a side file in `folder`
        bool thirdShapeFlag = false;  ///< carried for the shape persisters
        bool fourthShapeFlag = false; ///< carried for the shape persisters
        bool fifthShapeFlag = false;  ///< carried for the shape persisters
        bool sixthShapeFlag = false;  ///< carried for the shape persisters
    };
    struct Meshes
    {
        /// The compression the shape writers hand to the mesh writer for embedded meshes.
        std::int32_t meshCompression = 0;
    };

    std::int32_t mode = 0; ///< write mode; mode 1 forces passedOnFlag off and identityOnly on
    General general;
    QRXProperties qrxProperties;
    PartInstances partInstances;
    Shapes shapes;
    Meshes meshes;
};

/// The per-object copy of the write context that object writers derive from.
class QRXFileObjectWrite : public QRXFileContextWrite
{
public:
    QRXFileObjectWrite() = default;
    /// Copies every member of `context`.
    explicit QRXFileObjectWrite(QRXFileContextWrite const& context) : QRXFileContextWrite(context) {}
};

/// The file-wide state of reading a QRX project.
class QRXFileContextRead
{
public:
    struct AssemblyComponents
    {
        /// From the debug settings' "ReplaceComponentsByPreprocessedAtLoadTime".
        AssemblyComponents();
        /// Replace assembly components by their pre-processed form at load time.
        bool replaceByPreprocessed;
    };
    struct ContextUniqueParts
    {
        /// All unique parts of the database being filled (not owned; the project reader links it).
        std::vector<std::shared_ptr<UniquePart>>* known = nullptr;
        /// The unique parts read (not owned; the project reader links it).
        std::vector<std::shared_ptr<UniquePart>>* read = nullptr;
    };
    struct ContextSliceStacks
    {
        /// Slice stacks are queued while reading and loaded later.
        bool deferred = false;
        /// The queue of slice stacks to load, shared by every copy of the context.
        std::shared_ptr<M2DSliceStackReferenceQueue> queue;
    };

    /// Defaults; replaceByPreprocessed from the debug settings.
    QRXFileContextRead() = default;

    bool meshOptionFlag = false;      ///< first member of the embedded-mesh reader options
    std::int32_t meshCompression = 1; ///< compression mode set on the embedded-mesh reader
    std::string folder;               ///< the folder of the file being read
    AssemblyComponents assemblyComponents;
    ContextUniqueParts uniqueParts;
    ContextSliceStacks sliceStacks;
};

/// The per-object copy of the read context; the slice-stack queue is shared, not copied.
class QRXFileObjectRead : public QRXFileContextRead
{
public:
    QRXFileObjectRead() = default;
    /// Copies every member of `context`.
    explicit QRXFileObjectRead(QRXFileContextRead const& context) : QRXFileContextRead(context) {}
};

} // namespace TrevAM
