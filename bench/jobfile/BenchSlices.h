#pragma once

// What the job-file benchmarks share: a stack of slices served as it is held, and a temporary folder
// of the process removed with all it holds at exit.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace JobFileBench
{

// The slices of a stack, served as they are held (no copy per request), as a streaming slicer would.
class SharedSlices : public ISource2DSlices
{
public:
    std::vector<boost::shared_ptr<M2DSlice>> slices;
    M2DSlice* AddSlicePosition(long z)
    {
        slices.emplace_back(new M2DSlice(z));
        return slices.back().get();
    }

protected:
    long _OnGetSliceThickness() const override { return 500; }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
    M2DSliceXYArea _OnGetXYArea() const override { return M2DSliceXYArea(); }
    bool _AllowsRandomAccess() const override { return true; }
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(slices.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override { return slices[i]->GetZArea(); }
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override { slice = *slices[i]; }
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override { return slices[i]; }
};

// The Z of a layer of the 500-unit thick stacks.
inline long Z(int layer)
{
    return 500L * (layer + 1);
}

// Folders under <temp>/<prefix><pid>, which goes with all it holds when this is destroyed.
class TemporaryFolders
{
public:
    explicit TemporaryFolders(std::string const& prefix) : m_prefix(prefix) {}
    ~TemporaryFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    }
    // The folder of name, made if missing.
    std::string Folder(std::string const& name) const
    {
        auto const folder = Root() / name;
        std::filesystem::create_directories(folder);
        return folder.string();
    }

private:
    std::filesystem::path Root() const
    {
        return std::filesystem::temp_directory_path() / (m_prefix + std::to_string(::getpid()));
    }
    std::string m_prefix;
};

} // namespace JobFileBench
