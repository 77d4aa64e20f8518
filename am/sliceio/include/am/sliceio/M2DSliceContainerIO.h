#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "common/progress/IProgressDelegate.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Writes slice sources into layer files of one format and reads a layer file back into a slice target. It
// merges several sources into one sequence of layers by z, works out each file's extent and layer range
// before its header, splits the output by size when the format asks for it, and names the files. Every
// file is saved atomically (see I2DSliceIO): a failed write leaves no partial file and keeps an earlier one.
// Results are bools; the format's GetLastError() names a reason the format reported.
class M2DSliceContainerIO
{
public:
    // The extent of one output file, internal units.
    struct SliceContainerProps
    {
        std::int64_t xMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t xMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t yMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t yMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t zFirst = std::numeric_limits<std::int64_t>::max();
        std::int64_t zLast = std::numeric_limits<std::int64_t>::min();
    };

    // Makes the format of the file-type code (none for an unknown code) and sets its file type.
    explicit M2DSliceContainerIO(unsigned short code);
    // Shares a format made elsewhere; its file type is left as it is.
    explicit M2DSliceContainerIO(boost::shared_ptr<I2DSliceIO>& format);
    ~M2DSliceContainerIO();

    // The format; empty when the code named none. Configure it through this before writing.
    boost::shared_ptr<I2DSliceIO> format;

    // Sets the format's file buffer (0 is ignored).
    void SetFileBufferSize(unsigned long size);
    void SetReadOptions(I2DSliceIO::ReadOptions const& options);

    // WriteContainers with the one source.
    bool WriteContainer(ISource2DSlices const& source, std::string const& name, long units, long resolution,
                        std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Writes the merged sources into `name`, or into name(1,n).ext ... when the format splits by size.
    // The delegate is accepted and not used: the write reports no progress. False when there are no slices, a file cannot be opened, a header, footer or close fails, or any
    // write to a file failed; a layer the format refuses by its own rules is skipped.
    bool WriteContainers(std::vector<ISource2DSlices const*> const& sources, std::string const& name,
                         long units, long resolution,
                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Writes several containers into one file in ascending key order, each under a header of its own.
    bool WriteContainersWithPriority(
        std::map<unsigned long, std::vector<ISource2DSlices const*>> const& containers,
        std::string const& name, long units, long resolution);
    // Reads the whole file into the target; `flag` goes to every ReadLayer. The target receives the layers
    // only once the whole file was read: false, with the target's slices and properties as they were, when
    // the file, its header, a layer or its footer cannot be read (the format's GetLastError() names the layer
    // and the reason), the close fails, or the read was cancelled.
    bool ReadContainer(ITarget2DSlices& target, std::string const& name, bool flag);

    bool _WriteHeaderPerSliceContainer(unsigned long index);

private:
    std::string _GetAdjustedFileName(std::string const& name, std::size_t i, std::size_t n) const;
    void _CollectSliceProps(ISource2DSlices const& merged, SliceContainerProps& p, std::int64_t zFrom,
                            std::int64_t zTo) const;
    void _CollectSliceProps(std::vector<ISource2DSlices const*> const& sources, unsigned long& maxSlices,
                            SliceContainerProps& p) const;
    // Writes the layers of `merged` between p's first and last z; false once a write failed.
    bool _WriteSliceContainer(ISource2DSlices const& merged,
                              std::vector<ISource2DSlices const*> const& sources,
                              SliceContainerProps const& p);
    I2DSliceIO::M2DSliceContainerIOProperties _Properties(std::int64_t layerCount,
                                                          SliceContainerProps const& p) const;
};
