#include "app/framework/Axis.h"

#include "common/string/StringConversion.h"

int GetNumberOfDimensions()
{
    return 3;
}

int GetIndexX()
{
    return eAxisX;
}

int GetIndexY()
{
    return eAxisY;
}

int GetIndexZ()
{
    return eAxisZ;
}

int GetIndex(EAxis axis)
{
    int const value = static_cast<int>(axis);
    return value >= 0 && value < 3 ? value : -1;
}

EAxis GetAxis(int number)
{
    return number >= 0 && number < 3 ? static_cast<EAxis>(number) : eAxisNone;
}

std::string GetAxisName(EAxis axis)
{
    switch (axis)
    {
    case eAxisX:
        return "X";
    case eAxisY:
        return "Y";
    case eAxisZ:
        return "Z";
    default:
        return {};
    }
}

std::string GetAxisName(int number)
{
    return GetAxisName(GetAxis(number));
}

std::string GetAxisTrevName(EAxis axis)
{
    return StringConversion::ConvertUTF8ToTrevString(GetAxisName(axis));
}

std::string GetAxisTrevName(int number)
{
    return GetAxisTrevName(GetAxis(number));
}
