#include "triangles/data/topology/MStlShellManager.h"

#include "common/shared/MUnit.h"
#include "topology/ConcurrentUnionFind.h"
#include "topology/ManifoldNeighbourTable.h"
#include "topology/PresearchedEdges.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshOrder.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

MMShell::EProperty MMShell::m_sort_criterium = MMShell::Visible;
bool MMShell::m_sort_ascending = false;

MMShell::MMShell(MStlShellManager* manager, bool keepsTriangles)
    : MMTriangleCollection(manager, keepsTriangles)
{
}

std::string MMShell::ExtractProperty(MMShell& shell, EProperty property)
{
    if (shell.GetNumberTriangles() == 0)
        return {};
    char text[64] = {};
    double const u = static_cast<double>(MUnit::GetISU());
    char const* format = MUnit::GetISU() == 254000 ? "%.4f" : "%.0f";
    switch (property)
    {
    case Visible:
        return shell.GetVisible() ? "1" : "0";
    case Closed:
        return shell.IsClosed() ? "1" : "0";
    case NumTriangles:
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(shell.GetNumberTriangles()));
        return text;
    case Surface:
        std::snprintf(text, sizeof(text), format, shell.GetSurface() / (u * u));
        return text;
    case Volume:
        std::snprintf(text, sizeof(text), format, shell.GetVolume() / (u * u * u));
        return text;
    }
    return {};
}

namespace
{
// Triangles per worker thread of the per-triangle steps below.
constexpr std::size_t TrianglesPerThread = 1 << 14;
// Triangles of a closed mesh measured at a time, for their shells' totals.
constexpr std::size_t MeasuredBlock = 1 << 18;

// The text as a signed 64-bit integer; a text that is not one counts as 0.
long long ToInteger(std::string const& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    long long const value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? value : 0;
}
} // namespace

bool MMShell::SortFunc(MMShell* a, MMShell* b)
{
    long long const x = ToInteger(ExtractProperty(*a, m_sort_criterium));
    long long const y = ToInteger(ExtractProperty(*b, m_sort_criterium));
    switch (m_sort_criterium)
    {
    case Visible:
        return m_sort_ascending ? x < y : y < x;
    case Closed:
    case NumTriangles:
    case Surface:
    case Volume:
        return m_sort_ascending ? y < x : x < y;
    }
    return false;
}

std::uint64_t MMShell::_CalculateOverlappingEdges(MMShell* other) const
{
    std::uint64_t count = 0;
    for (MEdge const& e : m_open_edges)
    {
        MEdge const reversed = e.GetInverted();
        if (!other->m_merged_edges.empty() && other->m_merged_edges.count(reversed) != 0)
            return count;
        if (other->m_open_edges.count(reversed) != 0)
            ++count;
    }
    return count;
}

bool ShellSurfaceCompareWithinOneManager::operator()(MMShell const* a, MMShell const* b) const
{
    if (a == b)
        return false;
    if (a->GetSurface() > b->GetSurface())
        return true;
    if (b->GetSurface() > a->GetSurface())
        return false;
    return a->GetIndex() > b->GetIndex();
}

MStlShellManager::MStlShellManager(MStlBase* mesh) : MStlTriangleCollectionManagerBase(mesh)
{
    MStlValidity& validity = mesh->GetValidity();
    m_set_aside_valid.Register(validity._IndexToPtr(MStlValidity::Topology), "Shells set aside (topology)");
    m_set_aside_valid.Register(validity._IndexToPtr(MStlValidity::Geometry), "Shells set aside (geometry)");
}

MStlShellManager::~MStlShellManager()
{
    _DropSetAsideShells();
    m_set_aside_valid.Unregister();
}

void MStlShellManager::_DropSetAsideShells()
{
    for (MMTriangleCollection* c : m_set_aside)
        delete c;
    m_set_aside.clear();
    delete m_set_aside_mask;
    m_set_aside_mask = nullptr;
}

bool MStlShellManager::_RestoreSetAsideShells()
{
    if (m_set_aside_mask == nullptr)
        return false;
    if (!m_set_aside_valid.IsValid())
    {
        _DropSetAsideShells();
        return false;
    }
    _DeleteTriangleCollections();
    m_collections.swap(m_set_aside);
    delete _ExchangeMask(m_set_aside_mask);
    m_set_aside_mask = nullptr;
    // As a rebuild would make them.
    for (MMTriangleCollection* c : m_collections)
    {
        c->m_selected = false;
        c->m_visible = true;
    }
    return true;
}

MStlShellManager* MStlShellManager::GetDependency(MStlBase* mesh, bool create)
{
    return mesh->GetDependencies().GetStlDependency<MStlShellManager>(GetDepTypeIndex<MStlShellManager>(mesh),
                                                                      create);
}

void MStlShellManager::DeleteDependency(MStlBase* mesh)
{
    mesh->GetDependencies().DeleteStlDependency(GetDepTypeIndex<MStlShellManager>(mesh));
}

void MStlShellManager::GetShells(std::vector<MMShell*>& shells)
{
    shells.clear();
    std::uint64_t const n = GetNumberShells();
    shells.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i)
        shells.push_back(static_cast<MMShell*>(m_collections[i]));
}

void MStlShellManager::_ValidateTriangleShellMask()
{
    if (m_valid.IsValid() || m_keep_collections)
        return;
    if (_RestoreSetAsideShells())
    {
        m_valid.SetValidated();
        return;
    }
    _DeleteTriangleCollections();
    // The triangles by position in mesh order, where neighbouring triangles lie close together. The walk
    // over the shells reads small tables by position instead of the triangles and their corners. The list
    // the caller's steps made of them is taken when there is one.
    std::vector<MStlTriangle*> own;
    unsigned long last = 0;
    std::vector<MStlTriangle*> const& triangles =
        TrevSDK::Triangles::Data::TrianglesInMeshOrder(*m_mesh, own, &last);
    std::size_t const n = triangles.size();
    long const height = n == 0 ? 0 : (m_mesh->GetZMin() + m_mesh->GetZMax()) / 2;
    // The tables hold positions in 32 bits unless the mesh is too large for them.
    auto split = [&](auto tag) {
        using Index = decltype(tag);
        constexpr Index None = ManifoldNeighbourTable<Index>::None;
        // The manifold neighbour across every edge.
        ManifoldNeighbourTable<Index> table(triangles, last);
        unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerThread);
        // work(w, begin, end) for a contiguous share [begin, end) of the positions [from, to) on each thread.
        auto onSharesOf = [&](std::size_t from, std::size_t to, auto const& work) {
            std::size_t const count = to - from;
            if (count == 0)
                return;
            unsigned int const used =
                std::min<std::size_t>(threads, (count + TrianglesPerThread - 1) / TrianglesPerThread);
            auto share = [&](unsigned int w) {
                work(w, from + count * w / used, from + count * (w + 1) / used);
            };
            if (used <= 1)
                share(0u);
            else
                TrevSDK::Triangles::Data::RunOnWorkers(used, share);
        };
        // The same for all positions: `threads` is never more than their count allows, so every thread
        // takes a share.
        auto onShares = [&](auto const& work) { onSharesOf(0, n, work); };
        // Each triangle's surface and volume, measured on the threads. A closed mesh needs them in mesh
        // order only, so they are measured a block at a time there; the walk over an open mesh reads them
        // all, in the order it reaches the triangles.
        auto measure = [&](std::array<double, 2>* into, std::size_t from, std::size_t to) {
            onSharesOf(from, to, [&](unsigned int, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k)
                    into[k - from] = {triangles[k]->SurfaceArea(), triangles[k]->Volume(height)};
            });
        };
        // Edges searched beforehand for these triangles are taken over.
        bool presearched = false;
        if constexpr (std::is_same_v<Index, std::uint32_t>)
            if (auto const* edges = m_presearched != nullptr ? m_presearched->For(triangles) : nullptr)
            {
                table.FillFrom(*edges, threads);
                presearched = true;
            }
        if (!presearched)
            table.Fill(threads, false);
        // The positions by mask index served the search only.
        table.ReleasePositions();
        // Whether every edge has a neighbour that has the triangle across one of its own edges in turn. Then
        // the walk below would reach each part of the mesh that hangs together whole from its first triangle
        // and meet no unmatched edge: every such part is a closed shell, found on every thread instead.
        std::vector<unsigned char> mutualShares(threads, 1);
        onShares([&](unsigned int w, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end && mutualShares[w]; ++k)
                for (unsigned char i = 0; i < 3; ++i)
                {
                    Index const neighbour = table.Across(k, i);
                    if (neighbour == None ||
                        (table.Across(neighbour, 0) != k && table.Across(neighbour, 1) != k &&
                         table.Across(neighbour, 2) != k))
                    {
                        mutualShares[w] = 0;
                        break;
                    }
                }
        });
        bool const closed = n > 0 && std::all_of(mutualShares.begin(), mutualShares.end(),
                                                 [](unsigned char mutual) { return mutual != 0; });
        // Each triangle's shell; set in mesh order when the mesh is closed (a part's first triangle comes
        // first), and marked None (not reached yet) for the walk.
        std::unique_ptr<Index[]> shellOf;
        if (closed)
        {
            // The parts, joined on every thread: each triangle with its neighbours, in sets that a part's
            // first triangle in mesh order stands for. The shells are numbered in that order, as the walk
            // numbers them, and their totals are added up in mesh order.
            ConcurrentUnionFind<Index> parts(n);
            onShares(
                [&](unsigned int, std::size_t begin, std::size_t end) { parts.MakeSingletons(begin, end); });
            onShares([&](unsigned int, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k)
                    for (unsigned char i = 0; i < 3; ++i)
                        // Every pair is mutual, so it is joined once, from its later triangle.
                        if (table.Across(k, i) < k)
                            parts.Unite(static_cast<Index>(k), table.Across(k, i));
            });
            onShares([&](unsigned int, std::size_t begin, std::size_t end) { parts.Flatten(begin, end); });
            // The sets hold all that is asked from here on.
            table.Release();
            shellOf.reset(new Index[n]);
            std::size_t const numbered = m_collections.size();
            std::vector<MMShell*> shells;
            std::vector<std::array<double, 2>> block(std::min(n, MeasuredBlock));
            for (std::size_t from = 0; from < n; from += MeasuredBlock)
            {
                std::size_t const to = std::min(n, from + MeasuredBlock);
                measure(block.data(), from, to);
                for (std::size_t k = from; k < to; ++k)
                {
                    Index const part = parts.Representative(k);
                    if (part == k)
                    {
                        shellOf[k] = static_cast<Index>(numbered + shells.size());
                        shells.push_back(new MMShell(this, false));
                    }
                    else
                        shellOf[k] = shellOf[part];
                    MMShell* shell = shells[shellOf[k] - numbered];
                    ++shell->m_count;
                    shell->m_surface += block[k - from][0];
                    shell->m_volume += block[k - from][1];
                }
            }
            for (MMShell* shell : shells)
                _AddTriangleCollection(shell);
        }
        else
        {
            // The walk, shell by shell from the first triangle in mesh order not reached yet, adds each
            // triangle to its shell's totals in the order of reaching it.
            // A triangle takes its shell's number when it is pushed on the stack.
            shellOf.reset(new Index[n]);
            std::fill(shellOf.get(), shellOf.get() + n, None);
            // Not cleared first: every entry is measured.
            std::unique_ptr<std::array<double, 2>[]> totals(new std::array<double, 2>[n]);
            measure(totals.get(), 0, n);
            std::vector<Index> stack;
            for (std::size_t first = 0; first < n; ++first)
            {
                if (shellOf[first] != None)
                    continue;
                auto* shell = new MMShell(this, false);
                Index const number = static_cast<Index>(m_collections.size());
                // Unmatched edges with their counters, in the order in which the walk first met them.
                std::vector<std::pair<MMShell::MEdge, long>> edges;
                std::unordered_map<MMShell::MEdge, std::size_t, MMShell::MEdgeHash> edgeAt;
                stack.push_back(static_cast<Index>(first));
                shellOf[first] = number;
                // The totals are added up in locals, in the same order, and stored once the shell is
                // complete.
                std::uint64_t count = 0;
                double surface = 0;
                double volume = 0;
                while (!stack.empty())
                {
                    std::size_t const k = stack.back();
                    stack.pop_back();
                    ++count;
                    surface += totals[k][0];
                    volume += totals[k][1];
                    for (unsigned char i = 0; i < 3; ++i)
                    {
                        Index const neighbour = table.Across(k, i);
                        if (neighbour != None)
                        {
                            if (shellOf[neighbour] == None)
                            {
                                stack.push_back(neighbour);
                                shellOf[neighbour] = number;
                                // What the walk reads when it takes the triangle from the stack.
                                __builtin_prefetch(&totals[neighbour]);
                                table.Prefetch(neighbour);
                            }
                            continue;
                        }
                        MStlTriangle const* t = triangles[k];
                        MMShell::MEdge const e{t->GetPoint(i), t->GetPoint((i + 1) % 3)};
                        auto const reversed = edgeAt.find(e.GetInverted());
                        if (reversed != edgeAt.end())
                            --edges[reversed->second].second;
                        else
                        {
                            auto const [at, added] = edgeAt.emplace(e, edges.size());
                            if (added)
                                edges.emplace_back(e, 0);
                            ++edges[at->second].second;
                        }
                    }
                }
                shell->m_count = count;
                shell->m_surface = surface;
                shell->m_volume = volume;
                for (auto const& [edge, counter] : edges)
                    if (counter != 0)
                    {
                        ++shell->m_open_edge_count;
                        shell->m_open_edges.insert(counter > 0 ? edge : edge.GetInverted());
                    }
                _AddTriangleCollection(shell);
            }
        }
        // Each triangle's shell in the mask, on every thread, and then the triangle arrays of the shells
        // small enough to keep one, in mesh order, as _FillCollectionTriangles would fill them.
        auto& mask = _GetMask();
        onShares([&](unsigned int, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
            {
                mask.SetInfo(*triangles[k], m_collections[shellOf[k]]);
                if (!m_leave_status)
                    triangles[k]->SetStatus(2);
            }
        });
        bool const keeps =
            std::any_of(m_collections.begin(), m_collections.end(),
                        [](MMTriangleCollection const* c) { return c->m_count < KeepArrayLimit; });
        if (keeps)
            for (std::size_t k = 0; k < n; ++k)
                _KeepTriangle(m_collections[shellOf[k]], triangles[k]);
    };
    // Two values of the index type are taken as markers.
    if (n < 0xFFFFFFF0u && last < 0xFFFFFFF0u)
        split(std::uint32_t{});
    else
        split(std::size_t{});
    _SortShells();
    m_valid.SetValidated();
}

void MStlShellManager::_SortShells()
{
    std::set<MMShell*, ShellSurfaceCompareWithinOneManager> ordered;
    for (MMTriangleCollection* c : m_collections)
        ordered.insert(static_cast<MMShell*>(c));
    m_collections.assign(ordered.begin(), ordered.end());
    for (std::size_t i = 0; i < m_collections.size(); ++i)
        m_collections[i]->m_index = i;
}

void MStlShellManager::GotoSuperShells(std::map<int, int>& map, std::vector<double>* volumes)
{
    auto* mask = new MDataMask<MStlTriangle, MMTriangleCollection*>(m_mesh->GetMasks(), nullptr);
    std::vector<std::uint64_t> table(GetNumberShells(), 0);
    std::uint64_t n = 1;
    // Negative super-shell indices are taken as 0, so that they cannot ask for an endless table.
    for (auto const& [key, value] : map)
    {
        std::uint64_t const super = value > 0 ? static_cast<std::uint64_t>(value) : 0;
        if (key >= 0 && static_cast<std::size_t>(key) < table.size())
            table[static_cast<std::size_t>(key)] = super;
        n = std::max(n, super + 1);
    }
    std::vector<MMTriangleCollection*> supers;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        auto* s = new MMShell(this, false);
        supers.push_back(s);
    }
    long const height = (m_mesh->GetZMin() + m_mesh->GetZMax()) / 2;
    // Each triangle's surface and volume go to its super shell in mesh order. With several threads, they
    // are measured first, a share of the triangles on each thread, which also looks up each triangle's super
    // shell and enters it in the new mask; the triangles and their super shells are kept in mesh order, so
    // that the super shells' triangle arrays are filled from them instead of another walk over the mesh.
    std::size_t const count = m_mesh->GetNumTriangles();
    std::vector<double> local;
    std::vector<double>& volume = volumes != nullptr ? *volumes : local;
    volume.clear();
    auto targetOf = [&](MStlTriangle const& t) {
        MMTriangleCollection* old = _GetCollectionFromMask(t);
        std::uint64_t const target =
            old != nullptr && old->GetIndex() < table.size() ? table[old->GetIndex()] : 0;
        return target < n ? target : 0;
    };
    auto add = [&](std::uint64_t target, double s, double v) {
        MMTriangleCollection* super = supers[target];
        ++super->m_count;
        super->m_surface += s;
        super->m_volume += v;
    };
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(count, TrianglesPerThread);
    std::vector<MStlTriangle*> triangles;
    std::vector<std::uint32_t> targets;
    if (threads <= 1 || n > 0xFFFFFFFFu)
    {
        if (volumes != nullptr)
            volume.reserve(count);
        m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            double const v = node->element.Volume(height);
            if (volumes != nullptr)
                volume.push_back(v);
            std::uint64_t const target = targetOf(node->element);
            mask->SetInfo(node->element, supers[target]);
            add(target, node->element.SurfaceArea(), v);
        });
    }
    else
    {
        triangles.reserve(count);
        m_mesh->ForEachTriangle(
            [&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
        std::size_t const m = triangles.size();
        std::vector<double> surface(m);
        volume.resize(m);
        targets.resize(m);
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int w) {
            for (std::size_t k = m * w / threads, end = m * (w + 1) / threads; k < end; ++k)
            {
                MStlTriangle& t = *triangles[k];
                surface[k] = t.SurfaceArea();
                volume[k] = t.Volume(height);
                targets[k] = static_cast<std::uint32_t>(targetOf(t));
                mask->SetInfo(t, supers[targets[k]]);
            }
        });
        for (std::size_t k = 0; k < m; ++k)
            add(targets[k], surface[k], volume[k]);
    }
    // Shells that are current for the mesh are put aside for the next validation; earlier super shells
    // (or shells already out of date) go.
    if (m_set_aside_mask == nullptr && m_valid.IsValid())
    {
        m_set_aside.swap(m_collections);
        m_collections.clear();
        m_set_aside_mask = _ExchangeMask(mask);
        m_set_aside_valid.SetValidated();
    }
    else
    {
        _DeleteTriangleCollections();
        _ReplaceMask(mask);
    }
    for (MMTriangleCollection* s : supers)
        _AddTriangleCollection(s);
    if (targets.empty())
        _FillCollectionTriangles();
    else
        for (std::size_t k = 0; k < triangles.size(); ++k)
            _KeepTriangle(supers[targets[k]], triangles[k]);
    m_valid.Invalidate();
}

void MStlShellManager::_MergeShells(MMShell* into, MMShell* from, bool mergeEdges, bool reassign)
{
    _MergeTriangleCollections(into, from, reassign);
    into->m_open_edge_count += from->m_open_edge_count;
    if (!mergeEdges)
        return;
    for (MMShell::MEdge const& e : from->m_open_edges)
    {
        MMShell::MEdge const reversed = e.GetInverted();
        if (into->m_open_edges.count(reversed) == 0)
            into->m_open_edges.insert(e);
        else
        {
            into->m_merged_edges.insert(e);
            into->m_merged_edges.insert(reversed);
            into->m_open_edges.erase(reversed);
        }
    }
}
