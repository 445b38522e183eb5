#pragma once
// The main window TrondavoForm: the notebook of pages, its start-up and closing, and the
// base window's settings operations. The window owns the module states (the main module's
// TRondavoState, the instrument's TInstrumentState), the dialogs and the clock, and one
// handler group per page; the groups find their components by name.
//
// Adding a feature: build its components in the page's layout file (main_layout.h), write
// a handler group class that takes the TMainContext and wires the components it finds by
// name, and create it in the constructor beside the others (a unique_ptr member, so it is
// gone before the states it uses). Steps that must run when the window closes (stopping a
// run) go in through AddCloseStep.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/form_prj.h"
#include "instrument/driver_factory.h"
#include "instrument/instrument_state.h"
#include "measuring/main_state.h"
#include "measuring/ui/main_context.h"

class QtDialogs;
class QtWaitIndicator;

namespace rondavo {

class TFoldButton;
class TInstrumentControlsPage;
class TLearnPage;
class TLimitPage;
class TMeasurePage;
class TProjectPages;
class TRunCheckWindow;
class TRunPage;
class TSafeMessageBox;
class TStationPage;
class TTaskPage;

// The program banner; the version label shows its last four characters.
inline constexpr char ProgramBanner[] = "ca r3.1";

// What the window takes from its creator; anything left empty is made by the window.
struct TRondavoServices {
    IDialogs* dialogs = nullptr;  // the UI thread's questions (Qt message boxes when empty)
    IClock* clock = nullptr;      // the system clock when empty
    TDriverCatalog catalog;       // the drivers the factory can make
};

class TrondavoForm : public Tform_prj {
    Q_OBJECT
public:
    TrondavoForm(std::string programDir, TRondavoServices services = {}, QWidget* parent = nullptr);
    ~TrondavoForm() override;

    // Constructs the window and runs its creation handler.
    static std::unique_ptr<TrondavoForm> Create(std::string programDir, TRondavoServices services = {});

    // The window's own creation handler (the base's creation step is not run).
    void FormCreate();
    // Settings and prism list at start; true when a settings file was read.
    bool LoadStartupSettings();
    // Asks, writes the settings, saves unsaved station data, disconnects.
    bool FormClose() override;

    // Reads a settings file into MeasLimits and the controls (their handlers do not run).
    bool ReadSettingsFile(const std::string& path);
    // The current project folder, shown in Label11 and the folder tree.
    void SetProjectDir(const std::string& dir);
    // The station data through the station file writer; the header from the driver and the
    // station page.
    bool SaveStationData();

    // Tform_prj
    bool GetAutoOpen() override;
    std::string GetProjectPath() override;
    std::string GetProjectName() override;
    std::string GetKindTitle() override;
    void OpenProject(const std::string& path) override;
    std::vector<std::string> GetSettingsLines() override;
    std::string GetSettingsFileName() override;
    void LoadSettings() override;

    void AddCloseStep(std::function<void()> step);

    TRondavoState& State() { return *state_; }
    TInstrumentState& Instrument() { return *instrument_; }
    const TMainContext& Context() const { return context_; }
    TSafeMessageBox& SafeBox() { return *safeBox_; }
    IDialogs& Dialogs() { return *context_.dialogs; }
    TTaskPage& TaskPage() { return *taskPage_; }
    TLimitPage& LimitPage() { return *limitPage_; }
    TStationPage& StationPage() { return *stationPage_; }
    TMeasurePage& MeasurePage() { return *measurePage_; }
    // The measuring run: its buttons, its thread and its steps (Run().Steps()).
    TRunPage& RunPage() { return *runPage_; }
    // A measuring run exists: connecting, the instrument settings and clearing or loading
    // data are refused meanwhile.
    bool RunExists() const { return state_->Run.RunExists(); }
    TInstrumentControlsPage& InstrumentControls() { return *instrumentControls_; }
    TLearnPage& LearnPage() { return *learnPage_; }
    // The path, data and check pages and the data page's station commands.
    TProjectPages& ProjectPages() { return *projectPages_; }

protected:
    void OnSettingsNotWritten(const std::string& path) override;

private:
    // Declared in the order of building; destroyed the other way round, so the handler
    // groups go first and the driver goes before the dialogs and the clock it uses.
    std::unique_ptr<IClock> ownedClock_;
    std::unique_ptr<QtDialogs> ownedDialogs_;
    std::unique_ptr<TSafeMessageBox> safeBox_;
    std::unique_ptr<QtWaitIndicator> waitIndicator_;
    std::unique_ptr<TRondavoState> state_;
    std::unique_ptr<TInstrumentState> instrument_;
    TMainContext context_;

    std::unique_ptr<QObject> handlerOwner_;  // parent of small handler objects (fold buttons)
    std::unique_ptr<TTaskPage> taskPage_;
    std::unique_ptr<TLimitPage> limitPage_;
    std::unique_ptr<TStationPage> stationPage_;
    std::unique_ptr<TMeasurePage> measurePage_;
    std::unique_ptr<TRunPage> runPage_;  // goes first: its thread uses everything above
    std::unique_ptr<TInstrumentControlsPage> instrumentControls_;
    std::unique_ptr<TLearnPage> learnPage_;
    std::unique_ptr<TProjectPages> projectPages_;
    std::unique_ptr<TRunCheckWindow> runCheckWindow_;  // the run's set-level checks open it

    std::vector<std::function<void()>> closeSteps_;
};

}  // namespace rondavo
