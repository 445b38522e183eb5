#include "measuring/ui/main_commands.h"

#include <QCheckBox>
#include <QPushButton>

#include "foundation/paths.h"
#include "measuring/meas_run.h"
#include "measuring/run_paths.h"
#include "measuring/set_checks.h"
#include "measuring/station_records.h"
#include "measuring/ui/data_page.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "network/ui/form_compair.h"
#include "network/ui/net_frm.h"
#include "records/observation_records.h"
#include "records/ui/meas_check_form.h"

namespace rondavo {

// The check window as the run's limit check opens it from this command: a new window on
// the command's check state, shown by the command's runner.
class TMainCommands::TCheckWindow : public IRunCheckWindow {
public:
    explicit TCheckWindow(TMainCommands& owner) : owner_(owner) {}

    void ShowTwoC(const std::vector<std::string>& stationText, const TMeasLimits& limits) override
    {
        Tmeaschk_frm* form = owner_.NewCheckForm();
        form->CheckStationText(stationText, limits);
        form->Show2CGrid(-1);
        form->ShowTwoCInSetPage();
        owner_.checkRunner_(*form);
    }

    void ShowCheck(const std::vector<std::string>& stationText, const TMeasLimits& limits) override
    {
        Tmeaschk_frm* form = owner_.NewCheckForm();
        form->CheckStationText(stationText, limits);
        owner_.checkRunner_(*form);
    }

private:
    TMainCommands& owner_;
};

TMainCommands::TMainCommands(const TMainContext& context, TMeasRun& run, TDataPage& dataPage, TLimitPage& limitPage,
                             QObject* parent)
    : QObject(parent),
      ctx_(context),
      run_(run),
      dataPage_(dataPage),
      limitPage_(limitPage),
      checkRunner_([](Tmeaschk_frm& w) { w.exec(); }),
      checkButton_(Child<QPushButton>(context.form, "Button15")),
      otherStation_(Child<QCheckBox>(context.form, "CheckBox8")),
      leaveFlagged_(Child<QCheckBox>(context.form, "CheckBox6")),
      checkWindow_(std::make_unique<TCheckWindow>(*this))
{
    const QObject* f = context.form;
    connect(Child<QPushButton>(f, "Button19"), &QPushButton::clicked, this, &TMainCommands::Button19Click);
    connect(checkButton_, &QPushButton::clicked, this, &TMainCommands::Button15Click);
    connect(Child<QPushButton>(f, "Button24"), &QPushButton::clicked, this, &TMainCommands::Button24Click);
    connect(Child<QPushButton>(f, "Button16"), &QPushButton::clicked, this, &TMainCommands::Button16Click);
    if (!checkButton_->property("Tag").isValid()) SetCheckMark(CheckMarkNone);
    for (const char* name : {"Button19", "Button15", "Button24", "Button16"}) Child<QPushButton>(f, name)->setEnabled(true);
}

TMainCommands::~TMainCommands()
{
    // A window still open must not outlive the check state it writes.
    if (checkForm_) delete checkForm_.data();
}

Tmeaschk_frm* TMainCommands::CheckForm() const
{
    return checkForm_;
}

Tform_compair* TMainCommands::CompairForm() const
{
    return compairForm_;
}

Tnet_frm* TMainCommands::NetForm() const
{
    return netForm_;
}

int TMainCommands::CheckMark() const
{
    return checkButton_->property("Tag").toInt();
}

void TMainCommands::SetCheckMark(int mark)
{
    checkButton_->setProperty("Tag", mark);
}

Tmeaschk_frm* TMainCommands::NewCheckForm()
{
    if (checkForm_) delete checkForm_.data();
    checkForm_ = new Tmeaschk_frm(checkState_, *ctx_.dialogs, ctx_.form);
    return checkForm_.data();
}

bool TMainCommands::RefuseDuringRun(const char* what)
{
    if (!ctx_.state->Run.RunExists()) return false;
    ctx_.dialogs->notice("", std::string("测量进行中，不能") + what + "!");
    return true;
}

void TMainCommands::Button19Click()
{
    // A paused run indexes the records it is filling.
    if (RefuseDuringRun("清空测站数据")) return;
    if (ctx_.dialogs->ask("", "清空当前测站记录的数据吗?\r\n清空后将丢失本站已记录的所有数据！", DlgType::Warning,
                          DlgYesCancel) != DlgYes)
        return;
    ClearSetRecords(*ctx_.state);
}

void TMainCommands::Button15Click()
{
    const bool current = !otherStation_->isChecked();
    // Checking the current station may replace its records; not while a run holds them.
    if (current && RefuseDuringRun("检查当前测站")) return;
    if (!limitPage_.TakeLimits(true)) return;
    if (current)
        CheckCurrentStation();
    else
        CheckStoredStation();
}

void TMainCommands::CheckCurrentStation()
{
    // No run exists here (the check is refused during one), so a mark 3 is left over from
    // a run that has ended: the check is the user's own and takes its results.
    SetCheckMark(CheckMarkNone);
    const TSetCheckServices services{&checkState_, checkWindow_.get()};
    // The statuses are marked, the window shows the station, and the re-measure sets the
    // user asked to add are appended once, the edited station becoming the current one.
    CheckLimits(run_, false, leaveFlagged_->isChecked(), services);
}

void TMainCommands::CheckStoredStation()
{
    std::string file;
    const std::string current = dataPage_.CurrentName();
    const std::string survey = dataPage_.SurveyFolder();
    if (!current.empty() && !survey.empty() && SafeFileNameComponent(current) == current) {
        file = JoinPath(survey, current, "");
    } else if (!ctx_.dialogs->openFile("其它测站", "", ctx_.state->ProjectDir, file) || file.empty()) {
        return;
    }
    SetCheckMark(CheckMarkOtherStation);
    ctx_.state->CheckedStationFile = file;
    Tmeaschk_frm* form = NewCheckForm();
    form->CheckStationFile(file, ctx_.state->MeasLimits);
    checkRunner_(*form);
    // A stored station's re-measure sets are not the current task's.
}

void TMainCommands::Button24Click()
{
    const std::vector<std::string> checked = dataPage_.CheckedNames();
    if (checked.size() < 2) return;
    const std::string survey = dataPage_.SurveyFolder();
    const std::string a = SafeFileNameComponent(checked[0]) == checked[0] ? InFolder(survey, checked[0]) : "";
    const std::string b = SafeFileNameComponent(checked[1]) == checked[1] ? InFolder(survey, checked[1]) : "";
    // Both files first: a window is made only when it will be shown.
    if (!IsExistingFile(a) || !IsExistingFile(b)) return;
    auto* window = new Tform_compair(ctx_.form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    std::string refusal;
    if (!window->OpenFiles(a, b, &refusal)) {
        delete window;
        // A result line that holds no number would have been compared as 0.
        if (!refusal.empty()) ctx_.dialogs->notice("", refusal);
        return;
    }
    compairForm_ = window;
    window->show();
}

void TMainCommands::Button16Click()
{
    // The text is made of the checked stations: without one it would hold no station.
    const std::vector<std::string> checked = dataPage_.CheckedNames();
    if (checked.empty()) return;
    auto* window = new Tnet_frm(*ctx_.dialogs, ctx_.form);
    netForm_ = window;
    window->LoadStations(checked, ctx_.state->ProjectDir);
    window->show();
}

}  // namespace rondavo
