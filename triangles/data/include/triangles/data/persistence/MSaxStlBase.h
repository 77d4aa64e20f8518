#pragma once

#include "fileio/sax/MSAXPersistHelper.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/persistence/MSaxStlOptions.h"

#include <cstdint>
#include <memory>
#include <string>

class MStlBase;
class MSaxStlTextureFactory;

namespace TrevSDK::Common
{
class IProgressDelegate;
class BaseProgressReporter;
} // namespace TrevSDK::Common

// Writes a whole mesh (name, storage state, vertices, the main, curves and graphs feature trees,
// material, build flags, colour and data masks, textures, wireframe, bad edges, identity card, position
// and the attached dependencies) as the children of an element its caller opened, and reads such a
// subtree back into an empty mesh as the reader's tag handler of that element.
//
// Writing: construct for the mesh, set the options, call Write. Reading: allocate for a new empty mesh,
// set the read mode and push it (PushTagHandlerHelper); the reader calls SetDefaults, HandleTag and
// HandleEndTag for the content, InitAfterLoading after the parse and deletes it at the end of the read.
// Triangles, contour points and masks refer to vertices, surfaces and triangles by their numbers in
// writing order; the persister keeps the numbering arrays alive while it lives.
//
// Vertex records that are not in the sorted point list's order (another writer's list order) are kept in
// record order while the file is parsed and sorted by InitAfterLoading, so that the list's lookups work.
//
// Corrupt content (counts beyond the data, vertex numbers outside the vertices read) is thrown as
// TrevSDK::FileIO::MSAXError::MGenericRead from HandleTag, never read out of range.
class MSaxStlBase : public MSAXPersistHelper<MStlBase>
{
public:
    // The compression modes, read modes and options of one write or read (MSaxStlOptions.h).
    using eCompressionMode = MSaxStlOptions::eCompressionMode;
    using MReadMode = MSaxStlOptions::MReadMode;
    using enum MSaxStlOptions::eCompressionMode;
    using enum MSaxStlOptions::MReadMode;
    using Options = MSaxStlOptions;

    // Binds the mesh (not owned; it outlives the persister) with the default options.
    explicit MSaxStlBase(MStlBase* mesh);
    // Releases the numbering arrays of a read (CleanUpReadCaches), the texture persister and the progress.
    ~MSaxStlBase() override;
    MSaxStlBase(MSaxStlBase const&) = delete;
    MSaxStlBase& operator=(MSaxStlBase const&) = delete;

    void SetOptions(Options const& options) { _options = options; }
    Options& GetOptions() { return _options; }
    Options const& GetOptions() const { return _options; }
    void SetCompression(eCompressionMode mode) { _options.compression = mode; }
    // Above this vertex count a read builds the mesh in on-disk storage (default 4294967295).
    void SetMaxNumPoints(unsigned long maximum) { _maxNumPoints = maximum; }
    // The progress of a read: blob sizes are measured against `totalSize` bytes. An empty delegate ends
    // the progress reporting.
    void SetReporterDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate,
                             unsigned long totalSize);

    // Writes the mesh's elements into the element the caller opened. False when a feature tree, the
    // masks, the identity card or any other part fails to write, when the writer reports a failure, or
    // when a vertex coordinate does not fit the 32 bits the vertex records hold; GetLastError then says
    // why. The mesh's storage state is the same afterwards.
    //
    // With compression the curves and graphs refer to the points by their numbers in the compressed
    // stream, and masks are stored in the order the reader rebuilds the elements in, so nothing is lost.
    // A mesh with points the stream cannot carry (points that are no corner of a main-feature triangle)
    // is written uncompressed instead; plain compression of a mesh with more than one surface records the
    // surface numbers, so the triangles stay in their surfaces. GetWrittenCompression tells what was
    // written.
    bool Write(MSAXWriter& writer) const override;

    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    void InitAfterLoading() override;

    // Deletes the numbering arrays a read left alive.
    void CleanUpReadCaches();

    // Why the last Write failed (empty after a successful one).
    std::string const& GetLastError() const { return _lastError; }
    // The compression the last Write used (see Write).
    eCompressionMode GetWrittenCompression() const { return _writeCompression; }

    // For the child persisters: whether the read was cancelled through the progress delegate, and the
    // nested progress delegate for reading a blob of `blobBytes` bytes (empty without a reporter).
    bool IsCancelled() const;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _CreateBlobDelegate(double blobBytes) const;

    // Single steps of HandleTag and Write: the "PositionInfo" reader (false for other tags) and writer.
    bool _HandlePositionInfoTag(std::string const& tag, MSAXReader& reader);
    bool _WritePositionInfo(MSAXWriter& writer) const;

private:
    bool _WriteVertices(MSAXWriter& writer) const;
    bool _WriteBody(MSAXWriter& writer) const;
    bool _WriteCompressedStream(MSAXWriter& writer) const;
    bool _HandleTagInPoints(std::string const& tag, MSAXReader& reader);
    bool _ReadVertexData(MSAXReader& reader);
    bool _HandleCompressedStream(MSAXReader& reader);
    void _SwitchToCorrectState();
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _NestedOrNone() const;
    bool _Fail(std::string const& text) const;

    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _delegate;
    std::unique_ptr<TrevSDK::Common::BaseProgressReporter> _reporter;
    unsigned long _totalSize = 0;
    Options _options;
    MStlBase* _stl;
    std::uint64_t _numVertices = 0;
    bool _ownsPointArray = false;
    std::unique_ptr<MStlBasePointIndexedAccess> _pointArray;
    std::unique_ptr<MStlBaseTriangleIndexedAccess> _triangleArray;
    std::unique_ptr<MStlBaseEdgeIndexedAccess> _edgeArray;
    std::unique_ptr<MStlBaseSurfaceIndexedAccess> _surfaceArray;
    unsigned long _maxNumPoints = 0xFFFFFFFFul;
    std::uint32_t _storedState = 0;
    bool _verticesShared = true;
    bool _switchedForReading = false;
    bool _loadFailed = false;
    // The vertex records were not in the sorted point list's order: the list stays unsorted, in record
    // order, while the file refers to that order, and is sorted by InitAfterLoading.
    bool _sortPointsAfterLoading = false;
    std::unique_ptr<MSaxStlTextureFactory> _textures;
    mutable std::string _lastError;
    mutable eCompressionMode _writeCompression = eCompressionNone;
};
