#include "triangles/io/MStlRawTrianglePipeline.h"

bool IStlRawTriangleSource::GenerateSurface(std::string& /*name*/)
{
    return false;
}

bool IStlRawTriangleTarget::AddSurface(std::string const& /*name*/)
{
    return false;
}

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
