#pragma once

#include "fileio/sax/MSAXPersistHelper.h"
#include "triangles/data/persistence/MSaxStlMasks.h"

#include <cstdint>
#include <string>

class MStlGraph;
class MStlScalarMaskGraphEdges;
class MStlIndexMaskGraphEdges;

// The persister of one graph, the content of its "Graph" element: "id", "Label" and "Edges" with the edges
// as pairs of 32-bit point numbers ("Dim" 2, "DataType" "long", "Count", "Data") in a blob that all graphs
// of the mesh share ("graphs_0x" and the mesh's identifier). Written edges are numbered in writing order
// (the mesh's edge numbering) and read edges in reading order, which the element info relies on.
class MStlGraphSax : public MSAXPersistHelper<MStlGraph>
{
public:
    // `graph` is not owned. structureOnly writes "Edges" empty; compressed writes no pairs (Count 0).
    MStlGraphSax(MStlGraph* graph, bool structureOnly, bool compressed);

    // Writes the content; false when the writer or the blob failed.
    bool Write(MSAXWriter& writer) const override;
    // Takes "Label", "Visibility" (ignored), "Edges" and what lies inside "Edges"; refuses anything else.
    // A "DataType" other than "long" or a "Dim" other than 2 is refused, and the data is then not read.
    // Pairs that name no point of the mesh, or one point twice, are a read error
    // (TrevSDK::FileIO::MSAXError::MGenericRead), as is a "Count" beyond what the blob holds.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    bool _HandleTagInEdges(std::string const& tag, MSAXReader& reader);

private:
    void _ReadPairs(MSAXReader& reader);

    bool _structureOnly;
    bool _compressed;
    std::uint64_t _count = 0;
    bool _badLayout = false;
};

// The persister of a named per-edge float mask ("ScalarMaskEdges", "float", data in "DataBlock", one
// 32-bit float per edge, with unit dimensions). Values follow the graph iterator's order over the mesh's
// graphs, each graph's edges in list order; in compact and on-disk storage nothing is written or read.
class MSaxStlScalarMaskGraphEdges : public MSaxStlMaskWithUnitsOf<MStlScalarMaskGraphEdges>
{
public:
    // `mask` may be null (reading: the mask is made when its data is met).
    explicit MSaxStlScalarMaskGraphEdges(MStlScalarMaskGraphEdges* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};

// The persister of a named per-edge index mask ("IndexMaskEdges", "long", data in "DataBlock", the low 32
// bits of each value); order and storage rules as for the scalar one.
class MSaxStlIndexMaskGraphEdges : public MSaxStlMaskOf<MStlIndexMaskGraphEdges>
{
public:
    explicit MSaxStlIndexMaskGraphEdges(MStlIndexMaskGraphEdges* mask);

protected:
    bool _ReadBlob(MSAXStreamBinaryIn& in) override;
    bool _WriteBlob(MSAXStreamBinaryOut& out) const override;
};
