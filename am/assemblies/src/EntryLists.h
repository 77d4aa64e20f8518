#pragma once

// The shared bodies of the entry lists of a component (labels, surface textures, volume structures): each
// keeps its entries as shared pointers, writes one element or one undo record per entry and reads records
// after a count that is checked against the rest of the file.

#include "UndoLimits.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXWriter.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace TrevAM::EntryLists
{

template <class T> using List = std::vector<boost::shared_ptr<T>>;

// Removes the entry that is `entry` itself; nothing when it is not listed.
template <class T> void Remove(List<T>& list, T const& entry)
{
    auto found = std::find_if(list.begin(), list.end(),
                              [&](boost::shared_ptr<T> const& listed) { return listed.get() == &entry; });
    if (found != list.end())
        list.erase(found);
}

// One `tag` element per entry, its content written by `writeOne(entry, writer)`; false when any part failed
// (all entries are still written).
template <class T, class WriteOne>
bool WriteElements(MSAXWriter& writer, char const* tag, List<T> const& list, WriteOne&& writeOne)
{
    bool ok = true;
    for (auto const& entry : list)
    {
        ok = writer.WriteStartTag(tag) && ok;
        ok = writeOne(entry.get(), writer) && ok;
        ok = writer.WriteEndTag(tag) && ok;
    }
    return ok;
}

// The count of entries, then one record per entry written by `writeOne(entry)`.
template <class T, class WriteOne> bool WriteRecords(MFile& file, List<T> const& list, WriteOne&& writeOne)
{
    unsigned long const count = list.size();
    bool ok = file.WRITE(&count, 1) == 1;
    for (auto const& entry : list)
        ok = writeOne(entry.get()) && ok;
    return ok;
}

// Reads the count and, when that many records of `minimumRecordBytes` can still be in the file, calls
// `readOne()` once per record; stops at the first that fails.
template <class ReadOne> bool ReadRecords(MFile& file, std::uint64_t minimumRecordBytes, ReadOne&& readOne)
{
    unsigned long count = 0;
    if (file.READ(&count, 1) != 1 || !UndoLimits::CountFits(file, count, minimumRecordBytes))
        return false;
    for (unsigned long i = 0; i < count; ++i)
        if (!readOne())
            return false;
    return true;
}

} // namespace TrevAM::EntryLists
