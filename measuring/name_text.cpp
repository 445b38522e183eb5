/*
 * Replaces each comma, colon, carriage return and line feed in a name with '_', and reports
 * through changed, when given, whether any was replaced.
 */
#include "measuring/name_text.h"


namespace rondavo {

std::string RepairNameText(std::string_view name, bool* changed)
{
    std::string out(name);
    bool any = false;
    for (char& c : out) {
        if (c == ',' || c == ':' || c == '\r' || c == '\n') {
            c = '_';
            any = true;
        }
    }
    if (changed) *changed = any;
    return out;
}

}  // namespace rondavo
