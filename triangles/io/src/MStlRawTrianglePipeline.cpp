/*
 * Gives sources and targets their fallback batch, surface and abort behaviour, and copies one into
 * the other by pulling triangles until the source answers false.
 */
#include "triangles/io/MStlRawTrianglePipeline.h"

bool IStlRawTriangleSource::GenerateSurface(std::string& /*name*/)
{
    return false;
}

// A failed attempt is skipped, not taken as the end: 100 attempts with 3 failures leave 97
// entries, with raw[i] and file[i] still belonging together.
void IStlRawTriangleSource::GenerateTriangles(MStlRawTriangleBatch& batch, std::size_t attempts)
{
    batch.Clear();
    MStlRawTriangle raw;
    MStlFileTriangle file;
    for (std::size_t i = 0; i < attempts; ++i)
    {
        // Reset each time because a source may leave the colour or the file triangle unwritten,
        // and old values would carry over.
        raw = MStlRawTriangle();
        file = MStlFileTriangle();
        if (GenerateTriangle(raw, file))
        {
            batch.raw.push_back(raw);
            batch.file.push_back(file);
        }
    }
}

void IStlRawTriangleTarget::AddTriangles(MStlRawTriangleBatch const& batch)
{
    for (std::size_t i = 0; i < batch.Size(); ++i)
        AddTriangle(batch.raw[i], batch.file[i]);
}

bool IStlRawTriangleTarget::AddSurface(std::string const& /*name*/)
{
    return false;
}

// A target that commits on stop must override this, or an abort would commit too.
void IStlRawTriangleTarget::AbortAddingTriangles()
{
    StopAddingTriangles();
}

void ConvertRawTriangles(std::shared_ptr<IStlRawTriangleSource>& source,
                         std::shared_ptr<IStlRawTriangleTarget>& target)
{
    MStlRawTrianglesContext context;
    source->StartGeneratingTriangles(context);
    target->StartAddingTriangles(context);
    MStlRawTriangle raw;
    MStlFileTriangle file;
    while (source->GenerateTriangle(raw, file))
        target->AddTriangle(raw, file);
    source->StopGeneratingTriangles();
    target->StopAddingTriangles();
}
