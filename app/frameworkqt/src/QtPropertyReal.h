#pragma once

#include "app/frameworkqt/IProperty.h"

#include <QObject>
#include <QString>

#include <functional>

/// A real number that QML edits as text: each edit is checked against the
/// digit limits (and the range when on), and the caret follows the edit.
class QtPropertyReal : public QObject, public IPropertyReal
{
    Q_OBJECT
    Q_PROPERTY(QString m_value READ GetValueString WRITE SetValueString NOTIFY valueChanged)
    Q_PROPERTY(int m_caret_position READ GetCaretPosition WRITE SetCaretPosition NOTIFY caretPositionChanged)
public:
    explicit QtPropertyReal(double value = 0.0);

    double GetValue() const override { return _value; }
    void SetValue(double value) override;
    void RegisterValueChangedHandler(std::function<void(double&)> handler) override;

    /// Limits later edits to `integer_digits` before and `decimals` after the separator.
    void SetDigitLimits(int integer_digits, int decimals);
    /// Switches the range on with both bounds.
    void SetRange(double minimum, double maximum);

    QString GetValueString() const { return _text; }
    /// An edit from QML (see the class comment).
    void SetValueString(QString text);
    int GetCaretPosition() const { return _caret_position; }
    void SetCaretPosition(int position);

public slots:
    /// Completes the text when editing ends: decimals filled in, leading zeros dropped.
    void HandleFocusLost();

signals:
    void valueChanged();
    void caretPositionChanged();

private:
    void _UpdateValueString();
    /// Reads the text as a number in the environment's locale and stores it when it differs.
    void _ApplyText();

    QString _text;
    double _value = 0.0;
    bool _has_handler = false;
    std::function<void(double&)> _handler;
    int _caret_position = 0;
    int _integer_digits = 4;
    int _decimals = 2;
    bool _range = false;
    double _minimum = 0.0;
    double _maximum = 0.0;
};
