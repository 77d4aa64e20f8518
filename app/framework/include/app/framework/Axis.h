#pragma once

#include <string>

/// The axes of the build space. The value 3 names no axis; it stands for
/// every number outside 0 to 2.
enum EAxis : int
{
    eAxisX = 0,
    eAxisY = 1,
    eAxisZ = 2,
    eAxisNone = 3
};

/// 3.
int GetNumberOfDimensions();
/// 0, 1 and 2.
int GetIndexX();
int GetIndexY();
int GetIndexZ();
/// The axis value below 3, else -1.
int GetIndex(EAxis axis);
/// `number` as an axis when it lies in 0 to 2, else eAxisNone.
EAxis GetAxis(int number);
/// "X", "Y" or "Z" (UTF-8); the empty string for any other value.
std::string GetAxisName(EAxis axis);
std::string GetAxisName(int number);
/// The same names in the SDK's string form.
std::string GetAxisTrevName(EAxis axis);
std::string GetAxisTrevName(int number);
