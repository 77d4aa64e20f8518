#pragma once

#include "common/progress/IProgressDelegate.h"
#include "triangles/io/MStlRawTriangleSourceStlFile.h"

#include <istream>
#include <memory>
#include <string>

// Reads an ASCII or binary STL file or stream into any raw-triangle target. Configure (options, then
// a file name or a stream, then a target), then Read.
class MStlBase;
namespace TrevSDK::Common
{
class IncrementalProgressReporter;
}

class MStlFileReader
{
public:
    explicit MStlFileReader(MStlReadOptions const& options) : _options(options) {}

    // Reads the file of the path; forgets a stream set before.
    void SetFileName(std::string const& path);
    // Reads the caller's stream (positioned at the STL data, valid during Read); clears the name.
    void SetInputStream(std::istream* in);
    // The target that receives the triangles (shared).
    void SetTarget(std::shared_ptr<IStlRawTriangleTarget> target) { _target = std::move(target); }
    // Reads into the mesh (not owned) through a new mesh target shared by the reader. After a binary
    // file the mesh also takes the header's material (when the header gave a colour) and its support
    // and supposed-solid flags.
    void SetTargetStl(MStlBase* mesh);

    // Detects ASCII or binary, reads every surface and triangle into the target and keeps the results.
    // False without a target or input, when the input cannot be opened or is too short, and when the
    // results carry an error (malformed or non-finite facet, facet outside a solid, a truncated binary
    // file, a coordinate outside the internal range) and when a mesh target's storage could not take
    // the triangles (the files of an on-disk storage); the target was then started only when the
    // source could start. A run that fails after the target started ends with the target's
    // AbortAddingTriangles instead of StopAddingTriangles, so a mesh target keeps the content it had.
    // Exceptions of the progress delegate abort the run the same way and pass through.
    bool Read(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    // The results of the last Read.
    MStlReadResults GetResults() const { return _results; }
    // The transformation of the last Read's source; null before the first Read.
    MStlReadTransformation const* GetReadTransformation() const;

private:
    bool _TrianglesStart(MStlRawTrianglesContext& context);
    bool _ReadAllTriangles(MStlRawTrianglesContext const& context,
                           std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    bool _TrianglesEnd();
    // Reads the known count in batches, each read while the one before is added; the triangles added.
    unsigned long long _ReadBatchesAhead(TrevSDK::Common::IncrementalProgressReporter& reporter);
    void _CopyHeaderToMesh();

    std::string _fileName;
    std::istream* _in = nullptr;
    std::shared_ptr<IStlRawTriangleTarget> _target;
    std::unique_ptr<MStlRawTriangleSourceStlFileBase> _source;
    MStlReadOptions _options;
    MStlReadResults _results;
};
