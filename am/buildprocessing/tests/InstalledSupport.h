#pragma once
// A support sliceable installed for one test, as an application with supports installs its factory: the
// mesh it is made for slices into its own stack and one more stack per support entry, each holding a
// 1 mm square beside the part and the string properties the entry names.

#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableSupport.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BuildProcessingTest
{

/// The string properties of one support stack.
using StackTexts = std::vector<std::pair<std::string, std::string>>;

/// Squares of 1 mm (10000 units) at x 150 mm, y 10 mm plus 2 mm per stack, up to z `top`.
class SquaresSupport : public TrevAM::ISliceableSupport
{
public:
    SquaresSupport(TrevAM::ITrevAMSliceable::Options const& options, std::vector<StackTexts> stacks,
                   std::int64_t top)
        : ISliceableSupport(options), m_stacks(std::move(stacks)), m_top(top)
    {
    }

protected:
    unsigned long _GetNumPreferredTargets() const override { return static_cast<unsigned long>(m_stacks.size()); }
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        xMin = 1500000, xMax = 1510000, yMin = 100000;
        yMax = 110000 + 20000 * std::int64_t(m_stacks.size() - 1);
        zMin = 0, zMax = m_top;
    }
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override
    {
        for (std::size_t i = 0; i < context.targets.size() && i < m_stacks.size(); ++i)
            for (auto const& [key, value] : m_stacks[i])
                context.targets[i]->GetProperties()->SetProperty<std::string>(key, value);
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        if (context.zArea.z > m_top)
            return true;
        for (std::size_t i = 0; i < context.targets.size(); ++i)
        {
            std::int64_t const y = 100000 + 20000 * std::int64_t(i);
            auto update = context.targets[i]->GetBorderUpdate();
            M2DSliceContour* c = update->AddNewContour();
            c->AppendPoint(1500000, y);
            c->AppendPoint(1510000, y);
            c->AppendPoint(1510000, y + 10000);
            c->AppendPoint(1500000, y + 10000);
            c->SetClosed(true);
            c->SetOuter(true);
        }
        return true;
    }

private:
    std::vector<StackTexts> m_stacks;
    std::int64_t m_top;
};

/// Installs a factory that gives `mesh` (only) the squares support while the object lives; without
/// support stacks it gives no support.
class InstalledSupport
{
public:
    InstalledSupport(MStlBase const* mesh, std::vector<StackTexts> stacks, std::int64_t top)
    {
        TrevAM::SetFactorySliceableSupport(std::make_shared<Factory>(mesh, std::move(stacks), top));
    }
    ~InstalledSupport() { TrevAM::SetFactorySliceableSupport(nullptr); }
    InstalledSupport(InstalledSupport const&) = delete;
    InstalledSupport& operator=(InstalledSupport const&) = delete;

private:
    class Factory : public TrevAM::IFactorySliceableSupport
    {
    public:
        Factory(MStlBase const* mesh, std::vector<StackTexts> stacks, std::int64_t top)
            : m_mesh(mesh), m_stacks(std::move(stacks)), m_top(top)
        {
        }
        std::shared_ptr<TrevAM::ISliceableSupport> Create(MStlBase const* mesh, MMTransform const*,
                                                          TrevAM::ITrevAMSliceable::Options const& options) override
        {
            if (mesh != m_mesh || m_stacks.empty())
                return {};
            return std::make_shared<SquaresSupport>(options, m_stacks, m_top);
        }

    private:
        MStlBase const* m_mesh;
        std::vector<StackTexts> m_stacks;
        std::int64_t m_top;
    };
};

} // namespace BuildProcessingTest
