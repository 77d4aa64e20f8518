#pragma once

#include "common/shared/Color.h"

#include <boost/variant.hpp>

#include <string>

/// The value of one role of a list row. The order of the alternatives is part
/// of the type: the Qt conversion dispatches on the index (0 float, 1 int,
/// 2 long long, 3 bool, 4 UTF-8 string, 5 unsigned long, 6 colour).
using RoleValue = boost::variant<float, int, long long, bool, std::string, unsigned long, TrevSDK::Common::Color>;
