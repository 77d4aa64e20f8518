#pragma once

#include "triangles/io/MStlRawTrianglePipeline.h"

#include <memory>
#include <string>

class MFile;
class MStlAtomicOutputFile;

// A raw-triangle target that writes a binary STL file: corners divided by the scale, zero normals and
// attributes.
class MStlRawTriangleTargetBinaryStlFile : public IStlRawTriangleTarget
{
public:
    // Writes the file of the path: opened at StartAddingTriangles (under a temporary name in its
    // folder) and renamed over the target at StopAddingTriangles when everything was written.
    explicit MStlRawTriangleTargetBinaryStlFile(std::string const& path);
    // Writes records into the caller's open file, positioned after its own header and count; the
    // caller keeps and closes it. The count is patched at position 80.
    explicit MStlRawTriangleTargetBinaryStlFile(MFile* file);
    ~MStlRawTriangleTargetBinaryStlFile() override;

    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Writes one record; false when it could not be written (or the count would pass 2^32 - 1).
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    // Patches the count; with a path, closes and renames the file.
    void StopAddingTriangles() override;

    // The 80 header bytes (copied from header, which must hold 80 bytes).
    void SetHeader(char const* header);
    // Internal units per file unit (10000 by default).
    void SetScale(float scale) { _scale = scale; }
    // Millimetre files: the internal units per millimetre.
    void SetMm();
    // Inch files: the internal units per millimetre times 25.4.
    void SetInch();
    // The number of records written.
    unsigned long long GetNumTriangles() const { return _numTriangles; }
    // True when every write, the count patch and (with a path) the close and rename succeeded.
    bool IsGood() const { return !_failed; }

private:
    std::string _fileName;
    std::unique_ptr<MStlAtomicOutputFile> _owned;
    MFile* _file = nullptr;
    float _scale = 10000.0f;
    char _header[80];
    unsigned long long _numTriangles = 0;
    bool _failed = false;
};
