/*
 * Writes layered slice data to files, and reads it back, through one exchangeable format object
 * that does the actual encoding. Writing merges the sources by height, measures the extent and z
 * range, hands these to the format as properties, and then runs header, layers and footer in that
 * order, abandoning the file when a step fails. A large job may be split into several files, each
 * with its own properties and height range. Reading runs the same sequence but collects the layers
 * aside, and the target receives them only after the footer has been read and the file closed.
 */
#include "am/sliceio/M2DSliceContainerIO.h"

#include "LayerFileSupport.h"
#include "SliceExtents.h"

#include "am/sliceio/I2DSliceIOFileSizeEstimate.h"
#include "am/sliceio/M2DSliceIOFactory.h"

#include "am/common/properties/PersistentProperties.h"

#include "common/progress/ProgressReporters.h"
#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSliceBaseInfo.h"
#include "slices/slicedata/M2DSliceSourceVector.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// Only ever widens the box, so a record has to start from empty bounds (minimum above maximum) for
// the result to be the exact extent of what was merged.
void _Merge(M2DSliceContainerIO::SliceContainerProps& p, M2DSliceXYArea const& a)
{
    p.xMin = std::min(p.xMin, a.minX);
    p.xMax = std::max(p.xMax, a.maxX);
    p.yMin = std::min(p.yMin, a.minY);
    p.yMax = std::max(p.yMax, a.maxY);
}
} // namespace

// The factory may yield no format for a code. The object can still be used then: the setters do
// nothing, and reading and writing return false.
M2DSliceContainerIO::M2DSliceContainerIO(unsigned short code)
    : format(M2DSliceIOFactory::GetSliceIO(short(code)))
{
    if (format)
        format->SetFileType(code);
}

// The format stays shared with the caller, so buffer size, read options and properties set through
// this object act on the caller's format too. No file type is set here, unlike in the constructor
// from a code.
M2DSliceContainerIO::M2DSliceContainerIO(boost::shared_ptr<I2DSliceIO>& shared) : format(shared) {}

M2DSliceContainerIO::~M2DSliceContainerIO() = default;

// A size of 0 leaves the buffer as it is.
void M2DSliceContainerIO::SetFileBufferSize(unsigned long size)
{
    if (format && size != 0)
        format->GetFile().SET_BUFFER_SIZE(size);
}

void M2DSliceContainerIO::SetReadOptions(I2DSliceIO::ReadOptions const& options)
{
    if (format)
        format->SetReadOptions(options);
}

bool M2DSliceContainerIO::WriteContainer(ISource2DSlices const& source, std::string const& name, long units,
                                         long resolution,
                                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    return WriteContainers(std::vector<ISource2DSlices const*>{&source}, name, units, resolution, progress);
}

// The units and resolution a caller asks for do not enter here; they reach the format through
// WriteHeader. These properties describe the source data instead: with a resolution of 1,
// LayerFileSupport::StepOf gives exactly MUnit::GetIE() as the length of a step.
I2DSliceIO::M2DSliceContainerIOProperties M2DSliceContainerIO::_Properties(std::int64_t layerCount,
                                                                           SliceContainerProps const& p) const
{
    I2DSliceIO::M2DSliceContainerIOProperties properties;
    properties.units = MUnit::GetIE();
    properties.resolution = 1;
    properties.layerThickness = 0;
    properties.layerCount = layerCount;
    properties.xMin = p.xMin;
    properties.xMax = p.xMax;
    properties.yMin = p.yMin;
    properties.yMax = p.yMax;
    properties.zFirst = p.zFirst;
    properties.zLast = p.zLast;
    return properties;
}

// Returns false for a missing format or for sources without any slice, in both cases before a file
// is opened. With several ranges the files are written one after the other, and the first failure
// ends the whole job; files closed before it are not touched again.
bool M2DSliceContainerIO::WriteContainers(std::vector<ISource2DSlices const*> const& sources,
                                          std::string const& name, long units, long resolution,
                                          std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    if (!format)
        return false;
    M2DSliceSourceVector merged;
    // With one entry per source, an item's position in a layer tells which source it belongs to,
    // which is how LayerFileSupport::SourceOf looks a source up.
    merged.GetOptions().oneEntryPerSource = true;
    merged.SetVector(sources);
    merged.StartGettingSlices();
    unsigned long const numSlices = merged.GetNumSlices();
    if (numSlices == 0)
        return false;

    std::vector<I2DSliceIOFileSizeEstimate::EstimatedRange> ranges;
    auto* estimate = dynamic_cast<I2DSliceIOFileSizeEstimate*>(format.get());
    if (estimate != nullptr && estimate->GetOptions().split)
        estimate->EstimateFileRanges(merged, ranges);
    else
    {
        // Without splitting, a single range spans the first to the last height. Reading slice
        // numSlices - 1 is valid because zero slices were turned away above.
        I2DSliceIOFileSizeEstimate::EstimatedRange all;
        all.count = std::int64_t(numSlices);
        all.size = 0;
        all.zFirst = merged.GetSliceZPosition(0);
        all.zLast = merged.GetSliceZPosition(numSlices - 1);
        ranges.push_back(all);
    }

    for (std::size_t i = 0; i < ranges.size(); ++i)
    {
        I2DSliceIOFileSizeEstimate::EstimatedRange const& range = ranges[i];
        if (!format->OpenFile(_GetAdjustedFileName(name, i, ranges.size()), I2DSliceIO::Write))
            return false;
        SliceContainerProps p;
        // The range's heights become p.zFirst and p.zLast, and _WriteSliceContainer later picks
        // the layers by these same two values. Both ends are inclusive, so neighbouring ranges
        // must not share a height, or that layer would land in both files.
        _CollectSliceProps(merged, p, range.zFirst, range.zLast);
        // The properties have to be in place before WriteHeader, which takes only the sources,
        // units and resolution as arguments.
        format->SetIoProperties(_Properties(range.count, p));
        bool ok = format->WriteHeader(sources, units, resolution);
        if (ok && range.count > 0)
            ok = _WriteSliceContainer(merged, sources, p);
        // The write failure is asked for after the footer, so that it also covers what the footer
        // itself wrote.
        ok = ok && format->WriteFooter(sources) && !format->HasWriteFailure();
        if (!ok)
        {
            format->AbandonFile();
            return false;
        }
        // Closing can still fail, and the file counts as written only when it succeeds.
        if (!format->CloseFile())
            return false;
    }
    return true;
}

// Numbers the files of a split job from 1, ahead of the extension: "out/part.cli" with i = 0 and n
// = 3 becomes "out/part(1,3).cli". A single file keeps its name unchanged.
std::string M2DSliceContainerIO::_GetAdjustedFileName(std::string const& name, std::size_t i,
                                                      std::size_t n) const
{
    if (n <= 1)
        return name;
    // The folder is cut off first, so that a dot in a folder name is not taken for the start of
    // the extension: "v1.2/part" gives "v1.2/part(1,3)".
    std::size_t const slash = name.find_last_of('/');
    std::string const folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string const file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::size_t const dot = file.find_last_of('.');
    // As a path's stem and extension: a name that is only a leading dot has no extension.
    bool const hasExtension = dot != std::string::npos && dot != 0 && file != "..";
    std::string const stem = hasExtension ? file.substr(0, dot) : file;
    std::string const extension = hasExtension ? file.substr(dot) : std::string();
    return folder + stem + "(" + std::to_string(i + 1) + "," + std::to_string(n) + ")" + extension;
}

// Measures only the slices whose height lies in zFrom to zTo, both included. The x and y bounds in
// p are widened, while its z range is overwritten with the one asked for, even if no layer sits
// exactly on its ends.
void M2DSliceContainerIO::_CollectSliceProps(ISource2DSlices const& merged, SliceContainerProps& p,
                                             std::int64_t zFrom, std::int64_t zTo) const
{
    p.zFirst = zFrom;
    p.zLast = zTo;
    std::vector<boost::shared_ptr<M2DSlice const>> slices;
    // The slices held in memory are measured on worker threads once all are known; the others here, as
    // they come. A slice keeps its extent until its geometry changes, so a stack written again is not
    // walked again.
    std::vector<boost::shared_ptr<M2DSlice const>> apart;
    unsigned long const n = merged.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        std::int64_t const z = merged.GetSliceZPosition(i);
        if (z < zFrom)
            continue;
        // Stopping at the first height above the range relies on the merged heights being in
        // ascending order.
        if (z > zTo)
            break;
        merged.GetSlices(slices, i);
        for (auto const& slice : slices)
        {
            if (!slice)
                continue;
            if (LayerFileSupport::CanMeasureApart(*slice))
                apart.push_back(slice);
            else
                _Merge(p, slice->GetXYArea());
        }
    }
    // The slices vector is refilled for each layer; the shared pointers in apart keep the gathered
    // slices alive until they are measured and merged.
    LayerFileSupport::MeasureExtents(apart);
    for (auto const& slice : apart)
        _Merge(p, slice->GetXYArea());
}

// Accumulates over several calls: maxSlices and p carry on from the groups before. The z range
// takes just the first and last height of each source, so a source's heights must ascend. A source
// without slices adds no height, as it has no position 0 to ask for.
void M2DSliceContainerIO::_CollectSliceProps(std::vector<ISource2DSlices const*> const& sources,
                                             unsigned long& maxSlices, SliceContainerProps& p) const
{
    for (ISource2DSlices const* source : sources)
    {
        unsigned long const n = source->GetNumSlices();
        maxSlices = std::max(maxSlices, n);
        _Merge(p, source->GetXYArea());
        if (n > 0)
        {
            p.zFirst = std::min<std::int64_t>(p.zFirst, source->GetSliceZPosition(0));
            p.zLast = std::max<std::int64_t>(p.zLast, source->GetSliceZPosition(n - 1));
        }
    }
}

// Writes the layers of the merged sources that lie within the z range of p, ends included, and
// relies on ascending heights to stop early. The caller must have opened the file and written the
// header. False means a failed write, after which the caller abandons the file.
bool M2DSliceContainerIO::_WriteSliceContainer(ISource2DSlices const& merged,
                                               std::vector<ISource2DSlices const*> const& sources,
                                               SliceContainerProps const& p)
{
    M2DSliceConstDataItems items;
    unsigned long const n = merged.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        std::int64_t const z = merged.GetSliceZPosition(i);
        if (z < p.zFirst)
            continue;
        if (z > p.zLast)
            break;
        items.Clear();
        merged.GetSliceItems(items, i);
        // A layer the format refuses by its own rules is skipped; a failed write ends the file.
        format->WriteLayer(sources, items);
        if (format->HasWriteFailure())
            return false;
    }
    return true;
}

bool M2DSliceContainerIO::_WriteHeaderPerSliceContainer(unsigned long index)
{
    return format && format->WriteHeaderPerSliceContainer(index);
}

// Writes all groups into one file, in ascending order of their keys, each introduced by
// WriteHeaderPerSliceContainer with its key. There is one header and one footer for the whole
// file, and both get the sources of all groups.
bool M2DSliceContainerIO::WriteContainersWithPriority(
    std::map<unsigned long, std::vector<ISource2DSlices const*>> const& containers, std::string const& name,
    long units, long resolution)
{
    if (!format)
        return false;
    if (!format->OpenFile(name, I2DSliceIO::Write))
        return false;
    unsigned long maxSlices = 0;
    SliceContainerProps p;
    std::vector<ISource2DSlices const*> all;
    for (auto const& entry : containers)
    {
        _CollectSliceProps(entry.second, maxSlices, p);
        all.insert(all.end(), entry.second.begin(), entry.second.end());
    }
    // The layer count is that of the source with the most slices, not a sum: sources of 10, 40 and
    // 25 slices give 40.
    format->SetIoProperties(_Properties(std::int64_t(maxSlices), p));
    bool ok = format->WriteHeader(all, units, resolution);
    if (ok && maxSlices != 0)
    {
        for (auto const& entry : containers)
        {
            format->WriteHeaderPerSliceContainer(entry.first);
            M2DSliceSourceVector merged;
            merged.SetVector(entry.second);
            merged.StartGettingSlices();
            // p spans the heights of all groups, so each group is filtered by the common range and
            // not by its own.
            if (!_WriteSliceContainer(merged, entry.second, p))
            {
                ok = false;
                break;
            }
        }
    }
    ok = ok && format->WriteFooter(all) && !format->HasWriteFailure();
    if (!ok)
    {
        format->AbandonFile();
        return false;
    }
    return format->CloseFile();
}

// Leaves the target's slices alone until the file has been read to its end, and restores its
// properties on every failure after this check. The flag is passed on unchanged to the format.
bool M2DSliceContainerIO::ReadContainer(ITarget2DSlices& target, std::string const& name, bool flag)
{
    if (!format)
        return false;
    // Some formats hand header values to the target's properties; a file that turns out damaged later
    // gives them back as they were.
    PersistentProperties* const properties = target.GetProperties();
    // A full copy, taken before ReadHeader can change anything. It stays empty for a target
    // without properties, and restoreProperties then does nothing.
    std::optional<PersistentProperties> const savedProperties =
        properties != nullptr ? std::optional<PersistentProperties>(*properties) : std::nullopt;
    auto const restoreProperties = [&] {
        if (savedProperties)
            *properties = *savedProperties;
    };
    if (!format->OpenFile(name, I2DSliceIO::Read) || !format->ReadHeader(&target))
    {
        format->AbandonFile();
        restoreProperties();
        return false;
    }
    TrevSDK::Common::IndeterminateProgressReporter reporter(
        std::shared_ptr<TrevSDK::Common::IProgressDelegate>(), "Loading slices", true);
    // The layers are kept aside until the whole file has been read, so that a damaged file or a cancel
    // leaves the target as it was. A layer with data keeps its slice; empty layers are kept as runs of
    // heights a constant step apart, so that a file of many empty layers costs next to nothing here.
    struct Kept
    {
        std::int64_t z = 0;              // the layer's z, or the first z of the run
        std::int64_t step = 0;           // between the run's heights
        std::uint64_t count = 1;         // heights in the run
        std::unique_ptr<M2DSlice> slice; // null for a run of empty layers
    };
    std::vector<Kept> kept;
    // Extends the last run or starts a new one. The second height fixes the step, and later ones
    // must continue it exactly: 100, 150, 200, 260 become a run of three from 100 with step 50 and
    // a new run at 260. Equal heights form a run of step 0, and falling ones a negative step. A
    // layer with data in between ends the run, which keeps the file's order, and so does a step or
    // next height that would overflow.
    auto const keepEmpty = [&kept](std::int64_t z) {
        if (!kept.empty() && kept.back().slice == nullptr)
        {
            Kept& run = kept.back();
            std::int64_t step = 0, offset = 0, next = 0;
            if (run.count == 1 && !__builtin_sub_overflow(z, run.z, &step))
            {
                run.step = step;
                run.count = 2;
                return;
            }
            if (run.count > 1 &&
                !__builtin_mul_overflow(run.step, static_cast<std::int64_t>(run.count), &offset) &&
                !__builtin_add_overflow(run.z, offset, &next) && next == z)
            {
                ++run.count;
                return;
            }
        }
        kept.push_back({z, 0, 1, nullptr});
    };
    auto slice = std::make_unique<M2DSlice>();
    bool cancelled = false;
    // Layers that are only a height are taken in runs, without a slice; any other layer is read.
    std::vector<I2DSliceIO::HeightOnlyLayer> heights;
    heights.reserve(LayerFileSupport::HeightOnlyRun);
    for (;;)
    {
        // A false result here does not yet mean the end: unless there is a read error, the next
        // layer is read in full. The loop ends when ReadLayer returns false, be it after the last
        // layer or on damage; the check after the loop tells the two apart.
        if (format->TakeHeightOnlyLayers(heights, LayerFileSupport::HeightOnlyRun, &target, flag))
        {
            for (I2DSliceIO::HeightOnlyLayer const& layer : heights)
                keepEmpty(layer.z);
        }
        else if (format->HasReadError() || !format->ReadLayer(*slice, &target, flag))
            break;
        else if (slice->IsEmpty())
            keepEmpty(slice->GetZArea().z);
        else
        {
            std::int64_t const z = slice->GetZArea().z;
            kept.push_back({z, 0, 1, std::move(slice)});
            // The old slice now belongs to the kept list, and both the next ReadLayer and the code
            // after the loop dereference this pointer, so it must not stay null.
            slice = std::make_unique<M2DSlice>();
        }
        if (reporter.IsCancelled())
        {
            cancelled = true;
            break;
        }
        reporter.Pulse();
    }
    bool const complete = !cancelled && !format->HasReadError() && format->ReadFooter(&target);
    // Closed in a statement of its own, so that the file is also closed after a cancel or a read
    // error.
    bool const closed = format->CloseFile();
    if (!complete || !closed)
    {
        restoreProperties();
        return false;
    }
    // From here on the target is changed, and no step below reports failure any more.
    target.StartAddingSlices();
    // The empty layers are handed over as one cleared slice that only changes its z; handed as const, the
    // target copies from it and leaves it empty.
    slice->Clear();
    M2DSlice const& empty = *slice;
    for (Kept& layer : kept)
    {
        if (layer.slice != nullptr)
        {
            target.AddSlice(*layer.slice, true);
            // Freed right after the hand-over, so that the kept slices shrink in number as the
            // target fills.
            layer.slice.reset();
            continue;
        }
        // The target may take a whole run at once. When it returns false it must not have added
        // any of the run, since the loop below then adds every height.
        if (target.AddBlankSlices(layer.z, layer.step, layer.count))
            continue;
        // Within a run the heights were checked not to overflow when it grew.
        for (std::uint64_t k = 0; k < layer.count; ++k)
        {
            // The const reference names this same slice, so the new z is what AddSlice sees: z
            // 100, step 50 and count 3 give 100, 150 and 200.
            slice->GetZArea().SetZ(layer.z + layer.step * static_cast<std::int64_t>(k));
            target.AddSlice(empty);
        }
    }
    target.StopAddingSlices();
    return true;
}
