#pragma once

#include "slices/slicedata/M2DSlice.h"

#include <cstdint>
#include <string>
#include <vector>

// Debug export of slice geometry. Nothing registers an exporter by itself, so the forwarding functions do
// nothing unless an embedding program creates one.
namespace M2DSliceDebugUtilities
{

// A receiver of labelled geometry. Constructing one registers it (under a lock); destroying it removes
// exactly that one. The forwarding functions address the most recently registered exporter.
class IDebugExport
{
public:
    IDebugExport();
    virtual ~IDebugExport();
    IDebugExport(IDebugExport const&) = delete;
    IDebugExport& operator=(IDebugExport const&) = delete;

    virtual void SetCurrentProject(std::string const& name, std::int64_t z) = 0;
    virtual void SetCurrentScene(std::string const& name, std::int64_t z) = 0;
    virtual void Add(M2DSliceContourLayer const& layer, std::string const& label) = 0;
    virtual void Add(M2DSliceContour const& contour, std::string const& label) = 0;
    virtual void Add(M2DSliceVectorLayer const& layer, std::string const& label) = 0;
    virtual void Add(M2DSliceVectorBlock const& block, std::string const& label) = 0;
    virtual void Flush(bool clear) = 0;
};

// The live exporters, oldest first.
using Debuggers = std::vector<IDebugExport*>;

// Collects contours in a slice and writes them as a binary STL of vertical strips, one triangle per edge,
// to "<output folder>/<project>.stl" (the project name reduced to a safe base name).
class DebugToStlFile : public IDebugExport
{
public:
    explicit DebugToStlFile(std::string const& name);
    ~DebugToStlFile() override;

    void SetCurrentProject(std::string const& name, std::int64_t z) override;
    void SetCurrentScene(std::string const& name, std::int64_t z) override;
    void Add(M2DSliceContourLayer const& layer, std::string const& label) override;
    void Add(M2DSliceContour const& contour, std::string const& label) override;
    void Add(M2DSliceVectorLayer const& layer, std::string const& label) override;
    void Add(M2DSliceVectorBlock const& block, std::string const& label) override;
    // Writes the file (nothing when it cannot be opened; a failed write is logged); with clear the
    // collected slice is cleared afterwards in both cases.
    void Flush(bool clear) override;

    // The path Flush writes to.
    std::string GetFilePath() const;
    M2DSlice const& GetCollected() const { return m_slice; }

    // The output folder setting (default: the process's temporary folder).
    static void SetOutputFolder(std::string const& folder);
    static std::string GetOutputFolder();

private:
    M2DSlice m_slice;
    std::string m_name;
    std::string m_project;
    std::string m_scene;
};

// Creates and registers a DebugToStlFile; the caller owns it.
DebugToStlFile* CreateDebugger(std::string const& name);

// Forward to the most recently registered exporter; without one they do nothing.
void SetCurrentProject(std::string const& name, std::int64_t z);
void SetCurrentScene(std::string const& name, std::int64_t z);
void Add(M2DSliceContourLayer const& layer, std::string const& label);
void Add(M2DSliceContour const& contour, std::string const& label);
void Add(M2DSliceVectorLayer const& layer, std::string const& label);
void Add(M2DSliceVectorBlock const& block, std::string const& label);
void Flush(bool clear);

// A name reduced to a safe file base name (no folders, no "..", only letters, digits, '-', '_', '.').
std::string SafeBaseName(std::string const& name);

} // namespace M2DSliceDebugUtilities
