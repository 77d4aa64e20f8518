/*
 * Declares an option list that C++ reads as std::string and QML as a QStringList, with one
 * selected index shared by both. An index of -1 stands for no selection, the state before the
 * first one is made.
 */
#pragma once

#include "app/frameworkqt/IPropertyOption.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

/// Option texts with a selection, shown to QML as a string list and an index.
class QtPropertyOption : public QObject, public IPropertyOption
{
    Q_OBJECT
    Q_PROPERTY(QStringList m_list READ GetDisplayTexts NOTIFY optionsChanged)
    Q_PROPERTY(int m_selected_index READ GetSelectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    unsigned GetNumberOfOptions() const override { return static_cast<unsigned>(_options.size()); }
    // The index is not checked: it must be below GetNumberOfOptions().
    std::string const& GetOptionAtIndex(unsigned index) const override { return _options[index]; }
    // Call only while HasSelectedOption() holds, because -1 would become an index far outside the
    // options.
    std::string const& GetSelectedOption() const override
    { return _options[static_cast<std::size_t>(_selected_index)]; }
    std::int64_t GetSelectedOptionIndex() const override { return _selected_index; }
    bool HasSelectedOption() const override { return _selected_index != -1; }
    void AddOptions(std::vector<std::string> const& options) override;
    void AddOption(std::string const& option) override;
    void Clear() override;
    void SetSelectedOption(std::string const& option) override;
    void SetSelectedOptionByIndex(unsigned long index) override;
    void RegisterSelectionChangedHandler(std::function<void(unsigned long)> handler) override;

    QStringList GetDisplayTexts() const { return _display_texts; }
    int GetSelectedIndex() const { return _selected_index; }
    /// A selection from QML; a negative index changes nothing.
    void setSelectedIndex(int index);

signals:
    // Tells QML to read m_list again; the selected index has its own signal.
    void optionsChanged();
    void selectedIndexChanged();

private:
    void _Append(std::string const& option);

    int _selected_index = -1;
    // The texts of _options in the same order, converted once on adding and not on every read by
    // QML.
    QStringList _display_texts;
    // Appending to a deque leaves references to its elements valid, so a text returned by
    // reference survives later additions, though not Clear.
    std::deque<std::string> _options;
    // Until a handler is registered _handler is empty, and calling it would throw.
    bool _has_handler = false;
    std::function<void(unsigned long)> _handler;
};
