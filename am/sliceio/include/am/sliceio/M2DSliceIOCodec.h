#pragma once

#include "am/sliceio/M2DArithmeticCoder.h"
#include "am/sliceio/M2DLFSectionIO.h"

#include <memory>

struct ContainerModels;

// What the compressor and the decompressor of the layer-file container share: the file read from and the
// file written to (neither owned), the arithmetic coder and the adaptive models, which learn over one file
// and are never reset (one codec object codes one file).
class M2DSliceIOCodec : public M2DLFSectionIO
{
public:
    ~M2DSliceIOCodec() override;
    M2DSliceIOCodec(M2DSliceIOCodec const&) = delete;
    M2DSliceIOCodec& operator=(M2DSliceIOCodec const&) = delete;

protected:
    M2DSliceIOCodec();

    // Set one file and hand both to the section helpers.
    void _SetInputFile(MFile* file);
    void _SetOutputFile(MFile* file);

    MFile* m_inputFile = nullptr;
    MFile* m_outputFile = nullptr;
    M2DArithmeticCoder m_coder;
    std::unique_ptr<ContainerModels> m_models;
};
