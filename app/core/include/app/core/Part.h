#pragma once

#include "app/core/PartInfo.h"
#include "app/core/VisualizationMode.h"
#include "app/framework/Event.h"

#include "common/shared/Color.h"

#include <cstdint>
#include <functional>
#include <string>

/// One part of the project. Every setter stores the new value and raises
/// DataChanged only when it differs from the current one. Used on the UI
/// thread while the part is in the part database.
class Part
{
public:
    /// What a DataChanged notification is about.
    class DataChanged
    {
    public:
        enum EFlag : std::uint32_t
        {
            Selection = 1u << 0,
            Visibility = 1u << 1,
            Name = 1u << 2,
            Color = 1u << 3,
            Visualization = 1u << 4,
            Print = 1u << 5,
            Info = 1u << 6,
            Mesh = 1u << 7,
        };
        explicit DataChanged(std::uint32_t flags) : _flags(flags) {}
        std::uint32_t GetFlags() const { return _flags; }
        bool Has(EFlag flag) const { return (_flags & flag) != 0; }

    private:
        std::uint32_t _flags;
    };

    explicit Part(std::string name = std::string());
    Part(Part const&) = delete;
    Part& operator=(Part const&) = delete;

    /// The id the part database gave (0 before it was added).
    std::uint64_t GetID() const { return _id; }
    bool GetIsSelected() const { return _selected; }
    bool GetIsVisible() const { return _visible; }
    std::string GetName() const { return _name; }
    TrevSDK::Common::Color GetColor() const { return _color; }
    /// The mesh's counts; 0 while no mesh is attached.
    std::uint64_t GetNumberOfTriangles() const { return _triangles; }
    std::uint64_t GetNumberOfVertices() const { return _vertices; }
    PartInfo const& GetPartInfo() const { return _info; }
    PartInfo::PrintInfo const& GetPrintInfo() const { return _printInfo; }
    VisualizationMode const& GetVisualizationMode() const { return _visualization; }

    void SetIsSelected(bool selected);
    void SetIsVisible(bool visible);
    void SetName(std::string const& name);
    void SetColor(TrevSDK::Common::Color const& color);
    void SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled);
    void UpdatePrintInfo(PartInfo::PrintInfo const& printInfo);
    /// The extents and the analysis counts, as the mesh and its analysis give them.
    void UpdatePartInfo(PartInfo const& info);
    /// The triangle and vertex counts of the attached mesh.
    void SetMeshCounts(std::uint64_t triangles, std::uint64_t vertices);

    EventHandlerId AddDataChangedHandler(std::function<void(DataChanged)> handler);
    void RemoveDataChangedHandler(EventHandlerId id);

private:
    friend class PartDatabase;

    void _Changed(DataChanged::EFlag flag);

    std::uint64_t _id = 0;
    bool _selected = false;
    bool _visible = true;
    std::string _name;
    TrevSDK::Common::Color _color;
    std::uint64_t _triangles = 0;
    std::uint64_t _vertices = 0;
    PartInfo _info;
    PartInfo::PrintInfo _printInfo;
    VisualizationMode _visualization;
    Event<DataChanged> _dataChanged;
};
