#pragma once
// A box of the window that the run reads again after "开始": at a set's start, at a
// target, before a wait. The user may be retyping it while the run goes on, so a read that
// gives nothing the run can take (emptied, half typed) keeps the text the run last took,
// and the user is told, naming the box, whenever it holds another such text than the one
// last told of: a box retyped wrongly twice would else go on with the old value unsaid.

#include <optional>
#include <string>
#include <string_view>

namespace rondavo {

enum class TBoxFault { None, Blank, NotNumber, OutOfRange };

// Blank, NotNumber or None by the number reader's rule.
TBoxFault NumberFault(std::string_view text);

// "仪高为空，沿用上次的仪高!", "仪高不是数字，沿用上次的仪高!"; range is what the box's numbers must
// lie in ("300到1600hpa之间"). name says which box, kept what the run goes on with
// ("测完每个测回后的等待时间" keeps "等待时间"). Empty for None.
std::string KeptNotice(const std::string& name, const std::string& kept, TBoxFault fault,
                       const std::string& range = {});

class TRunBox {
public:
    TRunBox() = default;
    // The box at "开始": its text is the run's first when taken.
    TRunBox(const std::string& text, bool taken);

    // The box read now: its text is taken when takeable, else the run keeps what it last
    // took. True when the user is to be told now that the box gave nothing: its text is not
    // the one told of last since the run last took one.
    bool Take(const std::string& text, bool takeable);

    // What the run last took; none while it took nothing.
    const std::optional<std::string>& Taken() const { return taken_; }

private:
    std::optional<std::string> taken_;
    std::optional<std::string> told_;  // the text last told of
};

}  // namespace rondavo
