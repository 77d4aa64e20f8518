/*
 * Keeps the option texts and the selected index, and reports changes to one handler and to QML.
 * Selection by text, from C++ by index and from QML all end in SetSelectedOptionByIndex, which
 * does the checking.
 */
#include "QtPropertyOption.h"

#include <algorithm>

void QtPropertyOption::_Append(std::string const& option)
{
    // Both containers grow together, so an index means the same option in each.
    _options.push_back(option);
    _display_texts.append(QString::fromStdString(option));
}

void QtPropertyOption::AddOptions(std::vector<std::string> const& options)
{
    for (auto const& option : options)
        _Append(option);
    // One signal for the whole batch, so QML reads the list again once.
    emit optionsChanged();
}

void QtPropertyOption::AddOption(std::string const& option)
{
    _Append(option);
    emit optionsChanged();
}

void QtPropertyOption::Clear()
{
    _options.clear();
    _display_texts.clear();
    emit optionsChanged();
}

void QtPropertyOption::SetSelectedOption(std::string const& option)
{
    // The first of equal texts wins; an unknown text leaves the selection as it is.
    auto const found = std::find(_options.begin(), _options.end(), option);
    if (found != _options.end())
        SetSelectedOptionByIndex(static_cast<unsigned long>(found - _options.begin()));
}

void QtPropertyOption::SetSelectedOptionByIndex(unsigned long index)
{
    if (index >= _options.size() || static_cast<long long>(index) == _selected_index)
        return;
    // Stored before the handler runs, so a handler that asks for the selection gets the new one.
    _selected_index = static_cast<int>(index);
    if (_has_handler)
        _handler(index);
    emit selectedIndexChanged();
}

void QtPropertyOption::setSelectedIndex(int index)
{
    // A negative index turns into a huge unsigned value, -1 into the largest one, and fails the
    // bounds check.
    SetSelectedOptionByIndex(static_cast<unsigned long>(index));
}

void QtPropertyOption::RegisterSelectionChangedHandler(std::function<void(unsigned long)> handler)
{
    _handler = std::move(handler);
    _has_handler = true;
}
