#pragma once

#include "am/sliceio/ModelOrder2.h"

#include <array>
#include <cstdint>

// The models of the compressed layer-file container, all on one coder. The compressor and the decompressor
// hold the same set and use each model in the same role, so they stay in step.
struct ContainerModels
{
    // A coordinate group: the length symbol 2L + sign, then L magnitude bytes, least significant first.
    struct CoordinateGroup
    {
        ModelOrder2 length{20};
        std::array<ModelOrder2, 8> bytes;
        void SetCoder(M2DArithmeticCoder* coder)
        {
            length.SetCoder(coder);
            for (auto& m : bytes)
                m.SetCoder(coder);
        }
        // Every model of the group can take `count` more symbols.
        bool HasCapacity(unsigned long long count) const
        {
            if (!length.HasCapacity(count))
                return false;
            for (auto const& m : bytes)
                if (!m.HasCapacity(count))
                    return false;
            return true;
        }
    };

    ModelOrder2 sectionModel{9};
    ModelOrder2 idLengthModel{5};
    std::array<ModelOrder2, 4> idByteModels;
    ModelOrder2 sizeLengthModel{9};
    std::array<ModelOrder2, 8> sizeByteModels;
    ModelOrder2 byteModel{256};
    ModelOrder2 charModel{256};
    ModelOrder2 pointDistanceModel{256};
    ModelOrder2 exposureTimeModel{256};
    ModelOrder2 laserIndexModel{256};
    std::array<ModelOrder2, 4> laserSpeedModels;
    std::array<ModelOrder2, 4> laserPowerModels;
    std::array<ModelOrder2, 4> laserFocusModels;
    CoordinateGroup firstPolyModels, secondPolyModels, polyModels;
    CoordinateGroup firstHatchModels, secondHatchModels, hatchModels;

    explicit ContainerModels(M2DArithmeticCoder* coder)
    {
        for (ModelOrder2* m : {&sectionModel, &idLengthModel, &sizeLengthModel, &byteModel, &charModel,
                               &pointDistanceModel, &exposureTimeModel, &laserIndexModel})
            m->SetCoder(coder);
        for (auto* group : {&idByteModels, &laserSpeedModels, &laserPowerModels, &laserFocusModels})
            for (auto& m : *group)
                m.SetCoder(coder);
        for (auto& m : sizeByteModels)
            m.SetCoder(coder);
        for (CoordinateGroup* g : {&firstPolyModels, &secondPolyModels, &polyModels, &firstHatchModels,
                                   &secondHatchModels, &hatchModels})
            g->SetCoder(coder);
    }

    // The byte model of a raw section by its ID.
    ModelOrder2& RawModel(std::int64_t id)
    {
        switch (id)
        {
        case 25:
            return pointDistanceModel;
        case 26:
            return exposureTimeModel;
        case 34:
            return laserIndexModel;
        default:
            return byteModel;
        }
    }
    // The four models of a float section by its ID; null for an ID that is no laser value.
    std::array<ModelOrder2, 4>* FloatModels(std::int64_t id)
    {
        switch (id)
        {
        case 15:
            return &laserSpeedModels;
        case 16:
            return &laserPowerModels;
        case 17:
            return &laserFocusModels;
        default:
            return nullptr;
        }
    }
};

// The structure symbols of the coded stream.
enum ContainerSymbol : unsigned
{
    SymbolOpen = 0,
    SymbolClose = 1,
    SymbolRaw = 2,
    SymbolText = 3,
    SymbolFloat = 4,
    SymbolPolygon = 5,
    SymbolHatch = 7,
    SymbolEnd = 8
};

// The texts and numbers of the plain header.
namespace ContainerHeader
{
inline constexpr char const* FileId = "[Compressed SLM Buildfile]";
inline constexpr char const* Creator = "File Created by Trevalis Metal Build Processor";
inline constexpr std::uint32_t VersionMajor = 1;
inline constexpr std::uint32_t VersionMinor = 0;
} // namespace ContainerHeader
