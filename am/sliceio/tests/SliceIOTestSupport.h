/*
 * Builds slice stacks for the reader and writer tests and looks at what those leave on disk. A
 * test makes a stack with NewStack, takes a slice from it and fills the slice through AddBlock,
 * often with the ring from Square. The other helpers list a folder, split a path and cut text into
 * lines.
 */
#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/Scratch.h"

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

// One vector of a test block, internal units.
struct Seg
{
    long x1, y1, x2, y2;
};

// How a test block is typed.
struct BlockType
{
    e2DSliceVectorType type = e2DSliceVectorTypeBorder;
    bool support = false;
    bool ghost = false;
    long nozzle = -1; // IndexPrintHead; -1 unset
    long model = -1;  // IndexModel; -1 unset
};

inline M2DSliceVectorBlock* AddBlock(M2DSlice& slice, std::vector<Seg> const& segs,
                                     BlockType const& t = BlockType())
{
    auto vectors = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = vectors->AddNewBlock();
    M2DSliceVectorTypeInfo info(t.type);
    if (t.support)
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    if (t.ghost)
        info.SetFlag(e2DSliceVectorTypeFlagIsGhostPath, true);
    // -1 leaves the index alone, while 0 is set as a real index.
    if (t.nozzle != -1)
        info.SetIndex(e2DSliceVectorTypeIndexPrintHead, t.nozzle);
    if (t.model != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, t.model);
    b->SetTypeInfo(info);
    for (Seg const& s : segs)
        b->emplace_back(s.x1, s.y1, s.x2, s.y2);
    return b;
}

// The closed square polyline of side `side` at (x, y) as touching vectors.
inline std::vector<Seg> Square(long x, long y, long side)
{
    // Each vector starts where the one before it ends, and the last returns to (x, y).
    return {{x, y, x + side, y},
            {x + side, y, x + side, y + side},
            {x + side, y + side, x, y + side},
            {x, y + side, x, y}};
}

inline std::unique_ptr<M2DSliceStack> NewStack()
{
    return std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
}

// The names in a folder that begin with `prefix` (temporary files of an atomic save begin with a dot).
inline std::vector<std::string> FilesIn(std::string const& folder, std::string const& prefix)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just like one without a match.
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
        {
            std::string const name = e->d_name;
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

inline std::string FolderOf(std::string const& path)
{
    return path.substr(0, path.find_last_of('/'));
}

inline std::string BaseOf(std::string const& path)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path comes back.
    return path.substr(path.find_last_of('/') + 1);
}

inline std::vector<std::string> SplitLines(std::string const& text)
{
    // A final newline adds no empty line, but two in a row do: "a\n\nb\n" gives "a", "" and "b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t const end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}
