#pragma once

#include "triangles/data/mesh/MStlBaseOperator.h"
#include "triangles/data/editing/MStlGrowBorder.h"

#include <memory>

class MFile;

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
}

// Writes a mesh's triangles to a file, or reads them back, as the region-growing traversal of the
// compressed mesh stream with a record encoding of its own (no header; new points carry their coordinates
// each time they are met again). The file is not owned and must stay open while the operator works.
class MStlCompressor : public MStlBaseOperator, private MStlGrowBorder
{
public:
    MStlCompressor();
    ~MStlCompressor() override;

    // The operator's mesh (not owned); binds the grow border to it as well.
    void SetStl(MStlBase* mesh);
    MStlBase* GetStl() const { return MStlBaseOperator::GetStl(); }
    // Keeps the file: write mode when it is open for writing, else read mode when it is open for reading,
    // else neither.
    void SetFile(MFile& file);
    bool IsWriteMode() const { return _write; }
    bool IsReadMode() const { return _read; }

    // Write mode: writes the mesh's triangles and the end record, then flushes; false when a coordinate of
    // a new point does not fit 32 bits or the file refused data. Read mode: reads records into the mesh
    // (triangles in its main surface, points merged by coordinates) up to the end record; false when a
    // read comes short or a record does not fit the border. Neither mode: true, nothing done.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr);

    // One record written / read (false at the end record or on failure), and the classification of the
    // next step of the writer.
    bool SaveExpansion();
    bool LoadExpansion();
    void DetermineExpandType();
    // The running number of the border point found by the last classification (contour by contour, each
    // from its first point); 0xFFFFFFFF when it is on no contour. The argument is not used.
    unsigned long INDEX_OF_POINT(MStlGrowBorderPoint* point) const;
    // The border point with that running number and its contour; null and a null contour when none.
    MStlGrowBorderPoint* POINT_WITH_INDEX(unsigned long index, MStlGrowBorderContour*& contour) const;

private:
    bool _Write(unsigned char const* bytes, unsigned long n);
    bool _Read(unsigned char* bytes, unsigned long n);
    bool _Write(TrevSDK::Common::IncrementalProgressReporter& reporter);

    MFile* _file = nullptr;
    bool _write = false;
    bool _read = false;
    bool _failed = false;
    bool _end = false;
};
