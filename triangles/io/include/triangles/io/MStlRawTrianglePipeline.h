#pragma once

#include "triangles/io/MStlRawTriangle.h"
#include "triangles/io/MStlReadResults.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Triangles in both forms, as a source hands several of them to a target in one call: entry i of raw
// and entry i of file are one triangle.
struct MStlRawTriangleBatch
{
    std::vector<MStlRawTriangle> raw;
    std::vector<MStlFileTriangle> file;

    std::size_t Size() const { return raw.size(); }
    void Clear()
    {
        raw.clear();
        file.clear();
    }
};

// A producer of raw triangles. A run: StartGeneratingTriangles, then GenerateTriangle until it answers
// false (GenerateSurface between groups where the driver uses surfaces), then StopGeneratingTriangles.
class IStlRawTriangleSource
{
public:
    virtual ~IStlRawTriangleSource() = default;
    // Prepares the run and fills what the source knows into the context; false when it cannot run.
    virtual bool StartGeneratingTriangles(MStlRawTrianglesContext& context) = 0;
    // Fills the next triangle in both forms; false when there is none (or it could not be produced).
    virtual bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) = 0;
    // Makes `attempts` calls of GenerateTriangle, each on default-made triangles, and appends to the
    // batch (after clearing it) the triangles of the calls that answered true, in order. Sources that
    // can make many triangles at once answer the same.
    virtual void GenerateTriangles(MStlRawTriangleBatch& batch, std::size_t attempts);
    // Ends the run.
    virtual void StopGeneratingTriangles() = 0;
    // Starts the next group of triangles and gives its name; false (name untouched) by default.
    virtual bool GenerateSurface(std::string& name);
};

// A source that reads a file; carries the results of reading.
class IStlRawTriangleReader : public IStlRawTriangleSource
{
public:
    // The number of triangles expected (exact for binary files, a guess for ASCII files).
    virtual unsigned long long GetNumberOfTrianglesEstimate() const = 0;
    // What reading found so far (overflow, header colour and flags, errors).
    MStlReadResults const& GetResults() const { return _results; }

protected:
    MStlReadResults _results;
};

// A consumer of raw triangles, driven in the order described at IStlRawTriangleSource.
class IStlRawTriangleTarget
{
public:
    virtual ~IStlRawTriangleTarget() = default;
    // Prepares for the triangles the context describes.
    virtual void StartAddingTriangles(MStlRawTrianglesContext const& context) = 0;
    // Takes one triangle; false when the target does not want more (drivers may ignore this).
    virtual bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) = 0;
    // Takes the batch's triangles in order, as AddTriangle one by one does (by default it does so).
    virtual void AddTriangles(MStlRawTriangleBatch const& batch);
    // Starts a group of the given name; false and nothing done by default.
    virtual bool AddSurface(std::string const& name);
    // Ends the run.
    virtual void StopAddingTriangles() = 0;
    // Ends a run that failed (the source could not deliver all of its triangles) instead of
    // StopAddingTriangles. Targets that can keep what they held before the run do so; by default the run
    // is simply stopped, keeping what was added.
    virtual void AbortAddingTriangles();
};

// Drains the source into the target in one run with a default context: no surfaces, no progress, the
// answers of StartGeneratingTriangles and AddTriangle are not consulted.
void ConvertRawTriangles(std::shared_ptr<IStlRawTriangleSource>& source,
                         std::shared_ptr<IStlRawTriangleTarget>& target);
