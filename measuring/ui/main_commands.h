#pragma once
// The single-station commands of the data page: clearing the station data ("清空测站数据"),
// the station check ("测站检查") of the current station or of a stored file, the
// two-station comparison ("双站对比") and the control network ("控制网") of the checked
// station files. The current station is checked by the run's limit check in its by-hand
// form (set_checks.h); the check window's results live in the check state held here.

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

#include "measuring/ui/main_context.h"
#include "records/station_check_state.h"

class QCheckBox;
class QPushButton;
class Tform_compair;
class Tmeaschk_frm;
class Tnet_frm;

namespace rondavo {

class TDataPage;
class TLimitPage;
class TMeasRun;

class TMainCommands : public QObject {
    Q_OBJECT
public:
    // The mark on the station check button (its Tag).
    static constexpr int CheckMarkNone = 0;
    static constexpr int CheckMarkOtherStation = 1;
    static constexpr int CheckMarkByRun = 3;

    TMainCommands(const TMainContext& context, TMeasRun& run, TDataPage& dataPage, TLimitPage& limitPage,
                  QObject* parent = nullptr);
    ~TMainCommands() override;

    // The station check unit's results: CheckTaskList, CheckStationData, AddToCurrentSet.
    TStationCheckState& CheckState() { return checkState_; }

    // How a check window is shown; exec() unless a test puts its own steps here.
    using TCheckRunner = std::function<void(Tmeaschk_frm&)>;
    void SetCheckRunner(TCheckRunner runner) { checkRunner_ = std::move(runner); }

    // The check window in use (until it closes), the last comparison and network windows.
    Tmeaschk_frm* CheckForm() const;
    Tform_compair* CompairForm() const;
    Tnet_frm* NetForm() const;

    // The mark of Button15 (its Tag).
    int CheckMark() const;

    // ---- handlers
    void Button19Click();  // "清空测站数据"
    void Button15Click();  // "测站检查"
    void Button24Click();  // "双站对比"
    void Button16Click();  // "控制网"

private:
    class TCheckWindow;

    bool RefuseDuringRun(const char* what);
    Tmeaschk_frm* NewCheckForm();
    void SetCheckMark(int mark);
    void CheckCurrentStation();
    void CheckStoredStation();

    TMainContext ctx_;
    TMeasRun& run_;
    TDataPage& dataPage_;
    TLimitPage& limitPage_;
    TStationCheckState checkState_;
    TCheckRunner checkRunner_;
    QPushButton* checkButton_;  // Button15
    QCheckBox* otherStation_;   // CheckBox8 "其它测站"
    QCheckBox* leaveFlagged_;   // CheckBox6 "不取标记数据"
    QPointer<Tmeaschk_frm> checkForm_;
    QPointer<Tform_compair> compairForm_;
    QPointer<Tnet_frm> netForm_;
    std::unique_ptr<TCheckWindow> checkWindow_;
};

}  // namespace rondavo
