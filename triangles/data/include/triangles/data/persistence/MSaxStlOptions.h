#pragma once

#include <cstdint>

// The options of one mesh write or read. The mesh persister (MSaxStlBase, which names them
// MSaxStlBase::Options) and every part that persists itself with the mesh take them; they live apart from
// the persister so that a part that only passes them on needs nothing else of it.
struct MSaxStlOptions
{
    // Whether and how the geometry is written as a compressed mesh stream.
    enum eCompressionMode : std::uint32_t
    {
        eCompressionNone = 0,           // vertices, triangles and contour points in their own blobs
        eCompressionPlain = 1,          // compressed stream, no extra switches
        eCompressionSurfaceIndices = 2, // the stream records each triangle's surface number
        eCompressionStructure = 3       // the stream records the triangle count of each surface
    };
    // The storage state a read builds.
    enum MReadMode : std::uint32_t
    {
        eReadAsStored = 0, // the state written in "HybridState"
        eReadStandard = 1, // standard (read through compact storage when the vertices are not shared)
        eReadCompact = 2,  // compact
        eReadOnDisk = 3,   // on disk
        eReadKeepState = 4 // the mesh's current state
    };

    bool structureOnly = false;                      // skeleton only: no bulk data, no wireframe or bad edges
    MReadMode readMode = eReadStandard;              // storage state the read builds
    bool readIDCardHistory = true;                   // read the card's parent cards and history
    eCompressionMode compression = eCompressionNone; // write the compressed mesh stream
    bool writeReferenceID = false;                   // write the mesh's reference number as "id"
    bool writeWireframe = false;                     // write "Wireframe"
    bool writeBadEdges = false;                      // write "BadEdges"
};
