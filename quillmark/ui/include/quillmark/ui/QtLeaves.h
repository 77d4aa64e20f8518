#pragma once
// The typed parameter leaves of the QML tree and their value conversions.

#include "quillmark/profiles/ProfileDatabase.h"
#include "quillmark/ui/QtTree.h"

#include <QStringList>

#include <string>

namespace LeafText
{
/// The leading decimal integer of `text` (blanks before it skipped); 0 when none.
int ReadInteger(std::string const& text);
/// The leading floating-point number of `text`; 0 when none.
double ReadReal(std::string const& text);
std::string WriteInteger(int value);
/// The shortest text that reads back as exactly `value` ("0.1", "100",
/// "1234567", "1e-05"), in the C locale.
std::string WriteReal(double value);
} // namespace LeafText

class QtLeaf : public QtBase
{
    Q_OBJECT
    Q_PROPERTY(QString m_name READ GetName CONSTANT)
    Q_PROPERTY(bool m_visible READ GetVisible WRITE SetVisible NOTIFY visibilityChanged)
    Q_PROPERTY(QString m_tooltip READ GetTooltip CONSTANT)
    Q_PROPERTY(QString m_prefix READ GetPrefix CONSTANT)
    Q_PROPERTY(QString m_postfix READ GetPostfix CONSTANT)
    Q_PROPERTY(bool m_valid READ IsValid NOTIFY validityChanged)
    Q_PROPERTY(bool m_is_list_item READ IsListItem CONSTANT)
public:
    ~QtLeaf() override;

    void Detach() override;
    QString GetName() const;
    QString GetTooltip() const;
    QString GetPrefix() const;
    QString GetPostfix() const;
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible);
    bool IsValid() const;
    bool IsListItem() const { return m_owner != nullptr; }
    ProfileParameters::Leaf* GetModel() const { return m_leaf; }
    /// The value text; empty once detached.
    std::string GetText() const;

    /// Writes a value coming from QML: validates, reports validity and
    /// visibility changes, then emits the typed value signal.
    void OnValueChanged(std::string const& text);

    Q_INVOKABLE void resetToDefault();
    Q_INVOKABLE void duplicateItem();
    Q_INVOKABLE void removeItem();

signals:
    void visibilityChanged();
    void validityChanged();

protected:
    QtLeaf(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner);
    /// The typed leaf's own value signal.
    virtual void EmitValueChanged() = 0;
    /// A change made by the model (reset, import, update).
    virtual void OnModelChanged();
    void ReportVisibility(std::string const& value);

    ProfileParameters::Leaf* m_leaf;
    QtVisibility m_visibility;

private:
    QtList* m_owner;
    bool m_visible = true;
};

class QtLeafNumber : public QtLeaf
{
    Q_OBJECT
    Q_PROPERTY(double m_min READ GetMin CONSTANT)
    Q_PROPERTY(double m_max READ GetMax CONSTANT)
public:
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }

protected:
    QtLeafNumber(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner);

private:
    double m_min;
    double m_max;
};

class QtLeafInteger : public QtLeafNumber
{
    Q_OBJECT
    Q_PROPERTY(int m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    QtLeafInteger(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
        : QtLeafNumber(leaf, visibility, owner)
    {
    }
    QString GetType() const override { return QStringLiteral("LeafInteger"); }
    int GetValue() const { return LeafText::ReadInteger(GetText()); }
    void SetValue(int value) { OnValueChanged(LeafText::WriteInteger(value)); }

signals:
    void valueChanged();

protected:
    void EmitValueChanged() override { emit valueChanged(); }
};

class QtLeafReal : public QtLeafNumber
{
    Q_OBJECT
    Q_PROPERTY(double m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
    Q_PROPERTY(int m_precision READ GetPrecision CONSTANT)
public:
    QtLeafReal(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner);
    QString GetType() const override { return QStringLiteral("LeafReal"); }
    double GetValue() const { return LeafText::ReadReal(GetText()); }
    void SetValue(double value) { OnValueChanged(LeafText::WriteReal(value)); }
    int GetPrecision() const { return m_precision; }

signals:
    void valueChanged();

protected:
    void EmitValueChanged() override { emit valueChanged(); }

private:
    int m_precision;
};

class QtLeafString : public QtLeaf
{
    Q_OBJECT
    Q_PROPERTY(QString m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    QtLeafString(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
        : QtLeaf(leaf, visibility, owner)
    {
    }
    QString GetType() const override { return QStringLiteral("LeafString"); }
    QString GetValue() const { return QString::fromStdString(GetText()); }
    void SetValue(QString const& value) { OnValueChanged(value.toStdString()); }

signals:
    void valueChanged();

protected:
    void EmitValueChanged() override { emit valueChanged(); }
};

class QtLeafBoolean : public QtLeaf
{
    Q_OBJECT
    Q_PROPERTY(bool m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    QtLeafBoolean(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner)
        : QtLeaf(leaf, visibility, owner)
    {
    }
    QString GetType() const override { return QStringLiteral("LeafBoolean"); }
    /// True exactly for the text "True".
    bool GetValue() const { return GetText() == "True"; }
    void SetValue(bool value);

signals:
    void valueChanged();

protected:
    void EmitValueChanged() override { emit valueChanged(); }
};

class QtLeafOption : public QtLeaf
{
    Q_OBJECT
    Q_PROPERTY(QStringList m_options READ GetOptions CONSTANT)
    Q_PROPERTY(int m_selected_index READ GetSelectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    QtLeafOption(ProfileParameters::Leaf& leaf, IVisibilityManager* visibility, QtList* owner);
    QString GetType() const override { return QStringLiteral("LeafOption"); }
    QStringList GetOptions() const { return m_options; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    /// Selects an option and writes its text; nothing for an index outside the
    /// options or equal to the current one.
    Q_INVOKABLE void setSelectedIndex(int index);

signals:
    void selectedIndexChanged();

protected:
    void EmitValueChanged() override {}
    void OnModelChanged() override;

private:
    /// The last option equal to `text`, or -1.
    int FindOption(std::string const& text) const;

    QStringList m_options;
    int m_selectedIndex = 0;
};
