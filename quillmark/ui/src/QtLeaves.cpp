/*
 * Wraps single model values for QML. An edit goes through OnValueChanged, which stores the text in
 * the model, validates it and emits signals; a change made by the model comes back through the
 * listener to OnModelChanged. Some leaves publish their value to the visibility manager and others
 * listen to it to show or hide themselves. After Detach the model pointer is null, and the getters
 * return neutral values.
 */
#include "quillmark/ui/QtLeaves.h"

#include <iostream>

namespace
{
QString Text(std::string const& utf8)
{
    return QString::fromStdString(utf8);
}
} // namespace

// ---- QtLeaf

QtLeaf::QtLeaf(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
    : m_leaf(&leaf), m_visibility(visibility), m_owner(owner)
{
    // The lambda holds this, so Detach must clear it before the object goes.
    leaf.SetValueChangedListener([this] { OnModelChanged(); });
    MetaParameters::Leaf::Attributes const& meta = leaf.GetMeta().m_attributes;
    // A leaf is either a source or a listener: one with an identifier publishes its value, and its
    // visibilitySource is then not looked at.
    if (!meta.visibilityIdentifier.empty())
    {
        if (visibility)
            visibility->AddVisibilitySource(meta.visibilityIdentifier, meta.visibleValue, leaf.m_value);
    }
    else if (!meta.visibilitySource.empty())
    {
        m_visibility.Listen(meta.visibilitySource,
                            [this](std::string const& visibleValue, std::string const& value) {
                                SetVisible(Visibility::IsLeafVisible(visibleValue, value));
                            });
    }
    if (!meta.visible)
    {
        m_visible = false;
        emit visibilityChanged();
    }
}

QtLeaf::~QtLeaf()
{
    Detach();
}

void QtLeaf::Detach()
{
    // The destructor calls this again after an owner has already done so; the second call ends
    // here.
    if (!m_leaf)
        return;
    m_leaf->SetValueChangedListener(nullptr);
    m_visibility.Withdraw();
    m_leaf = nullptr;
}

QString QtLeaf::GetName() const
{
    return m_leaf ? Text(m_leaf->GetMeta().m_attributes.displayName) : QString();
}

QString QtLeaf::GetTooltip() const
{
    return m_leaf ? Text(m_leaf->GetMeta().m_attributes.description) : QString();
}

QString QtLeaf::GetPrefix() const
{
    return m_leaf ? Text(m_leaf->GetMeta().m_attributes.prefix) : QString();
}

QString QtLeaf::GetPostfix() const
{
    return m_leaf ? Text(m_leaf->GetMeta().m_attributes.postfix) : QString();
}

void QtLeaf::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged();
}

bool QtLeaf::IsValid() const
{
    return m_leaf ? m_leaf->IsValid() : true;
}

std::string QtLeaf::GetText() const
{
    return m_leaf ? m_leaf->m_value : std::string();
}

void QtLeaf::ReportVisibility(std::string const& value)
{
    if (!m_leaf)
        return;
    MetaParameters::Leaf::Attributes const& meta = m_leaf->GetMeta().m_attributes;
    // The manager is null when none was given, and after Withdraw.
    if (!meta.visibilityIdentifier.empty() && m_visibility.GetManager())
        m_visibility.GetManager()->CheckVisibility(meta.visibilityIdentifier, meta.visibleValue, value);
}

void QtLeaf::OnValueChanged(std::string const& text)
{
    // Text equal to the stored value stops here, so a signal that leads QML to set the same value
    // again does not go round in circles.
    if (!m_leaf || text == m_leaf->m_value)
        return;
    // Read before the value changes, so that validityChanged is emitted only when validity flips.
    bool const wasValid = m_leaf->IsValid();
    m_leaf->m_value = text;
    m_leaf->Validate();
    if (wasValid != m_leaf->IsValid())
        emit validityChanged();
    ReportVisibility(text);
    EmitValueChanged();
}

void QtLeaf::OnModelChanged()
{
    if (!m_leaf)
        return;
    EmitValueChanged();
    // The validity before the change is not known here, so the signal is always sent.
    emit validityChanged();
    ReportVisibility(m_leaf->m_value);
}

void QtLeaf::resetToDefault()
{
    if (m_leaf)
        m_leaf->ResetToDefault();
}

void QtLeaf::duplicateItem()
{
    std::cerr << "QtLeaf::duplicateItem" << std::endl;
    // Only entries built directly for a QtList have an owner; elsewhere this does nothing.
    if (m_owner && m_leaf)
        m_owner->DuplicateEntry(*m_leaf);
}

void QtLeaf::removeItem()
{
    std::cerr << "QtLeaf::removeItem" << std::endl;
    // RemoveEntry detaches this object, which clears m_leaf. The pointer is passed by value, so
    // the list can still find the entry, and the deferred deletion lets this method return first.
    if (m_owner && m_leaf)
        m_owner->RemoveEntry(this, m_leaf);
}

// ---- typed leaves

QtLeafNumber::QtLeafNumber(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
    : QtLeaf(leaf, visibility, owner), m_min(leaf.GetMeta().m_attributes.min),
      m_max(leaf.GetMeta().m_attributes.max)
{
}

// The precision is copied, like the bounds in the base class, so it can still be read after
// Detach.
QtLeafReal::QtLeafReal(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
    : QtLeafNumber(leaf, visibility, owner), m_precision(leaf.GetMeta().m_attributes.precision)
{
}

void QtLeafBoolean::SetValue(bool value)
{
    // The model stores booleans as the words "True" and "False".
    if (m_leaf && value != GetValue())
        OnValueChanged(value ? "True" : "False");
}

QtLeafOption::QtLeafOption(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
    : QtLeaf(leaf, visibility, owner)
{
    if (auto const* meta = dynamic_cast<MetaParameters::LeafOptions const*>(&leaf.GetMeta()))
        for (std::string const& option : meta->m_options)
            m_options.append(Text(option));
    int const found = FindOption(leaf.m_value);
    // Text that matches no option shows the first one, but the model keeps its text until the user
    // makes a choice.
    m_selectedIndex = found < 0 ? 0 : found;
}

int QtLeafOption::FindOption(std::string const& text) const
{
    QString const wanted = Text(text);
    // Returns -1 when nothing matches. Among equal options the last one counts: for "A", "B", "A"
    // the text "A" gives 2.
    return m_options.lastIndexOf(wanted);
}

void QtLeafOption::setSelectedIndex(int index)
{
    if (!m_leaf || m_options.isEmpty() || index < 0 || index >= m_options.size() || index == m_selectedIndex)
        return;
    // Stored first, so that slots run by OnValueChanged already see the new index. With the
    // options "A", "B", "A", going from 2 to 0 leaves the text the same: OnValueChanged returns
    // early, but the index still changes and is announced.
    m_selectedIndex = index;
    OnValueChanged(m_options[index].toStdString());
    emit selectedIndexChanged();
}

void QtLeafOption::OnModelChanged()
{
    if (!m_leaf)
        return;
    int const found = FindOption(m_leaf->m_value);
    // Text that is not among the options keeps the previous index.
    if (found >= 0)
        m_selectedIndex = found;
    emit selectedIndexChanged();
    ReportVisibility(m_leaf->m_value);
}
