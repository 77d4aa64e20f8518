#include "QtPropertyValues.h"

void QtPropertyBool::EmitValueChanged()
{
    emit valueChanged();
}

void QtPropertyInteger::EmitValueChanged()
{
    emit valueChanged();
}

void QtPropertyString::EmitValueChanged()
{
    emit valueChanged();
}

void QtPropertyReadOnlyString::EmitValueChanged()
{
    emit valueChanged();
}

void QtPropertyColor::SetValue(TrevSDK::Common::Color value)
{
    if (value == _color)
        return;
    _color = value;
    EmitValueChanged();
}

void QtPropertyColor::RegisterValueChangedHandler(std::function<void(TrevSDK::Common::Color&)> handler)
{
    _handler = std::move(handler);
    _has_handler = true;
}

QColor QtPropertyColor::GetValueQt() const
{
    return QColor(_color.GetRedByte(), _color.GetGreenByte(), _color.GetBlueByte(), _color.GetAlphaByte());
}

void QtPropertyColor::SetValueQt(QColor const& value)
{
    SetValue(TrevSDK::Common::Color(static_cast<float>(value.redF()), static_cast<float>(value.greenF()),
                                    static_cast<float>(value.blueF()), static_cast<float>(value.alphaF())));
}

void QtPropertyColor::EmitValueChanged()
{
    if (_has_handler)
        _handler(_color);
    emit valueChanged();
}
