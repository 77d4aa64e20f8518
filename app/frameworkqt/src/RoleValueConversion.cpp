#include "app/frameworkqt/RoleValueConversion.h"

#include <QColor>
#include <QString>

QVariant ToQVariant<std::string>::Convert(std::string const& value)
{
    return QVariant(QString::fromStdString(value));
}

QVariant ToQVariant<RoleValue>::Convert(RoleValue const& value)
{
    switch (value.which())
    {
    case 0:
        return QVariant(boost::get<float>(value));
    case 1:
        return QVariant(boost::get<int>(value));
    case 3:
        return QVariant(boost::get<bool>(value));
    case 4:
        return ToQVariant<std::string>::Convert(boost::get<std::string>(value));
    case 5:
        return QVariant(static_cast<qulonglong>(boost::get<unsigned long>(value)));
    case 6:
    {
        auto const& colour = boost::get<TrevSDK::Common::Color>(value);
        return QVariant(
            QColor(colour.GetRedByte(), colour.GetGreenByte(), colour.GetBlueByte(), colour.GetAlphaByte()));
    }
    default:
        return QVariant();
    }
}

bool FromQVariant<RoleValue>::IsConvertible(QVariant const& value)
{
    switch (value.userType())
    {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::QString:
    case QMetaType::Float:
    case QMetaType::QColor:
        return true;
    default:
        return false;
    }
}

RoleValue FromQVariant<RoleValue>::Convert(QVariant const& value)
{
    switch (value.userType())
    {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        return static_cast<unsigned long>(value.toUInt());
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Float:
        return value.toFloat();
    case QMetaType::QColor:
    {
        QColor const colour = value.value<QColor>();
        return TrevSDK::Common::Color(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                                      static_cast<float>(colour.blueF()), 1.0f);
    }
    default:
        return false;
    }
}
