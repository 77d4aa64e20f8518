#pragma once

#include "slices/slicedata/M2DSlice.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

// Stored form of slice geometry: contours, point blocks and vector blocks with their type infos, the
// layers that hold them and z areas. Coordinates go to a blob as little-endian 32-bit integers. Each
// helper refers to the object it stores and does not own it; the "OnDisk" helpers work on a component
// whose layer lives in a temporary file, through its indexed accessors and pushes.
//
// Reading: a "Count" that does not match the blob section's size is a format error (the reader fails
// with MSAXError::MGenericRead, nothing is resized or read). Writing: a coordinate outside 32 bits makes
// Write return false (and is logged) instead of storing its low bits.

// The element holding a coordinate stream ("Points" or "Coordinates") while it is read.
struct M2DSliceSaxCoordinates
{
    std::uint64_t count = 0;
    bool countRead = false;
};

class MSaxM2DSliceContour : public ISAXPersistHelper
{
public:
    MSaxM2DSliceContour(M2DSliceContour* contour, char const* blobName);
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceContour* m_contour;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSliceContourOnDisk : public ISAXPersistHelper
{
public:
    MSaxM2DSliceContourOnDisk(M2DSliceComponentContours* component, std::uint64_t index, char const* blobName);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentContours* m_component;
    std::uint64_t m_index;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSliceContourLayer : public ISAXPersistHelper
{
public:
    MSaxM2DSliceContourLayer(M2DSliceComponentContours* component, char const* blobName);
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentContours* m_component;
    std::string m_blob;
};

class MSaxM2DSlicePointBlock : public ISAXPersistHelper
{
public:
    MSaxM2DSlicePointBlock(M2DSlicePointBlock* block, char const* blobName);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSlicePointBlock* m_block;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSlicePointBlockOnDisk : public ISAXPersistHelper
{
public:
    MSaxM2DSlicePointBlockOnDisk(M2DSliceComponentPoints* component, std::uint64_t index, char const* blobName);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentPoints* m_component;
    std::uint64_t m_index;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSlicePointLayer : public ISAXPersistHelper
{
public:
    MSaxM2DSlicePointLayer(M2DSliceComponentPoints* component, char const* blobName);
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentPoints* m_component;
    std::string m_blob;
};

class MSaxM2DSliceVectorBlock : public ISAXPersistHelper
{
public:
    MSaxM2DSliceVectorBlock(M2DSliceVectorBlock* block, char const* blobName);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceVectorBlock* m_block;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSliceVectorBlockOnDisk : public ISAXPersistHelper
{
public:
    MSaxM2DSliceVectorBlockOnDisk(M2DSliceComponentVectors* component, std::uint64_t index, char const* blobName);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentVectors* m_component;
    std::uint64_t m_index;
    std::string m_blob;
    M2DSliceSaxCoordinates m_coords;
};

class MSaxM2DSliceVectorLayer : public ISAXPersistHelper
{
public:
    MSaxM2DSliceVectorLayer(M2DSliceComponentVectors* component, char const* blobName);
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceComponentVectors* m_component;
    std::string m_blob;
};

class MSax2DSliceZAreaTypeInfo : public ISAXPersistHelper
{
public:
    explicit MSax2DSliceZAreaTypeInfo(M2DSliceZAreaTypeInfo* info) : m_info(info) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceZAreaTypeInfo* m_info;
};

class MSax2DSliceZArea : public ISAXPersistHelper
{
public:
    explicit MSax2DSliceZArea(M2DSliceZArea* area) : m_area(area) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    bool Write(MSAXWriter& writer) const override;

private:
    M2DSliceZArea* m_area;
};
