/*
 * Classifies a box's text for the number reader and builds the notice for a value that is kept.
 * TRunBox remembers the text last taken and the text last told of, so Take asks for a notice once
 * for each distinct text it cannot take.
 */
#include "measuring/run_box.h"

#include "foundation/number_text.h"

namespace rondavo {

TBoxFault NumberFault(std::string_view text)
{
    if (IsBlankText(text)) return TBoxFault::Blank;
    return IsNumberText(text) ? TBoxFault::None : TBoxFault::NotNumber;
}

std::string KeptNotice(const std::string& name, const std::string& kept, TBoxFault fault, const std::string& range)
{
    std::string why = name;
    switch (fault) {
    case TBoxFault::Blank: why += "为空"; break;
    case TBoxFault::NotNumber: why += "不是数字"; break;
    case TBoxFault::OutOfRange: why += "不在" + range; break;
    case TBoxFault::None: return {};
    }
    return why + "，沿用上次的" + kept + "!";
}

TRunBox::TRunBox(const std::string& text, bool taken)
{
    if (taken) taken_ = text;
}

// Taking a text clears told_, so a bad text is told again after a good one. Example: "1.5" is
// taken; "" is told; "" again stays silent; "2" is taken; "" is told again.
bool TRunBox::Take(const std::string& text, bool takeable)
{
    if (takeable) {
        taken_ = text;
        told_.reset();
        return false;
    }
    if (told_ == text) return false;
    told_ = text;
    return true;
}

}  // namespace rondavo
