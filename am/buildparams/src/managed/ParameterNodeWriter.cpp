// Writing a parameter tree as elements. Every set is walked once: the entries a node needs (its
// children's sets, its flags and its value) are picked up in one merge of the set's names, which ascend,
// with the wanted names of its layout node sorted the same way. What the walk finds is what the node
// handles would find: the first entry of a name, when it has the expected kind and is not deleted.

#include "am/buildparams/managed/ParameterFiles.h"

#include "ElementSink.h"
#include "OrderedPieces.h"

#include "am/common/properties/IndexedProperties.h"

#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ManagedBPParameters
{

namespace
{

using Items = IndexedProperties<PersistentProperties>;

[[noreturn]] void Fail(char const* message)
{
    throw std::runtime_error(message);
}

template <class T> T const* Typed(IPersistentProperty const* entry)
{
    auto const* typed = PropertyCast<T>(entry);
    return typed == nullptr || typed->IsDeleted() ? nullptr : &typed->GetValue();
}

template <class T> T const& ValueOf(IPersistentProperty const* entry, char const* message)
{
    T const* value = Typed<T>(entry);
    if (value == nullptr)
        Fail(message);
    return *value;
}

// Asks for the memory of a property object: its type, its value and its deleted flag. Inlined: a
// function of prefetches alone looks free of effects and would be dropped.
[[gnu::always_inline]] inline void PrefetchObject(IPersistentProperty const* object)
{
    if (object == nullptr)
        return;
    auto const* bytes = reinterpret_cast<char const*>(object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
}

bool FlagOf(IPersistentProperty const* entry, bool absent)
{
    bool const* flag = Typed<bool>(entry);
    return flag == nullptr ? absent : *flag;
}

/// The set's own entries past the children's: their slots follow the children's.
enum OwnEntry
{
    eOwnValue,
    eOwnReadOnly,
    eOwnNameReadOnly,
    eOwnCanBeDeleted,
    eOwnCount
};

using Digits = std::array<char, 64>;

// The order of the set's names (std::string's compare); most names already differ in their first byte.
int CompareNames(std::string const& a, std::string const& b)
{
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    return a.compare(b);
}

struct WantedName
{
    std::string const* m_name;
    std::size_t m_slot;
};

class TreeWriter
{
public:
    /// Writes onto `writer`; a long profile list is recorded on worker threads in pieces.
    explicit TreeWriter(MSAXWriter& writer) : m_sink(writer), m_writer(&writer) {}
    /// Records into `recording`, on the calling thread alone.
    explicit TreeWriter(ElementRecording& recording) : m_sink(recording) {}

    bool Write(ParameterNode const& node) { return _Write(node, 0); }

private:
    bool _Write(ParameterNode const& node, std::size_t depth);
    bool _WriteProfiles(ParameterNode const& node, std::size_t depth);
    struct Profile
    {
        std::string const* m_name;
        PersistentProperties* m_set;
    };
    bool _WriteProfileRange(ParameterNode const& node, std::vector<Profile> const& profiles,
                            std::size_t begin, std::size_t end, std::size_t depth);
    bool _WriteProfilesOnWorkers(ParameterNode const& node, std::vector<Profile> const& profiles,
                                 std::size_t depth);
    bool _WriteList(ParameterNode const& node, std::size_t depth);
    bool _WriteValue(LayoutNode const& layout, IPersistentProperty const* value);
    template <class T> bool _WriteNumber(T value);
    bool _LeafText(LayoutNode const& layout, std::vector<IPersistentProperty const*> const& found,
                   Digits& digits, std::string_view& text);
    void _PrefetchChildren(std::vector<IPersistentProperty const*> const& found, std::size_t children);
    void _PrefetchSubtrees(PersistentProperties const* const* roots, std::size_t count);
    bool _WriteWarm(ParameterNode const& node, std::size_t depth);
    std::vector<WantedName> const& _Wanted(LayoutNode const& layout);
    std::vector<IPersistentProperty const*>& _Find(LayoutNode const& layout, PersistentProperties const& set,
                                                   std::size_t depth);

    ElementSink m_sink;
    // The writer of the file, for a writer that may hand pieces to worker threads; null for a worker's.
    MSAXWriter* m_writer = nullptr;
    std::unordered_map<LayoutNode const*, std::vector<WantedName>> m_wanted;
    // The wanted names of the layout nodes met last, by a few bits of their address: most nodes are
    // found here without a look into the map.
    struct RecentWanted
    {
        LayoutNode const* m_layout = nullptr;
        std::vector<WantedName> const* m_wanted = nullptr;
    };
    std::array<RecentWanted, 256> m_recent{};
    // Where the prefetching walk over each child set stands.
    using Lane = std::pair<PersistentProperties::Entries::const_iterator,
                           PersistentProperties::Entries::const_iterator>;
    std::vector<Lane> m_lanes;
    // The sets of a subtree being walked ahead of writing it, this step's and the next one's.
    std::vector<Lane> m_subtree;
    std::vector<Lane> m_nextSubtree;
    // True while a subtree walked ahead is written: its memory is at hand already.
    bool m_warm = false;
    // One buffer of found entries per depth, reused from node to node; growing the deque keeps the
    // buffers of the nodes being written where they are.
    std::deque<std::vector<IPersistentProperty const*>> m_found;
};

// A profile list of at least this many profiles is written by worker threads, in pieces of this many
// profiles. More workers than these would wait for the thread that writes the pieces out.
constexpr std::size_t kProfilesOnWorkers = 32;
constexpr std::size_t kProfilesPerPiece = 8;
constexpr unsigned kMostWorkers = 4;

std::string const& OwnName(std::size_t entry)
{
    static std::string const names[eOwnCount] = {_PropValue, _PropReadOnly, _PropNameReadOnly,
                                                 _PropNameCanBeDeleted};
    return names[entry];
}

std::vector<WantedName> const& TreeWriter::_Wanted(LayoutNode const& layout)
{
    RecentWanted& recent = m_recent[(reinterpret_cast<std::uintptr_t>(&layout) >> 4) % m_recent.size()];
    if (recent.m_layout == &layout)
        return *recent.m_wanted;
    auto [it, added] = m_wanted.try_emplace(&layout);
    recent = {&layout, &it->second};
    if (!added)
        return it->second;
    std::vector<WantedName>& wanted = it->second;
    std::size_t const children = layout.Size();
    for (std::size_t i = 0; i < children; ++i)
        wanted.push_back({&layout.At(i)->GetName(), i});
    // Only a profile carries the name flags.
    std::size_t const own = layout.IsProfileList() ? eOwnCount : eOwnNameReadOnly;
    for (std::size_t i = 0; i < own; ++i)
        wanted.push_back({&OwnName(i), children + i});
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](WantedName const& a, WantedName const& b) { return *a.m_name < *b.m_name; });
    return wanted;
}

std::vector<IPersistentProperty const*>& TreeWriter::_Find(LayoutNode const& layout,
                                                           PersistentProperties const& set, std::size_t depth)
{
    std::vector<WantedName> const& wanted = _Wanted(layout);
    if (m_found.size() <= depth)
        m_found.resize(depth + 1);
    std::vector<IPersistentProperty const*>& found = m_found[depth];
    found.assign(layout.Size() + eOwnCount, nullptr);
    auto const& entries = set.GetEntries();
    auto entry = entries.begin();
    std::size_t next = 0;
    while (entry != entries.end() && next < wanted.size())
    {
        int const order = CompareNames(entry->first, *wanted[next].m_name);
        if (order < 0)
        {
            ++entry;
            continue;
        }
        if (order > 0)
        {
            ++next;
            continue;
        }
        // The first entry of the name serves every slot of that name; later entries of it are passed by.
        std::string const& name = *wanted[next].m_name;
        for (; next < wanted.size() && *wanted[next].m_name == name; ++next)
            found[wanted[next].m_slot] = entry->second.get();
        ++entry;
    }
    return found;
}

// The text stream's form of a number (the double precision for a double), without its trailing blank,
// which the trimmed text would drop. False for the numbers to_chars does not write as the stream does
// (those that are not finite): the stream itself writes them.
template <class T> bool NumberText(T value, Digits& digits, std::string_view& text)
{
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
    {
        if (!std::isfinite(value))
            return false;
        static int const precision = static_cast<int>(MStreamTextOut().GetDoublePrecision());
        r = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general,
                          precision);
    }
    else
        r = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec != std::errc())
        return false;
    text = std::string_view(digits.data(), static_cast<std::size_t>(r.ptr - digits.data()));
    return true;
}

template <class T> bool TreeWriter::_WriteNumber(T value)
{
    Digits digits;
    std::string_view text;
    if (NumberText(value, digits, text))
        return m_sink.TrimmedText(text);
    if constexpr (std::is_floating_point_v<T>)
        return m_sink.Number(value);
    else
        return false; // the digits of every integer fit
}

bool TreeWriter::_LeafText(LayoutNode const& layout, std::vector<IPersistentProperty const*> const& found,
                           Digits& digits, std::string_view& text)
{
    if (FlagOf(found[eOwnReadOnly], false))
        return false;
    IPersistentProperty const* value = found[eOwnValue];
    switch (layout.GetType())
    {
    case eInteger: {
        long const* number = Typed<long>(value);
        return number != nullptr && NumberText(*number, digits, text);
    }
    case eDouble:
    case eDistance: {
        double const* number = Typed<double>(value);
        return number != nullptr && NumberText(*number, digits, text);
    }
    case eBool: {
        bool const* flag = Typed<bool>(value);
        if (flag != nullptr)
            text = *flag ? "True" : "False";
        return flag != nullptr;
    }
    case eString:
    case eOptions:
    case eOptionsFromProfiles:
    case eOptionsFromProcessor:
    case eFileAbsolute: {
        std::string const* string = Typed<std::string>(value);
        if (string != nullptr)
            text = *string;
        return string != nullptr;
    }
    default:
        return false;
    }
}

bool TreeWriter::_WriteValue(LayoutNode const& layout, IPersistentProperty const* value)
{
    switch (layout.GetType())
    {
    case eInteger:
        return _WriteNumber(ValueOf<long>(value, "Invalid type cast : use long"));
    case eDouble:
    case eDistance:
        return _WriteNumber(ValueOf<double>(value, "Invalid type cast : use double"));
    case eBool: {
        static std::string const yes = "True";
        static std::string const no = "False";
        return m_sink.Text(ValueOf<bool>(value, "Invalid type cast : use bool") ? yes : no);
    }
    case eString:
    case eOptions:
    case eOptionsFromProfiles:
    case eOptionsFromProcessor:
    case eFileAbsolute: {
        std::string const& text = ValueOf<std::string>(value, "Invalid type cast : use std::string_t");
        return text.empty() || m_sink.Text(text);
    }
    case eFileAttachment:
        return m_sink.Content(
            ValueOf<TrevAM::FileContent>(value, "Invalid type cast : use TrevAM::FileContent"));
    default:
        return true;
    }
}

void TreeWriter::_PrefetchSubtrees(PersistentProperties const* const* roots, std::size_t count)
{
    // A profile's or a list item's sets, nested a few levels, lie scattered in memory. Walked depth
    // first while writing, every set waits for its own loads. Walked here breadth first, a step in
    // every set of the subtree at a time, the loads of all of them overlap, and the writing that follows
    // finds the subtree in the cache. Several subtrees walked together overlap their loads further. What
    // is too large for the cache is walked only in part.
    constexpr std::size_t limit = 8192;
    m_subtree.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (roots[i] != nullptr && !roots[i]->GetEntries().empty())
            m_subtree.emplace_back(roots[i]->GetEntries().begin(), roots[i]->GetEntries().end());
    std::size_t visited = 0;
    while (!m_subtree.empty() && visited < limit)
    {
        for (Lane const& lane : m_subtree)
            __builtin_prefetch(&*lane.first);
        for (Lane const& lane : m_subtree)
        {
            PrefetchObject(lane.first->second.get());
            __builtin_prefetch(lane.first->first.data());
        }
        m_nextSubtree.clear();
        for (Lane lane : m_subtree)
        {
            if (auto const* nested = PropertyCast<PersistentProperties>(lane.first->second.get());
                nested != nullptr && !nested->GetValue().GetEntries().empty())
                m_nextSubtree.emplace_back(nested->GetValue().GetEntries().begin(),
                                           nested->GetValue().GetEntries().end());
            if (++lane.first != lane.second)
                m_nextSubtree.push_back(lane);
        }
        visited += m_subtree.size();
        m_subtree.swap(m_nextSubtree);
    }
}

// Sets a flag for the lifetime of the scope and puts back the value it had.
class FlagScope
{
public:
    FlagScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_saved; }
    FlagScope(FlagScope const&) = delete;
    FlagScope& operator=(FlagScope const&) = delete;

private:
    bool& m_flag;
    bool const m_saved;
};

bool TreeWriter::_WriteWarm(ParameterNode const& node, std::size_t depth)
{
    if (m_warm)
        return _Write(node, depth);
    PersistentProperties const* root = node.GetSet();
    _PrefetchSubtrees(&root, 1);
    FlagScope const warm(m_warm, true);
    return _Write(node, depth);
}

bool TreeWriter::_WriteProfiles(ParameterNode const& node, std::size_t depth)
{
    bool ok = true;
    if (node.GetDisableAddRemove())
        ok = m_sink.Attribute("DisableAddRemove", "true") && ok;
    {
        SinkTag tag(m_sink, "Default");
        ok = _WriteWarm(node.GetDefault(), depth + 1) && ok;
    }
    // Every undeleted set but the default is a profile, written as the first entry of its name.
    std::vector<Profile> profiles;
    std::string const* name = nullptr;
    PersistentProperties* first = nullptr;
    for (auto const& [entryName, entry] : node.GetSet()->GetEntries())
    {
        if (name == nullptr || entryName != *name)
        {
            name = &entryName;
            auto* typed = PropertyCast<PersistentProperties>(entry.get());
            first = typed == nullptr || typed->IsDeleted() ? nullptr : &typed->GetValue();
        }
        if (entryName == _PropDefaultProfile || Typed<PersistentProperties>(entry.get()) == nullptr)
            continue;
        profiles.push_back({&entryName, first});
    }
    // A long list outside a walked subtree is written by worker threads, piece by piece.
    if (m_writer != nullptr && !m_warm && profiles.size() >= kProfilesOnWorkers)
        return _WriteProfilesOnWorkers(node, profiles, depth) && ok;
    return _WriteProfileRange(node, profiles, 0, profiles.size(), depth) && ok;
}

bool TreeWriter::_WriteProfileRange(ParameterNode const& node, std::vector<Profile> const& profiles,
                                    std::size_t begin, std::size_t end, std::size_t depth)
{
    LayoutNode const& layout = *node.GetLayoutNode();
    bool ok = true;
    // Outside a walked subtree the profiles are walked ahead a few at a time.
    constexpr std::size_t batch = 4;
    bool const walk = !m_warm;
    FlagScope const warm(m_warm, true);
    char const* item = layout.m_container.m_itemName.c_str();
    for (std::size_t i = begin; i < end; ++i)
    {
        if (walk && (i - begin) % batch == 0)
        {
            PersistentProperties const* roots[batch];
            std::size_t const count = std::min(batch, end - i);
            for (std::size_t k = 0; k < count; ++k)
                roots[k] = profiles[i + k].m_set;
            _PrefetchSubtrees(roots, count);
        }
        SinkTag tag(m_sink, item);
        ok = m_sink.Attribute("Name", *profiles[i].m_name) && ok;
        ok = _Write(ParameterNode(&layout, profiles[i].m_set, false, node.GetSet()), depth + 1) && ok;
    }
    return ok;
}

bool TreeWriter::_WriteProfilesOnWorkers(ParameterNode const& node, std::vector<Profile> const& profiles,
                                         std::size_t depth)
{
    std::size_t const pieces = (profiles.size() + kProfilesPerPiece - 1) / kProfilesPerPiece;
    unsigned const workers = WorkersForPieces(pieces, kMostWorkers);
    if (workers == 0)
        return _WriteProfileRange(node, profiles, 0, profiles.size(), depth);
    // Each worker thread walks its pieces with a tree writer of its own, which keeps what it looked up.
    std::vector<std::unique_ptr<TreeWriter>> writers(workers);
    auto record = [&](unsigned worker, std::size_t piece, ElementRecording& recording) {
        std::unique_ptr<TreeWriter>& writer = writers[worker];
        if (writer == nullptr)
            writer = std::make_unique<TreeWriter>(recording);
        else
            writer->m_sink.RecordInto(recording);
        std::size_t const begin = piece * kProfilesPerPiece;
        writer->_WriteProfileRange(node, profiles, begin,
                                   std::min(profiles.size(), begin + kProfilesPerPiece), depth);
    };
    return RecordInOrder(*m_writer, pieces, workers, record);
}

bool TreeWriter::_WriteList(ParameterNode const& node, std::size_t depth)
{
    LayoutNode const& layout = *node.GetLayoutNode();
    bool ok = true;
    char const* item = layout.m_container.m_itemName.c_str();
    auto* items = node.GetSet()->GetProperty<Items>(_PropValue);
    long const count = items == nullptr ? 0 : items->GetNumProperties();
    for (long i = 0; i < count; ++i)
    {
        SinkTag tag(m_sink, item);
        ok = _WriteWarm(ParameterNode(&layout, items->GetProperty(i), false, node.GetSet()), depth + 1) && ok;
    }
    return ok;
}

void TreeWriter::_PrefetchChildren(std::vector<IPersistentProperty const*> const& found, std::size_t children)
{
    // The children's sets lie scattered in memory, and each entry of a set is found only through the
    // one before it. Walked one after the other, every entry waits for its own load; so the sets are
    // first walked side by side, a step in each at a time, asking for each entry's node, name and
    // value, and the loads of the different sets overlap. The first entries are the ones that matter
    // most: the walk stops after a few.
    if (m_warm)
        return;
    constexpr int steps = 8;
    for (std::size_t i = 0; i < children; ++i)
        PrefetchObject(found[i]);
    m_lanes.clear();
    for (std::size_t i = 0; i < children; ++i)
        if (PersistentProperties const* childSet = Typed<PersistentProperties>(found[i]);
            childSet != nullptr && !childSet->GetEntries().empty())
            m_lanes.emplace_back(childSet->GetEntries().begin(), childSet->GetEntries().end());
    for (int step = 0; step < steps && !m_lanes.empty(); ++step)
    {
        for (auto const& lane : m_lanes)
            __builtin_prefetch(&*lane.first);
        std::size_t kept = 0;
        for (auto& lane : m_lanes)
        {
            PrefetchObject(lane.first->second.get());
            __builtin_prefetch(lane.first->first.data());
            if (++lane.first != lane.second)
                m_lanes[kept++] = lane;
        }
        m_lanes.resize(kept);
    }
}

bool TreeWriter::_Write(ParameterNode const& node, std::size_t depth)
{
    if (!node.IsValid() || node.GetLayoutNode() == nullptr)
        Fail("invalid parameter node");
    LayoutNode const& layout = *node.GetLayoutNode();
    if (layout.IsProfileList() && node.IsContainer())
        return _WriteProfiles(node, depth);
    if (layout.IsList() && node.IsContainer())
        return _WriteList(node, depth);

    PersistentProperties* set = node.GetSet();
    std::size_t const children = layout.Size();
    // The buffer of this depth is reused below it only by deeper nodes, so the pointers stay put here.
    std::vector<IPersistentProperty const*> const& found = _Find(layout, *set, depth);
    bool ok = true;
    if (FlagOf(found[children + eOwnReadOnly], false))
        ok = m_sink.Attribute("ReadOnly", "true") && ok;
    if (layout.IsProfileList())
    {
        if (FlagOf(found[children + eOwnNameReadOnly], false))
            ok = m_sink.Attribute("NameReadOnly", "true") && ok;
        if (!FlagOf(found[children + eOwnCanBeDeleted], true))
            ok = m_sink.Attribute("CanBeDeleted", "false") && ok;
    }
    if (children == 0)
        return _WriteValue(layout, found[children + eOwnValue]) && ok;
    _PrefetchChildren(found, children);
    Digits digits;
    for (std::size_t i = 0; i < children; ++i)
    {
        LayoutNode const* child = layout.At(i);
        auto* childSet = const_cast<PersistentProperties*>(Typed<PersistentProperties>(found[i]));
        // A plain value goes out as one whole element; anything else (flags to write, a value that
        // needs the stream, a value of the wrong kind, no set) takes the general way below, which also
        // raises the errors.
        if (childSet != nullptr && child->Size() == 0 && !child->IsList() && !child->IsProfileList())
        {
            std::string_view text;
            if (_LeafText(*child, _Find(*child, *childSet, depth + 1), digits, text))
            {
                ok = m_sink.TextElement(child->GetName().c_str(), text) && ok;
                continue;
            }
        }
        SinkTag tag(m_sink, child->GetName().c_str());
        ok = _Write(ParameterNode(child, childSet, child->IsList() || child->IsProfileList(), nullptr),
                    depth + 1) &&
             ok;
    }
    return ok;
}

} // namespace

bool ParameterNodeWrite::Write(MSAXWriter& writer) const
{
    return TreeWriter(writer).Write(m_node);
}

} // namespace ManagedBPParameters
