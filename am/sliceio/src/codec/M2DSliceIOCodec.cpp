/*
 * Ties the container's models to the codec's own coder and hands both files to the section layer
 * whenever either is set.
 */
#include "am/sliceio/M2DSliceIOCodec.h"

#include "ContainerModels.h"

M2DSliceIOCodec::M2DSliceIOCodec() : m_models(std::make_unique<ContainerModels>(&m_coder)) {}

M2DSliceIOCodec::~M2DSliceIOCodec() = default;

void M2DSliceIOCodec::_SetInputFile(MFile* file)
{
    m_inputFile = file;
    SetSectionFiles(m_inputFile, m_outputFile);
}

void M2DSliceIOCodec::_SetOutputFile(MFile* file)
{
    m_outputFile = file;
    SetSectionFiles(m_inputFile, m_outputFile);
}
