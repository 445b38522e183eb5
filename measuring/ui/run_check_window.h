#pragma once
// The station check window as the run's set-level checks open it: a new Tmeaschk_frm for
// every check, owned by the main window, filled with the run's station text and shown
// modally; it frees itself when closed and its results stay in the check state.

#include <QPointer>

#include "measuring/set_checks.h"
#include "platform/dialogs.h"
#include "records/station_check_state.h"

class QWidget;
class Tmeaschk_frm;

namespace rondavo {

class TRunCheckWindow : public IRunCheckWindow {
public:
    TRunCheckWindow(QWidget* owner, TStationCheckState& checkState, IDialogs& dialogs);
    ~TRunCheckWindow() override;

    void ShowTwoC(const std::vector<std::string>& stationText, const TMeasLimits& limits) override;
    void ShowCheck(const std::vector<std::string>& stationText, const TMeasLimits& limits) override;
    bool StationEdited() const override { return edited_; }

    // The check window in use, or null once it has been closed.
    Tmeaschk_frm* CheckForm() const;

private:
    Tmeaschk_frm* NewForm();
    void ShowModal();

    QWidget* owner_;
    TStationCheckState& checkState_;
    IDialogs& dialogs_;
    QPointer<Tmeaschk_frm> form_;
    bool edited_ = false;
};

}  // namespace rondavo
