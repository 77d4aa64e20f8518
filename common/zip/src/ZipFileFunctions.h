#pragma once

#include "ZipReadView.h"

#include <ioapi.h>

// The minizip file functions our archive objects install: C streams with
// 64-bit positions, plus the view minizip reads archives through (ZipReadView:
// alternative signatures and Zip64 fields) and the rewriting of signatures
// to the alternative form when writing.
namespace ZipFileFunctions
{

// State shared by minizip's calls on one open archive; lives as long as the
// minizip handle that was opened with it.
struct Context
{
    // Writing: rewrite the signatures to the alternative form when the archive is closed.
    bool writeAlternative = false;
    // Reading: what minizip is shown in place of the bytes on disk.
    ZipReadView view;
    // Reading: the descriptor of the open archive file (-1 when none), for readers beside minizip.
    int descriptor = -1;
};

// File functions for reading archives of either form; `context` is filled when
// the file is opened and must outlive the minizip handle. An archive whose
// Zip64 records are damaged, or hold values past 32 bits, does not open.
zlib_filefunc64_def ForReading(Context& context);

// File functions for writing; the file is opened for update so that its
// signatures can be rewritten at close when context.writeAlternative is set.
zlib_filefunc64_def ForWriting(Context& context);

} // namespace ZipFileFunctions
