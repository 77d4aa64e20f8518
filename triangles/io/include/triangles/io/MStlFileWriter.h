#pragma once

#include "common/progress/IProgressDelegate.h"
#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/io/MStlRawTrianglePipeline.h"
#include "triangles/io/MStlWriteOptions.h"

#include <cstdint>
#include <memory>
#include <string>

class MFile;
class MStlAtomicOutputFile;
class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlTriangle;

// Writes a mesh (or the triangles of a raw-triangle source) as a binary or ASCII STL file. The file is
// written under a temporary name in the target's folder and renamed over the target by Close only when every
// write succeeded; on failure the target is left as it was.
// Calling order: construct, SetFileName, SetStlToWrite or SetSourceToWrite, optionally
// SetWriteTransformation, Write (which opens and writes the header when needed), then Close or destruction.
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
    // The mesh to write (not owned; must outlive the writing); Write then writes it instead of a source,
    // with the mesh's name, material and flags in the header and "solid" lines.
    void SetStlToWrite(MStlBase const* mesh);
    // A null or identity transformation removes it; any other is cloned and the clone kept.
    void SetWriteTransformation(MMTransform const* transformation);

    // Creates the temporary file for binary or text writing; false (state closed) when it cannot.
    bool OpenWrite();
    // Binary: the 84 header bytes (colour and material of the solid when colour is on, flags, a zero
    // byte, spaces, the count written so far). ASCII: nothing. False without a file or on an error.
    bool WriteHeader(MStlFileWriterSolidInfo const& solid);
    // WriteHeader with the mesh's own name, material and flags. With colour on, the given material
    // (the mesh's when null) is remembered as the header material that decides whether uncoloured
    // triangles take the mesh's colour.
    bool WriteHeader(MStlBase const* mesh, MStlMaterial const* material);
    // Writes every triangle of the mesh or else of the source; collapsed triangles of a standard mesh are
    // left out. False on any failed open, print or write, on a failed transformation, when the source does
    // not start, when a mesh's storage cannot be read, and when more triangles than a binary count can hold
    // would be written. Exceptions of the progress delegate pass through.
    bool Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Binary: patches the count. Closes the file and renames it over the target. False when no file
    // is open or when any write, the patch, the close or the rename failed (the target is then left
    // untouched and the temporary removed).
    bool Close();
    // The number of triangles written.
    unsigned int GetNumTriangles() const { return _numTriangles; }

protected:
    // Opens and writes the header for the mesh when still needed; true when triangles can follow.
    bool _InitForWritingTriangles(MStlBase const* mesh);
    // One mesh triangle with its stored normal and, with colour on, its colour; collapsed ones are
    // skipped. False on a failed write or transformation.
    bool _Write(MStlTriangle const& triangle);
    // Every triangle of a mesh in compact or on-disk storage, in index order, read through the storage
    // holder: normals from the corners, the stored colour as attribute when colour is on and the
    // storage keeps colours, else 0xFFFF; collapsed triangles are written too. False on a failed write
    // or transformation, when the binary count would overflow, and when the storage cannot be read
    // (on-disk files that cannot be opened or are damaged).
    bool _WriteNonStandard();
    // The triangles of one surface (opening and writing the header for its mesh when needed).
    bool _Write(MStlSurface const& surface, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // The triangles of every surface of the feature and its sub-features, in that order.
    bool _Write(MStlFeature const& feature, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // The attribute word of a triangle: its colour, or the mesh's colour for an uncoloured triangle
    // when that differs from the header material's; bit 15 set while undefined.
    std::uint16_t _GetTriangleColor(MStlTriangle const& triangle) const;
    // One raw triangle (normal from its corners) or one file triangle (scaled and transformed);
    // false on a failed write or transformation.
    bool _Write(MStlRawTriangle const& raw);
    bool _Write(MStlFileTriangle const& triangle);

private:
    // The file triangle of raw corners: corners as doubles, normal (c1 - c0) x (c2 - c0) normalised,
    // attribute 0.
    static MStlFileTriangle _FacetOf(MStlRawTriangle const& raw);
    bool _InitForWritingTriangles();
    bool _WriteMesh(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    bool _WriteSurfaceTriangles(MStlSurface const& surface,
                                TrevSDK::Common::IncrementalProgressReporter& reporter);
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
    MStlBase const* _mesh = nullptr;
    MStlMaterial _headerMaterial;
    unsigned int _numTriangles = 0;
    int _state = 0; // 0 not opened, 1 opened, 2 header written, 3 closed or failed
    bool _failed = false;
};
