#include "measuring/run_boxes.h"

#include "foundation/number_text.h"
#include "measuring/run_ui.h"
#include "platform/dialogs.h"

namespace rondavo {

namespace {

struct TBoxSpec {
    const char* control;
    const char* name;  // as the notice names the box
    const char* kept;  // what the notice says the run goes on with
};

constexpr std::array<TBoxSpec, static_cast<std::size_t>(TRunBoxId::Count)> BoxSpecs = {{
    {"Edit2", "仪高", "仪高"},
    {"Edit1", "测完每个方向点后的等待时间", "等待时间"},
    {"Edit4", "测完每个测回后的等待时间", "等待时间"},
    {"Edit13", "棱镜间距", "棱镜间距"},
    {"Edit3", "温度", "温度"},
    {"Edit8", "气压", "气压"},
}};

std::size_t Index(TRunBoxId id)
{
    return static_cast<std::size_t>(id);
}

}  // namespace

TRunBoxes::TRunBoxes(IRunUi& ui) : weather(ui.Text("Edit3"), ui.Text("Edit8"))
{
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const std::string text = ui.Text(BoxSpecs[i].control);
        boxes_[i] = TRunBox(text, IsBlankOrNumberText(text));
    }
}

std::string TRunBoxes::Take(TRunBoxId id, IRunUi& ui, IDialogs& dialogs)
{
    const TBoxSpec& spec = BoxSpecs[Index(id)];
    TRunBox& box = boxes_[Index(id)];
    const std::string text = ui.Text(spec.control);
    const TBoxFault fault = NumberFault(text);
    // Blank since "开始" is the set-up's 0; emptied after it held a number, it is being retyped.
    const bool stillBlank = fault == TBoxFault::Blank && box.Taken() && IsBlankText(*box.Taken());
    if (box.Take(text, fault == TBoxFault::None || stillBlank))
        dialogs.notice("", KeptNotice(spec.name, spec.kept, fault));
    return Taken(id);
}

std::string TRunBoxes::Taken(TRunBoxId id) const
{
    return boxes_[Index(id)].Taken().value_or(std::string());
}

}  // namespace rondavo
