#pragma once
// The station check window "测站数据检查": one station's observations checked
// against the tolerances, every value coloured by its status, marks for
// re-measurement, the raw data of each set, the re-measure sets and the edited
// station written back as text. The work is done by TStationCheckSession; this
// class lays out the components (named as the program's components) and carries
// their events to it.
//
// Use: create one window for every check, with the main window's check state and
// dialogs; put the station text in (CheckStationText, CheckStationFile, or
// SetMemoLines and RunCheck); exec() it. Closing frees the window; the results
// stay in the check state.

#include <QColor>
#include <QDialog>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "records/meas_limits.h"
#include "records/station_check_session.h"
#include "records/station_check_state.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class Tmeaschk_frm : public QDialog {
    Q_OBJECT
public:
    Tmeaschk_frm(TStationCheckState& state, IDialogs& dialogs, QWidget* parent = nullptr);
    ~Tmeaschk_frm() override;

    TStationCheckSession& Session() noexcept { return session_; }

    // The window's copy of the settings record, the station file and the folder.
    void SetLimits(const TMeasLimits& limits) { session_.Limits = limits; }
    const TMeasLimits& Limits() const noexcept { return session_.Limits; }
    void SetStationFile(const std::string& fileName) { session_.StationFile = fileName; }
    void SetLastFolder(const std::string& folder) { session_.LastFolder = folder; }

    // Memo1's text as lines.
    std::vector<std::string> MemoLines() const;
    void SetMemoLines(const std::vector<std::string>& lines);
    void ClearMemo();

    // The check pipeline on Memo1's text ("检查↑").
    void RunCheck();
    // Within-set 2C of one set (-1: all sets) of the station read by the last check.
    void Show2CGrid(int setIndex);
    void FillReductionGrids();
    void ShowRoundData(int setIndex);

    // A station of the run: the limits copied, Memo1 emptied and filled with the
    // station text (when there is any), then RunCheck.
    void CheckStationText(const std::vector<std::string>& lines, const TMeasLimits& limits);
    // A stored station file: Memo1 loads it, StationFile and LastFolder follow it,
    // the limits are copied, then RunCheck.
    void CheckStationFile(const std::string& fileName, const TMeasLimits& limits);
    // Brings the within-set 2C page to the front.
    void ShowTwoCInSetPage();

    // The colour the grid draws a cell's text in.
    QColor CellTextColor(const QTableWidget& grid, int col, int row) const;

private slots:
    void btnCHKClick();
    void btnCHK1Click();
    void Button4Click();
    void Button1Click();
    void Button3Click();
    void Button2Click();
    void Button6Click();
    void btn_CfgRptDirClick();
    void btn_cfgRpt2C1Click();
    void CheckBox6Change(bool checked);
    void Edit2Change(int number);
    void Edit1Change(const QString& text);
    void CheckBox1Change(bool checked);
    void CheckBox2Change(bool checked);
    void edtStnnameChange();

private:
    void BuildLayout();
    void ConnectMarks();
    QTableWidget* GridWidget(TCheckGridId id) const { return grids_[static_cast<int>(id)]; }
    TCheckGridId GridIdOf(const QTableWidget& grid) const;
    void ShowGrid(TCheckGridId id);
    void ShowCell(TCheckGridId id, int col, int row);
    void ShowAllGrids();
    void ShowRoundPage();
    void UpDown1Changing();
    void ApplyRoundColumns();
    void MarkClick(TCheckGridId id, QCheckBox* box);
    void SelectionToBox(TCheckGridId id, QCheckBox* box, int col, int row, bool anyCell);

    TStationCheckSession session_;
    IDialogs& dialogs_;

    QTableWidget* grids_[CheckGridCount] = {};
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* directionPages_ = nullptr;
    QWidget* twoCInSetPage_ = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QCheckBox* chk_rpt2C1 = nullptr;
    QCheckBox* chk_rpt2C = nullptr;
    QCheckBox* chk_rptDir = nullptr;
    QCheckBox* chk_rptZi = nullptr;
    QCheckBox* chk_rptZ = nullptr;
    QCheckBox* chk_rptDist = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblInstHeight = nullptr;  // why the typed height is not taken; empty otherwise
    QLineEdit* edtStnname = nullptr;
    QPushButton* Button2 = nullptr;
    QFrame* Panel6 = nullptr;
    int button2Tag_ = 0;
};
