#pragma once

#include "triangles/data/attributes/MStlTriangleCollection.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class MStlPoint;
class MStlShellManager;
class PresearchedEdges;

// A connected piece of a mesh: the triangles reachable from one another across manifold edges, with
// the edges that no other triangle of the shell closes.
class MMShell : public MMTriangleCollection
{
public:
    // A directed edge between two points, compared by point identity.
    struct MEdge
    {
        MStlPoint* first = nullptr;
        MStlPoint* second = nullptr;
        MEdge GetInverted() const { return {second, first}; }
        bool operator==(MEdge const& o) const { return first == o.first && second == o.second; }
        bool operator<(MEdge const& o) const
        {
            return first != o.first ? std::less<MStlPoint*>()(first, o.first)
                                    : std::less<MStlPoint*>()(second, o.second);
        }
    };
    struct MEdgeHash
    {
        std::size_t operator()(MEdge const& e) const
        {
            std::size_t const a = std::hash<MStlPoint*>()(e.first);
            return a ^ (std::hash<MStlPoint*>()(e.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };
    // Edges, each once, walked in the order in which they were first inserted (which the mesh's
    // triangle order decides, never where the points happen to lie in memory); looked up by identity.
    class MEdgeSet
    {
    public:
        class const_iterator
        {
        public:
            using value_type = MEdge;
            using reference = MEdge const&;
            using pointer = MEdge const*;
            using difference_type = std::ptrdiff_t;
            using iterator_category = std::forward_iterator_tag;
            const_iterator(std::vector<MEdge> const* slots, std::size_t at) : m_slots(slots), m_at(at)
            {
                _Skip();
            }
            MEdge const& operator*() const { return (*m_slots)[m_at]; }
            MEdge const* operator->() const { return &(*m_slots)[m_at]; }
            const_iterator& operator++()
            {
                ++m_at;
                _Skip();
                return *this;
            }
            bool operator==(const_iterator const& o) const { return m_at == o.m_at; }
            bool operator!=(const_iterator const& o) const { return m_at != o.m_at; }

        private:
            // Removed edges leave an empty slot behind.
            void _Skip()
            {
                while (m_at < m_slots->size() && (*m_slots)[m_at].first == nullptr &&
                       (*m_slots)[m_at].second == nullptr)
                    ++m_at;
            }
            std::vector<MEdge> const* m_slots;
            std::size_t m_at;
        };

        const_iterator begin() const { return {&m_slots, 0}; }
        const_iterator end() const { return {&m_slots, m_slots.size()}; }
        std::size_t size() const { return m_where.size(); }
        bool empty() const { return m_where.empty(); }
        std::size_t count(MEdge const& e) const { return m_where.count(e); }
        // Appends the edge unless it is there already; true when appended.
        bool insert(MEdge const& e)
        {
            if (!m_where.emplace(e, m_slots.size()).second)
                return false;
            m_slots.push_back(e);
            return true;
        }
        // Removes the edge (the others keep their order); true when it was there.
        bool erase(MEdge const& e)
        {
            auto const found = m_where.find(e);
            if (found == m_where.end())
                return false;
            m_slots[found->second] = MEdge{};
            m_where.erase(found);
            return true;
        }
        void clear()
        {
            m_slots.clear();
            m_where.clear();
        }

    private:
        std::vector<MEdge> m_slots;
        std::unordered_map<MEdge, std::size_t, MEdgeHash> m_where;
    };

    // The printable properties, as bit values.
    enum EProperty
    {
        Visible = 1,
        Closed = 2,
        NumTriangles = 4,
        Surface = 8,
        Volume = 16
    };

    MMShell(MStlShellManager* manager, bool keepsTriangles);

    // Whether no open edge is left.
    bool IsClosed() const { return m_open_edge_count == 0; }
    std::uint64_t GetNumOpenEdges() const { return m_open_edge_count; }
    // In the order in which the shell's walk met them (merged shells' edges follow).
    MEdgeSet const& GetOpenEdges() const { return m_open_edges; }
    MEdgeSet const& GetMergedEdges() const { return m_merged_edges; }

    // The property as text: "1"/"0" for visible and closed, "%d" for the triangle count, surface and
    // volume in user units ("%.4f" for inch, "%.0f" otherwise); empty for an empty shell or another value.
    static std::string ExtractProperty(MMShell& shell, EProperty property);
    // Less-than under the process-wide sort settings.
    static bool SortFunc(MMShell* a, MMShell* b);
    // The process-wide sort settings (not locked: set by the one thread that sorts).
    static EProperty& SortCriterium() { return m_sort_criterium; }
    static bool& SortAscending() { return m_sort_ascending; }

    // The number of this shell's open edges that the other shell has as open edges in reverse (stops at
    // the first edge, in this shell's open-edge order, that the other shell already merged).
    std::uint64_t _CalculateOverlappingEdges(MMShell* other) const;

    static EProperty m_sort_criterium;
    static bool m_sort_ascending;

private:
    friend class MStlShellManager;
    std::uint64_t m_open_edge_count = 0;
    MEdgeSet m_open_edges;
    MEdgeSet m_merged_edges;
};

// Splits a mesh into shells on demand, largest surface first, and keeps the split until the mesh's
// topology changes. Not thread-safe.
class MStlShellManager : public MStlTriangleCollectionManagerBase
{
public:
    explicit MStlShellManager(MStlBase* mesh);
    ~MStlShellManager() override;

    // The manager in the mesh's dependency slot; with create, a missing one is made and attached.
    static MStlShellManager* GetDependency(MStlBase* mesh, bool create);
    // Deletes the attached manager, if any.
    static void DeleteDependency(MStlBase* mesh);

    std::uint64_t GetNumberShells() { return GetNumberTriangleCollections(); }
    MMShell* GetShell(std::uint64_t i) { return static_cast<MMShell*>(GetTriangleCollection(i)); }
    MMShell* GetShell(MStlTriangle* triangle)
    {
        return static_cast<MMShell*>(GetTriangleCollection(triangle));
    }
    // Empties the vector, then fills it with all shells in order.
    void GetShells(std::vector<MMShell*>& shells);
    void CopyShell(std::uint64_t i, MStlBase* target) { CopyTriangleCollection(i, target); }
    void MoveShell(std::uint64_t i, MStlBase* target) { MoveTriangleCollection(i, target); }
    void RemoveShell(std::uint64_t i) { RemoveTriangleCollection(i); }

    // Regroups the shells into super shells (shell index -> super-shell index; missing shells go to 0)
    // until the next validation. Callers set m_keep_collections around work on them. The shells put
    // aside come back at the next validation when the mesh has not changed since, instead of being
    // rebuilt. With volumes, it receives each triangle's volume (over the mesh's middle height) in mesh
    // order.
    void GotoSuperShells(std::map<int, int>& map, std::vector<double>* volumes = nullptr);

    // While set, a split into shells leaves the triangles' status bytes as they are: for a caller that
    // rewrites every one of them meanwhile, on another thread.
    void SetLeavingTriangleStatus(bool leave) { m_leave_status = leave; }
    // While set, a split into shells takes the manifold and open edges from this search when it was made
    // for the mesh's triangles as they stand, instead of searching them again; the caller keeps it alive.
    void _SetPresearchedEdges(PresearchedEdges const* edges) { m_presearched = edges; }

    void _ValidateTriangleCollectionMask() override { _ValidateTriangleShellMask(); }
    void _ValidateTriangleShellMask();
    void _SortShells();
    MMShell* _GetShellFromMask(MStlTriangle& triangle) const
    {
        return static_cast<MMShell*>(_GetCollectionFromMask(triangle));
    }
    // Adds from's totals (and open edges) to into; with mergeEdges, open edges that meet reversed go to
    // the merged edges.
    void _MergeShells(MMShell* into, MMShell* from, bool mergeEdges, bool reassign);

private:
    // Brings back the shells put aside by GotoSuperShells when the mesh's triangles and points are as they
    // were then; otherwise drops them. True when they came back.
    bool _RestoreSetAsideShells();
    void _DropSetAsideShells();

    std::vector<MMTriangleCollection*> m_set_aside;
    MDataMask<MStlTriangle, MMTriangleCollection*>* m_set_aside_mask = nullptr;
    // Valid while neither the topology nor the geometry changed since the shells were put aside.
    MValidityMultiBit m_set_aside_valid;
    bool m_leave_status = false;
    PresearchedEdges const* m_presearched = nullptr;
};

// Orders shells by decreasing surface (the later index first on ties).
struct ShellSurfaceCompareWithinOneManager
{
    bool operator()(MMShell const* a, MMShell const* b) const;
};
