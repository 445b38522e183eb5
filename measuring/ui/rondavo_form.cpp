/*
 * Builds the main window and carries it from start-up to close. The constructor builds the layout
 * and takes the clock and dialogs from the caller, or makes its own when none are given. It fills
 * the shared context and creates the page handler groups in dependency order, then hooks the
 * window into the run's steps and set-level checks. FormCreate loads settings, prisms and the
 * driver. FormClose asks first, stops the run through the close steps, saves unsaved station data
 * and disconnects. The destructor releases the handler groups in a deliberate order.
 */
#include "measuring/ui/rondavo_form.h"

#include <filesystem>

#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/theodolite_server.h"
#include "measuring/instrument_startup.h"
#include "measuring/meas_settings.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "measuring/set_checks.h"
#include "measuring/station_records.h"
#include "measuring/station_save.h"
#include "measuring/ui/fold_panels.h"
#include "measuring/ui/instrument_controls_page.h"
#include "measuring/ui/learn_page.h"
#include "measuring/ui/main_commands.h"
#include "measuring/ui/main_layout.h"
#include "measuring/ui/measure_page.h"
#include "measuring/ui/project_pages.h"
#include "measuring/ui/run_check_window.h"
#include "measuring/ui/run_page.h"
#include "measuring/ui/safe_message_box.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"
#include "platform/ui/qt_wait_indicator.h"
#include "platform/ui/qt_dialogs.h"

namespace rondavo {

TrondavoForm::TrondavoForm(std::string programDir, TRondavoServices services, QWidget* parent)
    : Tform_prj(std::move(programDir), parent)
{
    setObjectName("rondavoForm");
    setWindowTitle(QString::fromUtf8("导线测量"));
    resize(480, 640);
    // Must run before every Child lookup below, since those find the components this builds by
    // name.
    BuildMainLayout(this);
    // The station page is the settings notebook's designed page.
    Child<QTabWidget>(this, "PageControl2")->setCurrentWidget(Child<QWidget>(this, "TabSheetStation"));

    // A clock from the caller is used as given; otherwise the window makes one and keeps it in
    // ownedClock_, so the pointer is valid either way.
    IClock* clock = services.clock;
    if (!clock) {
        ownedClock_ = std::make_unique<QtClock>();
        clock = ownedClock_.get();
    }
    IDialogs* dialogs = services.dialogs;
    if (!dialogs) {
        ownedDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownedDialogs_.get();
    }
    // Wraps whichever dialogs were chosen above, so it must come after that choice.
    safeBox_ = std::make_unique<TSafeMessageBox>(*dialogs);
    state_ = std::make_unique<TRondavoState>();
    state_->ProgramDir = ProgramDir();
    instrument_ = std::make_unique<TInstrumentState>();

    context_.form = this;
    context_.state = state_.get();
    context_.instrument = instrument_.get();
    context_.dialogs = dialogs;
    context_.safeBox = safeBox_.get();
    context_.clock = clock;
    // A driver asks its waiting questions through the safe box, from whichever thread.
    context_.driverServices = TDriverServices{clock, safeBox_.get()};
    // Requests made on the UI thread (point learning, the settings window's tests) show
    // their wait and keep the windows painted. The run's own requests are not touched: its
    // "暂停" and "结束" must reach it, and the run shows its steps itself.
    waitIndicator_ = std::make_unique<QtWaitIndicator>();
    // Calls from any thread other than the window's return without showing anything. On the UI
    // thread the wait shows only when there is no run page yet, no run exists, or the run is
    // paused. For example, a request on the UI thread during an unpaused run shows nothing.
    context_.driverServices.waitStep = [this, hook = waitIndicator_->Hook()](const std::string& caption) {
        if (QThread::currentThread() != thread()) return;
        if (!runPage_ || !runPage_->Run().RunExists() || runPage_->Run().Paused()) hook(caption);
    };
    context_.catalog = std::move(services.catalog);
    // Answers false until the run page exists, then defers to the run.
    context_.letDriverChange = [this] { return runPage_ && runPage_->Run().LetDriverChange(); };

    handlerOwner_ = std::make_unique<QObject>();
    taskPage_ = std::make_unique<TTaskPage>(context_);
    limitPage_ = std::make_unique<TLimitPage>(context_);
    stationPage_ = std::make_unique<TStationPage>(context_);
    measurePage_ = std::make_unique<TMeasurePage>(context_);
    // Needs the task and limit pages, so it is built after them.
    runPage_ = std::make_unique<TRunPage>(context_, *taskPage_, *limitPage_,
                                          [this](const std::string& dir) { SetProjectDir(dir); });
    // A run still going stops and its thread is joined before the window saves and goes.
    AddCloseStep([this] { runPage_->Run().CloseRun(); });
    instrumentControls_ = std::make_unique<TInstrumentControlsPage>(context_, *stationPage_);
    learnPage_ = std::make_unique<TLearnPage>(context_, *taskPage_);
    // Takes the run, so it must follow the run page.
    projectPages_ = std::make_unique<TProjectPages>(context_, runPage_->Run(), *limitPage_, *stationPage_,
                                                    [this](const std::string& dir) { SetProjectDir(dir); });
    runPage_->Run().Steps().ImportSetTargets = ImportRunSetTargets;
    runPage_->Run().Steps().UpdateCoordinateLibrary = UpdateRunCoordinateLibrary;
    // The captured controls page is already built, so the step may fire as soon as a run starts.
    runPage_->Run().Steps().ShowLostConnection = [this](TMeasRun&) { instrumentControls_->ShowConnectionState(); };
    // The run's closure, 2C and limit checks share the data page's check results.
    TStationCheckState& checkState = projectPages_->Commands().CheckState();
    runCheckWindow_ = std::make_unique<TRunCheckWindow>(this, checkState, *dialogs);
    InstallSetChecks(runPage_->Run().Steps(), TSetCheckServices{&checkState, runCheckWindow_.get()});
    CreateFoldButtons(this, handlerOwner_.get());
}

TrondavoForm::~TrondavoForm()
{
    // Outstanding thread questions are closed first. Then resetting the run page joins the
    // measuring thread while the check window, the check state and the pages it uses still exist.
    // The check window goes before projectPages_ because it holds that check state. The remaining
    // members are destroyed in reverse declaration order.
    safeBox_->CloseAll();
    runPage_.reset();
    runCheckWindow_.reset();
    projectPages_.reset();
    learnPage_.reset();
    instrumentControls_.reset();
    measurePage_.reset();
    stationPage_.reset();
    limitPage_.reset();
    taskPage_.reset();
    handlerOwner_.reset();
    instrument_.reset();
}

// Constructing the form alone does not load settings or the driver; callers that construct it
// directly must call FormCreate themselves.
std::unique_ptr<TrondavoForm> TrondavoForm::Create(std::string programDir, TRondavoServices services)
{
    auto form = std::make_unique<TrondavoForm>(std::move(programDir), std::move(services));
    form->FormCreate();
    return form;
}

void TrondavoForm::FormCreate()
{
    const std::string banner = ProgramBanner;
    Child<QLabel>(this, "lblversion")->setText(ToQString("Version:" + SubStrEx(banner, 0, 4)));

    // Start-up begins from empty task, station point, prism and set-record lists.
    state_->TaskList.clear();
    state_->StationPoints.clear();
    instrument_->PrismNames.clear();
    instrument_->PrismCorrections.clear();
    ClearSetRecords(*state_);

    // Without a settings file the record comes from the designed edits, so closing never
    // writes zero tolerances.
    if (!LoadStartupSettings()) limitPage_->TakeLimits(false);

    // Runs after the settings have filled the station controls, so it reads the loaded name.
    stationPage_->TakeStationName();
    Child<QTabWidget>(this, "PageControl1")->setCurrentWidget(Child<QWidget>(this, "TabSheet1"));

    const TConnectOutcome offline = ConnectInstrument(*instrument_, ProgramDir(), false,
                                                      context_.driverServices, context_.catalog);
    // Only a failure to parse is reported, with the outcome's own error text.
    if (!offline.parsed) context_.dialogs->notice("", offline.error);
}

bool TrondavoForm::LoadStartupSettings()
{
    // An empty path means no settings file was found, so nothing is read.
    const std::string path = FindSettingsFile(state_->ProjectDir, ProgramDir());
    const bool read = !path.empty() && ReadSettingsFile(path);
    // Without settings, the settings notebook turns to the path page.
    if (!read)
        Child<QTabWidget>(this, "PageControl2")->setCurrentWidget(Child<QWidget>(this, "TabSheetPath"));
    // The prism list loads whether or not settings were read. Its refusal text is shown when
    // present, and the prism box is filled only when the result tests true. The return value
    // reports only the settings.
    const TStartupPrisms prisms = LoadStartupPrismList(*instrument_, ProgramDir());
    if (!prisms.refusal.empty()) context_.dialogs->notice("", prisms.refusal);
    if (prisms) taskPage_->FillPrismBox();
    return read;
}

bool TrondavoForm::ReadSettingsFile(const std::string& path)
{
    const TFileLines read = ReadLinesFile(path);
    // Unreadable files are kept aside and reported. Any other state that is not Read returns false
    // without a message.
    if (read.state == TFileRead::Unreadable) {
        // The window keeps its defaults; the file keeps the user's limits and project.
        if (path == SettingsFilePath()) KeepUnreadSettings();
        context_.dialogs->notice("", SettingsUnreadableNotice + path);
        return false;
    }
    if (read.state != TFileRead::Read) return false;
    const std::vector<std::string>& lines = read.lines;
    const TParsedSettings p = ParseSettings(lines, state_->MeasLimits, stationPage_->ReadControls());
    // A refused parse applies nothing, so limits, controls and edits stay as they were.
    if (!p.refusal.empty()) {
        // As a file that cannot be read: its limits are not guessed, and it is kept.
        if (path == SettingsFilePath()) KeepUnreadSettings();
        context_.dialogs->notice("", SettingsRefusalNotice(p.refusal, path));
        return false;
    }
    // Everything is applied only after the whole file has parsed; the project folder changes only
    // when the file names one.
    state_->MeasLimits = p.limits;
    stationPage_->ShowControls(p.controls);
    limitPage_->ShowEdits(p.edits);
    if (p.projectDir) SetProjectDir(*p.projectDir);
    return true;
}

void TrondavoForm::SetProjectDir(const std::string& dir)
{
    state_->ProjectDir = dir;
    Child<QLabel>(this, "Label11")->setText(ToQString(dir));
    // The state and label take even an empty folder, but the tree is left as it is.
    if (dir.empty()) return;
    auto* tree = Child<QTreeView>(this, "ShellTreeView1");
    // When the tree's model is not a file system model, the cast gives null and the tree is not
    // moved.
    if (auto* model = qobject_cast<QFileSystemModel*>(tree->model())) {
        model->setRootPath(ToQString(dir));
        const QModelIndex at = model->index(ToQString(dir));
        tree->setCurrentIndex(at);
        tree->scrollTo(at);
    }
}

bool TrondavoForm::SaveStationData()
{
    TStationPageTexts page;
    page.observer = stationPage_->ObserverText();
    page.recorder = stationPage_->RecorderText();
    page.weather = stationPage_->WeatherText();
    page.stationEdit = stationPage_->StationEditText();
    // The driver pointer may be null when no driver is set.
    const TstnHeader header = BuildStationHeader(instrument_->CurrentDriver.get(), page);
    bool changedProject = false;
    const bool ok = rondavo::SaveStationData(*state_, header, page.stationEdit, context_.clock->now(), &changedProject);
    // The writer may move the project folder; the label and tree are refreshed only in that case.
    if (changedProject) SetProjectDir(state_->ProjectDir);
    return ok;
}

bool TrondavoForm::FormClose()
{
    // Any answer but Yes keeps the window open, and nothing has been stopped or saved yet.
    if (context_.dialogs->ask("", "退出测量吗", DlgType::Warning, DlgYesCancel) != DlgYes) return false;
    // No thread may go on waiting for an answer from a window that is going.
    safeBox_->CloseAll();
    // Steps run in the order they were added; the run's step stops it and joins its thread.
    for (const auto& step : closeSteps_) step();
    // Limits typed and not yet taken (the limit page never left) still count.
    limitPage_->TakeLimits(false);
    // Runs only after the close steps and the final TakeLimits.
    Tform_prj::FormClose();
    // Saves only when records exist and DataSaved is 0.
    if (state_->DataSaved == 0 && !state_->SetRecords.empty()) SaveStationData();
    TTheodoliteServer* driver = instrument_->CurrentDriver.get();
    // Disconnects only a driver that reports itself connected.
    if (driver && driver->Connected) {
        try {
            driver->Disconnect();
        } catch (...) {
            // A failing disconnect does not keep the program open.
        }
    }
    return true;
}

void TrondavoForm::OnSettingsNotWritten(const std::string& path)
{
    context_.dialogs->notice("", "保存设置文件失败！\r" + path);
}

void TrondavoForm::AddCloseStep(std::function<void()> step)
{
    closeSteps_.push_back(std::move(step));
}

bool TrondavoForm::GetAutoOpen()
{
    return true;
}

std::string TrondavoForm::GetProjectPath()
{
    return state_->ProjectDir;
}

std::string TrondavoForm::GetProjectName()
{
    const std::string& dir = state_->ProjectDir;
    // A folder that is blank after trimming has no name.
    if (Trim(dir).empty()) return {};
    // Backslash wins when present. For example, "D:\\survey\\job1" splits into "D:", "survey" and
    // "job1", giving "job1"; "/home/a/job" gives "job".
    const char sep = dir.find('\\') != std::string::npos ? '\\' : '/';
    const std::vector<std::string> parts = SplitToList(dir, sep);
    return parts.empty() ? std::string() : parts.back();
}

std::string TrondavoForm::GetKindTitle()
{
    return "导线测量";
}

void TrondavoForm::OpenProject(const std::string& path)
{
    // Paths that are not existing files are ignored. For "/p/job/task.txt" the project folder
    // becomes "/p/job" before the limits are taken and the task file loads.
    if (!IsExistingFile(path)) return;
    SetProjectDir(std::filesystem::path(path).parent_path().string());
    limitPage_->TakeLimits(true);
    taskPage_->LoadTaskFile(path);
}

std::vector<std::string> TrondavoForm::GetSettingsLines()
{
    return WriteSettings(state_->MeasLimits, stationPage_->ReadControls(), state_->ProjectDir);
}

std::string TrondavoForm::GetSettingsFileName()
{
    return SettingsFileName;
}

void TrondavoForm::LoadSettings()
{
    // Unlike start-up, a missing file is silent here, and neither the path page nor the prisms are
    // touched.
    const std::string path = FindSettingsFile(state_->ProjectDir, ProgramDir());
    if (!path.empty()) ReadSettingsFile(path);
}

}  // namespace rondavo
