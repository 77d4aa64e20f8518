#pragma once

#include "TPropertyBase.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QtPropertyBool : public QObject, public TPropertyBase<IPropertyBool>
{
    Q_OBJECT
    Q_PROPERTY(bool m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    void EmitValueChanged() override;
signals:
    void valueChanged();
};

class QtPropertyInteger : public QObject, public TPropertyBase<IPropertyInteger>
{
    Q_OBJECT
    Q_PROPERTY(int m_value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    void EmitValueChanged() override;
signals:
    void valueChanged();
};

class QtPropertyString : public QObject, public TPropertyBase<IPropertyString>
{
    Q_OBJECT
    Q_PROPERTY(QString m_value READ GetValueQt WRITE SetValueQt NOTIFY valueChanged)
public:
    QString GetValueQt() const { return QString::fromStdString(GetValue()); }
    void SetValueQt(QString const& value) { SetValue(value.toStdString()); }
    void EmitValueChanged() override;
signals:
    void valueChanged();
};

class QtPropertyReadOnlyString : public QObject, public TPropertyBase<IPropertyReadOnlyString>
{
    Q_OBJECT
    Q_PROPERTY(QString m_value READ GetValueQt NOTIFY valueChanged)
public:
    QString GetValueQt() const { return QString::fromStdString(GetValue()); }
    void EmitValueChanged() override;
signals:
    void valueChanged();
};

class QtPropertyColor : public QObject, public IPropertyColor
{
    Q_OBJECT
    Q_PROPERTY(QColor m_value READ GetValueQt WRITE SetValueQt NOTIFY valueChanged)
public:
    TrevSDK::Common::Color GetValue() const override { return _color; }
    void SetValue(TrevSDK::Common::Color value) override;
    void RegisterValueChangedHandler(std::function<void(TrevSDK::Common::Color&)> handler) override;

    /// The colour as QML sees it: its four channels as bytes.
    QColor GetValueQt() const;
    /// A colour from QML: its four channels as floats.
    void SetValueQt(QColor const& value);

    /// Calls the handler, then tells QML.
    virtual void EmitValueChanged();
signals:
    void valueChanged();

private:
    TrevSDK::Common::Color _color;
    bool _has_handler = false;
    std::function<void(TrevSDK::Common::Color&)> _handler;
};

class QtPropertyAction : public QObject, public IPropertyAction
{
    Q_OBJECT
public:
    explicit QtPropertyAction(std::function<void()> action) : _action(std::move(action)) {}
    Q_INVOKABLE void Invoke() override { _action(); }

private:
    std::function<void()> _action;
};
