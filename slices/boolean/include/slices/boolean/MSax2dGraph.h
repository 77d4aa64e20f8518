#pragma once

#include "fileio/sax/MSAXPersistHelper.h"
#include "slices/boolean/M2dGraph.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes a line graph into a structured file and reads it back: four sibling elements "Vertices",
// "Lines", "LineTypes" and "ZValues", each with "Dim", "DataType", "Count" and a binary "Data" blob.
// Vertices are (x·d + x numerator, y·d + y numerator, d) as signed 64-bit values in point-list order;
// lines are pairs of 32-bit point indices; line types one byte each; heights the low 32 bits of each
// line's two heights (0, 0 for a line without a height pair). Bound to one graph, for one write or one
// read into an empty graph; one thread at a time.
class MSax2dGraph : public MSAXPersistHelper<M2dGraph>
{
public:
    // The graph is not owned and must outlive the persister.
    explicit MSax2dGraph(M2dGraph* graph);
    ~MSax2dGraph() override;

    void SetDefaults() override {}
    // Writes the four elements. False, before anything is written, when a point's x·d + numerator (or
    // y's) does not fit 64 bits or the graph has more points than 32-bit indices can name; false too
    // when the writer fails.
    bool Write(MSAXWriter& writer) const override;
    // Accepts the four element tags and hands their children to the element's reader. A wrong
    // "DataType" or "Dim", or an unknown child of "Vertices", is refused, and so is that element's
    // "Data" (nothing is read as values of another layout). Line entries naming a point
    // outside the vertices read, or one point twice, are skipped together with their type and heights.
    // A "Count" larger than its blob holds, or a denominator of 0 or below, is a format error
    // (TrevSDK::FileIO::MSAXError::MGenericRead).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const&) override {}
    void ResolveReferences(MSAXReader&) override {}
    void InitAfterLoading() override {}

private:
    bool _WritePoints(MSAXWriter& writer) const;
    bool _WriteLines(MSAXWriter& writer) const;
    bool _WriteLineTypes(MSAXWriter& writer) const;
    bool _WriteZValues(MSAXWriter& writer) const;
    bool _HandleTagInPoints(std::string const& tag, MSAXReader& reader);
    bool _HandleTagInLines(std::string const& tag, MSAXReader& reader);
    bool _HandleTagInLineTypes(std::string const& tag, MSAXReader& reader);
    bool _HandleTagInZValues(std::string const& tag, MSAXReader& reader);
    bool _Layout(int check);

    M2dGraph* _graph;
    M2dGraphPoint _key;
    std::uint64_t _vertexCount = 0;
    std::uint64_t _lineCount = 0;
    // The line each line entry of the file made, null for a skipped entry (types and heights follow it).
    std::vector<M2dGraphLineElement*> _readLines;
    bool _badLayout = false; // the current element's "DataType" or "Dim" was wrong: its data is refused
};
