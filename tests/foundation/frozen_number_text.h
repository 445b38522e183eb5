#pragma once
// A frozen copy of the number formatter and of the d.mmss reading as they stood
// before their faster cores: the exactness tests compare every byte against it.
// Never change it to follow the library.

#include <string>
#include <string_view>

namespace frozen {

std::string FloatToStrFmt(double value, int width, int decimals);
double DmsToDeg(double x);
double StrToFloatSafe(std::string_view text, bool leadingOnly = false);

}  // namespace frozen
