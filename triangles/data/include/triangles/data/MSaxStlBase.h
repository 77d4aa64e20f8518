#pragma once

// The mesh's structured-file persister. Only its options type is here so far: the dependency persisters
// receive the options of the running read or write.
class MSaxStlBase
{
public:
    // Options of one mesh read or write.
    struct Options
    {
        // Write the geometry as a compressed mesh stream.
        bool m_compress = false;
    };
};
