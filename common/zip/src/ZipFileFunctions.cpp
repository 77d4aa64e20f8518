/*
 * Gives minizip its file callbacks over C streams, each receiving the same Context as its opaque
 * pointer. When reading, the open callback scans the archive into context.view, and every read
 * passes its bytes through that view before minizip sees them. When writing, bytes go out as
 * given, and the close callback rewrites the finished file's signatures if the context asks for
 * it.
 */
#include "ZipFileFunctions.h"

#include "ZipRecordSites.h"
#include "common/zip/MinizipHelpers.h"

#include <cstdio>
#include <sys/types.h>

namespace ZipFileFunctions
{
namespace
{

Context& _ContextOf(voidpf opaque)
{
    return *static_cast<Context*>(opaque);
}

voidpf ZCALLBACK _OpenRead(voidpf opaque, void const* filename, int /*mode*/)
{
    if (filename == nullptr)
        return nullptr;
    std::FILE* file = std::fopen(static_cast<char const*>(filename), "rb");
    if (file == nullptr)
        return nullptr;
    Context& context = _ContextOf(opaque);
    // Drops the view of an earlier archive, so that a LayoutError from the scan leaves an empty
    // view and not a stale one.
    context.view = ZipReadView();
    try
    {
        context.view = ZipReadView(ZipRecordSites::Scan(fileno(file)));
    }
    catch (ZipRecordSites::Zip64Error const&)
    {
        // Sizes or offsets the directory relies on are wrong or out of reach: not read at all.
        std::fclose(file);
        return nullptr;
    }
    catch (ZipRecordSites::LayoutError const&)
    {
        // Not an archive we can lay out: minizip reads it as it is and reports what it finds.
    }
    // The descriptor still belongs to the stream and is valid only until _CloseRead.
    context.descriptor = fileno(file);
    return file;
}

uLong ZCALLBACK _Read(voidpf opaque, voidpf stream, void* buffer, uLong size)
{
    std::FILE* file = static_cast<std::FILE*>(stream);
    Context const& context = _ContextOf(opaque);
    // Taken before fread moves the position, because the view needs the file offset of the
    // buffer's first byte. A plain view spares the ftello call.
    off_t const position = context.view.Plain() ? 0 : ::ftello(file);
    std::size_t const got = std::fread(buffer, 1, size, file);
    if (position >= 0)
        context.view.Apply(static_cast<std::uint64_t>(position), static_cast<unsigned char*>(buffer), got);
    return got;
}

voidpf ZCALLBACK _OpenWrite(voidpf /*opaque*/, void const* filename, int mode)
{
    if (filename == nullptr)
        return nullptr;
    // "r+b" keeps the bytes already there and fails when the file is missing; "w+b" creates the
    // file or empties it.
    char const* how = (mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0 ? "r+b" : "w+b";
    return std::fopen(static_cast<char const*>(filename), how);
}

uLong ZCALLBACK _Write(voidpf /*opaque*/, voidpf stream, void const* buffer, uLong size)
{
    return std::fwrite(buffer, 1, size, static_cast<std::FILE*>(stream));
}

ZPOS64_T ZCALLBACK _Tell(voidpf opaque, voidpf stream)
{
    return MinizipHelpers::trev_ftell64_file_func(opaque, stream);
}

long ZCALLBACK _Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin)
{
    return MinizipHelpers::trev_fseek64_file_func(opaque, stream, offset, origin);
}

int ZCALLBACK _CloseRead(voidpf opaque, voidpf stream)
{
    // Reset before the close, so the context does not go on naming a closed descriptor.
    _ContextOf(opaque).descriptor = -1;
    return std::fclose(static_cast<std::FILE*>(stream));
}

int ZCALLBACK _CloseWrite(voidpf opaque, voidpf stream)
{
    std::FILE* file = static_cast<std::FILE*>(stream);
    // The rewrite below works on the descriptor, past the stream's buffer, so buffered bytes must
    // reach the file first. An earlier write error also shows here and skips the rewrite.
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (ok && _ContextOf(opaque).writeAlternative)
    {
        try
        {
            ZipRecordSites::RewriteToAlternative(fileno(file));
        }
        catch (ZipRecordSites::LayoutError const&)
        {
            // A failed rewrite does not return at once: the stream is still closed below, and EOF
            // then tells minizip of the failure.
            ok = false;
        }
    }
    if (std::fclose(file) != 0)
        ok = false;
    return ok ? 0 : EOF;
}

int ZCALLBACK _Error(voidpf /*opaque*/, voidpf stream)
{
    return std::ferror(static_cast<std::FILE*>(stream));
}

// The functions both directions share; they differ in how a file is opened and closed.
zlib_filefunc64_def _Functions(Context& context, open64_file_func open, close_file_func close)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = open;
    functions.zread_file = _Read;
    functions.zwrite_file = _Write;
    functions.ztell64_file = _Tell;
    functions.zseek64_file = _Seek;
    functions.zclose_file = close;
    functions.zerror_file = _Error;
    // Only the address is stored, so later changes to the context, such as setting
    // writeAlternative before the close, are seen by the callbacks.
    functions.opaque = &context;
    return functions;
}

} // namespace

zlib_filefunc64_def ForReading(Context& context)
{
    return _Functions(context, _OpenRead, _CloseRead);
}

zlib_filefunc64_def ForWriting(Context& context)
{
    return _Functions(context, _OpenWrite, _CloseWrite);
}

} // namespace ZipFileFunctions
