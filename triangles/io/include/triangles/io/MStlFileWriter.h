#pragma once

#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/io/MStlRawTrianglePipeline.h"
#include "triangles/io/MStlWriteOptions.h"

#include <memory>
#include <string>

class MFile;
class MStlAtomicOutputFile;

// Writes the triangles of a raw-triangle source as a binary or ASCII STL file. The file is written
// under a temporary name in the target's folder and renamed over the target by Close only when every
// write succeeded; on failure the target is left as it was.
// Calling order: construct, SetFileName, SetSourceToWrite, optionally SetWriteTransformation, Write
// (which opens and writes the header when needed), then Close or destruction.
class MStlFileWriter
{
public:
    explicit MStlFileWriter(MStlWriteOptions const& options);
    // Closes as Close does when a file is open.
    ~MStlFileWriter();
    MStlFileWriter(MStlFileWriter const&) = delete;
    MStlFileWriter& operator=(MStlFileWriter const&) = delete;

    // The path of the file to write (SDK string form).
    void SetFileName(char const* path);
    // The source of the triangles (shared) and what the header and "solid" lines say of it.
    void SetSourceToWrite(std::shared_ptr<IStlRawTriangleSource> source,
                          MStlFileWriterSolidInfo const& solid);
    // A null or identity transformation removes it; any other is cloned and the clone kept.
    void SetWriteTransformation(MMTransform const* transformation);

    // Creates the temporary file for binary or text writing; false (state closed) when it cannot.
    bool OpenWrite();
    // Binary: the 84 header bytes (colour and material of the solid when colour is on, flags, a zero
    // byte, spaces, the count written so far). ASCII: nothing. False without a file or on an error.
    bool WriteHeader(MStlFileWriterSolidInfo const& solid);
    // Writes every triangle of the source; collapsed triangles are left out. False on any failed
    // open, print or write, on a failed transformation, when the source does not start, and when more
    // triangles than a binary count can hold would be written. Exceptions of the progress delegate
    // pass through.
    bool Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Binary: patches the count. Closes the file and renames it over the target. False when no file
    // is open or when any write, the patch, the close or the rename failed (the target is then left
    // untouched and the temporary removed).
    bool Close();
    // The number of triangles written.
    unsigned int GetNumTriangles() const { return _numTriangles; }

private:
    bool _InitForWritingTriangles();
    bool _Write(MStlRawTriangle const& raw);
    bool _Write(MStlFileTriangle const& triangle);
    bool _WriteSolidLine(char const* keyword, std::string const& name);
    bool _CheckResult();
    bool _FlushAndCheckResult();
    bool _ReleaseFile();

    MStlWriteOptions _options;
    std::unique_ptr<MStlAtomicOutputFile> _file;
    std::unique_ptr<MMTransform> _transformation;
    std::string _fileName;
    std::shared_ptr<IStlRawTriangleSource> _source;
    MStlFileWriterSolidInfo _solid;
    unsigned int _numTriangles = 0;
    int _state = 0; // 0 not opened, 1 opened, 2 header written, 3 closed or failed
    bool _failed = false;
};
