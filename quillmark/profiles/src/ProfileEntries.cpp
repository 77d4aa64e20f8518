#include "quillmark/profiles/ProfileDatabase.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace ProfileParameters
{
namespace
{

// The number a numeric leaf's text stands for, read as the editor's number fields read it: leading
// blanks skipped, the longest decimal prefix taken (12 followed by a unit reads 12); 0 when the text does
// not start with a number, so an empty text too. A number beyond the double range reads as infinite.
double LeadingNumber(std::string const& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0;
    if (stream >> value)
        return value;
    // A failed read stored 0, or the largest double of its sign for a number beyond the range.
    double const largest = std::numeric_limits<double>::max();
    if (value == largest || value == -largest)
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    return 0;
}

} // namespace

RawXml::RawXml(RawXml const& other) : m_tag(other.m_tag), m_text(other.m_text)
{
    m_children.reserve(other.m_children.size());
    for (auto const& child : other.m_children)
        m_children.push_back(std::make_unique<RawXml>(*child));
}

bool Leaf::_CheckIsValid() const
{
    auto const type = m_meta.m_type.Get();
    if (type != MetaParameters::LeafType::Int && type != MetaParameters::LeafType::Double)
        return true;
    // Int values are read as decimals too: their integral nature is not tested.
    double const number = LeadingNumber(m_value);
    return m_meta.m_attributes.min <= number && number <= m_meta.m_attributes.max;
}

void Leaf::Validate()
{
    bool const valid = _CheckIsValid();
    if (valid == m_valid)
        return;
    m_valid = valid;
    m_parent.Validate();
}

void Leaf::ResetToDefault()
{
    if (m_value == m_meta.m_defaultValue)
        return;
    m_value = m_meta.m_defaultValue;
    Validate();
    if (m_valueChangedListener)
        (*m_valueChangedListener)();
}

std::unique_ptr<IEntry> Leaf::Clone(IValidatable& parent) const
{
    auto leaf = std::make_unique<Leaf>(m_meta, parent);
    leaf->m_value = m_value;
    leaf->InitValidity();
    return leaf;
}

Composite::Composite(Composite const& other, IValidatable* parent)
    : Entry(other.m_meta), ValidatableParent(parent)
{
    m_entries.reserve(other.m_entries.size());
    for (auto const& entry : other.m_entries)
        m_entries.push_back(entry->Clone(*this));
    m_raw.reserve(other.m_raw.size());
    for (auto const& raw : other.m_raw)
        m_raw.push_back(std::make_unique<RawXml>(*raw));
}

std::unique_ptr<IEntry> Composite::Clone(IValidatable& parent) const
{
    return std::make_unique<Composite>(*this, &parent);
}

void Composite::ResetToDefault()
{
    for (auto& entry : m_entries)
        entry->ResetToDefault();
}

bool Composite::IsValid() const
{
    for (auto const& entry : m_entries)
        if (!entry->IsValid())
            return false;
    return true;
}

std::atomic<int> Profile::g_id{-1};

Profile::Profile(MetaParameters::Profile const& meta, IValidatable* parent, std::string name, bool readOnly,
                 bool canBeDeleted)
    : Composite(meta, parent), m_name(std::move(name)), m_readOnly(readOnly), m_canBeDeleted(canBeDeleted),
      m_id(g_id.fetch_add(1))
{
}

Profile::Profile(Profile const& other, IValidatable* parent)
    : Composite(other, parent), m_name(other.m_name), m_readOnly(other.m_readOnly),
      m_canBeDeleted(other.m_canBeDeleted), m_id(g_id.fetch_add(1))
{
}

List::List(List const& other, IValidatable* parent) : Entry(other.m_meta), ValidatableParent(parent)
{
    m_items.reserve(other.m_items.size());
    for (auto const& item : other.m_items)
        m_items.push_back(item->Clone(*this));
}

std::unique_ptr<IEntry> List::Clone(IValidatable& parent) const
{
    return std::make_unique<List>(*this, &parent);
}

void List::ResetToDefault()
{
    for (auto& item : m_items)
        item->ResetToDefault();
}

bool List::IsValid() const
{
    for (auto const& item : m_items)
        if (!item->IsValid())
            return false;
    return true;
}

IEntry* List::AddDefaultItem()
{
    MetaParameters::IEntry const* meta =
        m_meta.m_compositeTemplate
            ? static_cast<MetaParameters::IEntry const*>(m_meta.m_compositeTemplate.get())
            : m_meta.m_leafTemplate.get();
    auto item = CreateDefaultEntry(meta, *this);
    if (!item)
        return nullptr;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

IEntry* List::DuplicateEntry(IEntry const& entry)
{
    m_items.push_back(entry.Clone(*this));
    return m_items.back().get();
}

void List::DeleteEntry(IEntry const* entry)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == entry)
        {
            m_items.erase(it);
            Validate();
            return;
        }
}

std::unique_ptr<IEntry> CreateDefaultEntry(MetaParameters::IEntry const* meta, IValidatable& parent)
{
    if (meta == nullptr)
        return nullptr;
    if (auto const* leafMeta = dynamic_cast<MetaParameters::Leaf const*>(meta))
    {
        // Same as ResetToDefault on a fresh leaf, without waking the parents being built.
        auto leaf = std::make_unique<Leaf>(*leafMeta, parent);
        leaf->m_value = leafMeta->m_defaultValue;
        leaf->InitValidity();
        return leaf;
    }
    if (auto const* listMeta = dynamic_cast<MetaParameters::List const*>(meta))
        return std::make_unique<List>(*listMeta, &parent);
    if (auto const* compositeMeta = dynamic_cast<MetaParameters::Composite const*>(meta))
    {
        auto composite = std::make_unique<Composite>(*compositeMeta, &parent);
        for (auto const& child : compositeMeta->m_entries)
            if (auto entry = CreateDefaultEntry(child.get(), *composite))
                composite->m_entries.push_back(std::move(entry));
        return composite;
    }
    return nullptr;
}

} // namespace ProfileParameters
