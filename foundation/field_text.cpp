#include "foundation/field_text.h"

#include "foundation/value_types.h"

std::string RepairFieldText(std::string_view text, bool* changed) {
    std::string out(text);
    bool any = false;
    for (char& c : out) {
        if (c == DataFieldSeparator || c == '\r' || c == '\n') {
            c = '_';
            any = true;
        }
    }
    if (changed) *changed = any;
    return out;
}
