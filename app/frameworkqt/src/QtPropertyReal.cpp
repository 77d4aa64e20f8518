/*
 * Keeps a number and its editable text in step. SetValue goes from number to text, while
 * SetValueString and HandleFocusLost change the text and let _ApplyText derive the number. Either
 * way the handler runs before the closing valueChanged, and only if the number differs.
 */
#include "QtPropertyReal.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{
// The locale the environment asks for; the classic one when the environment
// names a locale that is not installed.
std::locale EnvironmentLocale()
{
    try
    {
        // Throws std::runtime_error when the environment names an unknown locale.
        return std::locale("");
    }
    catch (std::runtime_error const&)
    {
        return std::locale::classic();
    }
}

double ReadNumber(std::string const& text)
{
    std::istringstream stream(text);
    stream.imbue(EnvironmentLocale());
    double number = 0.0;
    // Reads the leading number and ignores what follows it; text with no number at its start, such
    // as an empty one, gives 0.
    stream >> number;
    if (stream.fail())
        return 0.0;
    return number;
}
}

QtPropertyReal::QtPropertyReal(double value) : _value(value)
{
    _UpdateValueString();
}

void QtPropertyReal::SetValue(double value)
{
    // Setting the same value again ends here, which also stops a handler that sets the value it
    // was given from recursing.
    if (value == _value)
        return;
    _value = value;
    _UpdateValueString();
    if (_has_handler)
        _handler(_value);
    emit valueChanged();
}

void QtPropertyReal::RegisterValueChangedHandler(std::function<void(double&)> handler)
{
    _handler = std::move(handler);
    _has_handler = true;
}

void QtPropertyReal::SetDigitLimits(int integer_digits, int decimals)
{
    _integer_digits = integer_digits;
    _decimals = decimals;
}

void QtPropertyReal::SetRange(double minimum, double maximum)
{
    _range = true;
    _minimum = minimum;
    _maximum = maximum;
}

void QtPropertyReal::SetCaretPosition(int position)
{
    // Without this check, a QML binding that writes the position back would signal again for
    // nothing.
    if (position == _caret_position)
        return;
    _caret_position = position;
    emit caretPositionChanged();
}

void QtPropertyReal::_UpdateValueString()
{
    std::ostringstream stream;
    // The classic locale gives a point and no digit grouping. The stream's default of six
    // significant digits turns 1234.567 into "1234.57".
    stream.imbue(std::locale::classic());
    stream << _value;
    _text = QString::fromStdString(stream.str());
    emit valueChanged();
}

void QtPropertyReal::SetValueString(QString text)
{
    QString const old_text = _text;
    QString const separator = QLocale().decimalPoint();
    text.replace(separator, QStringLiteral("."));

    // The caret moves back by the number of characters removed, but forward by one however many
    // were added: "1234" to "12" gives -2.
    int shift = 0;
    if (text.length() < old_text.length())
        shift = text.length() - old_text.length();
    else if (text.length() > old_text.length())
        shift = 1;

    if (_range)
    {
        // Only the whole part is compared with the bounds: with a maximum of 100, "250" is
        // replaced by "100".
        double const integer_part = std::trunc(text.toDouble());
        if (_minimum > integer_part)
            text = QString::number(_minimum, 'g', 6);
        else if (integer_part > _maximum)
            text = QString::number(_maximum, 'g', 6);
    }

    bool accept = true;
    // Splitting at the minus keeps the sign out of the digit count. With limits 4 and 2, "-12.345"
    // yields "12" and "345" and is refused for three decimals. Empty text or a lone minus has no
    // pieces and passes.
    QStringList const pieces = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
    {
        QStringList const parts = pieces.front().split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts[0].length() > _integer_digits)
            accept = false;
        else if (parts.size() > 1 && parts[1].length() > _decimals)
            accept = false;
    }

    QString new_text = old_text;
    _caret_position += shift;
    if (accept)
        new_text = text.replace(QStringLiteral("."), separator);
    else
        _caret_position -= 1;
    emit caretPositionChanged();

    _text = new_text;
    _ApplyText();
}

void QtPropertyReal::HandleFocusLost()
{
    std::string text = _text.toStdString();
    std::string const separator = QString(QLocale().decimalPoint()).toStdString();
    // A negative limit must not reach the cast, where it would become an enormous length.
    std::string const zeros(static_cast<std::size_t>(std::max(_decimals, 0)), '0');
    bool const ends_with_separator =
        text.size() >= separator.size() && text.compare(text.size() - separator.size(), separator.size(), separator) == 0;
    // With a point and two decimals, "5." becomes "5.00" and "007" becomes "007.00", then "7.00"
    // below. Decimals already typed are left alone.
    if (ends_with_separator)
        text += zeros;
    else if (text.find(separator) == std::string::npos)
        text += separator + zeros;

    std::size_t const first = text.find_first_not_of('0');
    text.erase(0, first == std::string::npos ? text.size() : first);

    _text = QString::fromStdString(text);
    _ApplyText();
}

void QtPropertyReal::_ApplyText()
{
    double const number = ReadNumber(_text.toStdString());
    if (number == _value)
        return;
    // Unlike SetValue, this does not format the text anew, so a half-typed "5." is not rewritten
    // under the user's hands.
    _value = number;
    if (_has_handler)
        _handler(_value);
    emit valueChanged();
}
