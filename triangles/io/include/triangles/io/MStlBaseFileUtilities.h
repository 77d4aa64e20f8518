#pragma once

#include "common/progress/IProgressDelegate.h"
#include "triangles/io/MStlRawTrianglePipeline.h"
#include "triangles/io/MStlReadOptions.h"
#include "triangles/io/MStlWriteOptions.h"

#include <memory>
#include <string>

class MStlBase;

namespace TrevSDK::Triangles::IO
{

// One-call reading and writing of STL files.
class MStlBaseFileUtilities
{
public:
    // Reads the file of the path into the target with the options. False when the read fails (see
    // MStlFileReader::Read), when a coordinate does not fit the internal range and when the file
    // holds no triangle; results, when given, receive the reader's results with the error message.
    // Exceptions of the progress delegate pass through.
    static bool ReadStl(std::shared_ptr<IStlRawTriangleTarget> target, std::string const& path,
                        MStlReadOptions const& options,
                        std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress,
                        MStlReadResults* results = nullptr);
    // Writes the source's triangles to the path with the options; true only when the writing, the
    // count patch and the close succeeded (on failure an existing file stays as it was).
    static bool WriteStl(std::shared_ptr<IStlRawTriangleSource> source, MStlFileWriterSolidInfo const& solid,
                         std::string const& path, MStlWriteOptions const& options,
                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // ReadStl of a millimetre file: scale = internal units per millimetre rounded, mode 0, no progress.
    static bool ReadStlMM(std::shared_ptr<IStlRawTriangleTarget> target, std::string const& path,
                          MStlReadResults* results = nullptr);
    // WriteStl to a millimetre file: scale 1 / internal units per millimetre, binary, colour on.
    static bool WriteStlMM(std::shared_ptr<IStlRawTriangleSource> source,
                           MStlFileWriterSolidInfo const& solid, std::string const& path);
    // Reads the file of the path into the mesh (see MStlFileReader::SetTargetStl): appended to a mesh
    // in standard storage, replacing the content of a compact or on-disk one. False as the target form;
    // the mesh then holds what it held before (content, extremes, material and flags).
    static bool ReadStl(MStlBase* mesh, std::string const& path, MStlReadOptions const& options,
                        std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress,
                        MStlReadResults* results = nullptr);
    // Writes the mesh (not owned) to the path; true only when the writing and the close succeeded.
    static bool WriteStl(MStlBase const* mesh, std::string const& path, MStlWriteOptions const& options,
                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // The millimetre forms of the two above, with the options of ReadStlMM and WriteStlMM.
    static bool ReadStlMM(MStlBase* mesh, std::string const& path, MStlReadResults* results = nullptr);
    static bool WriteStlMM(MStlBase const* mesh, std::string const& path);
    // The first position of key in the 80-byte header where the whole key fits; null when none.
    static char const* FindInStlFileHeader(char const* header, char const* key);
};

} // namespace TrevSDK::Triangles::IO
