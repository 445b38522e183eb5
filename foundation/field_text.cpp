/*
 * Both repairs copy the text and turn each field separator, CR and LF into '_', names also ':';
 * changed, when given, tells whether anything was replaced.
 */
#include "foundation/field_text.h"

#include "foundation/value_types.h"

namespace {

std::string Repaired(std::string_view text, bool alsoItemSeparator, bool* changed) {
    std::string out(text);
    bool any = false;
    for (char& c : out) {
        if (c == DataFieldSeparator || c == '\r' || c == '\n' || (alsoItemSeparator && c == ':')) {
            c = '_';
            any = true;
        }
    }
    if (changed) *changed = any;
    return out;
}

}  // namespace

std::string RepairFieldText(std::string_view text, bool* changed) { return Repaired(text, false, changed); }

std::string RepairNameText(std::string_view name, bool* changed) { return Repaired(name, true, changed); }
