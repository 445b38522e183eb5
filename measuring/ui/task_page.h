#pragma once
// The task page's handlers: the task grid SGRD_1setTask and its row editors, the set
// labels and buttons, and the task file buttons. The rules live in task_list.h and
// task_file.h; this class moves between them and the widgets.

#include <string>

#include <QObject>

#include "measuring/task_list.h"
#include "measuring/ui/main_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace rondavo {

class TTaskPage : public QObject {
    Q_OBJECT
public:
    explicit TTaskPage(const TMainContext& context, QObject* parent = nullptr);

    // ---- operations other features use
    TTaskSet BuildSetFromGrid();
    // Loads set index into the grid and the labels; an index outside the list only
    // refreshes the labels.
    void ShowSet(int index);
    void UpdateSetCountLabel();
    void UpdateCurrentSetLabel(int index);
    void StoreEditorsInRow();
    void ValidateTargetNames();
    // The task page's current set, 1-based, as the current-set label holds it.
    int CurrentSetNumber() const { return currentSetNumber_; }
    // The prism box's items from the prism list ("镜号").
    void FillPrismBox();
    // Opens a task file: task list, station name and point list; refreshes the set count.
    bool LoadTaskFile(const std::string& fileName);

    // The grid's data rows, and putting rows into it.
    TTaskRows GridRows() const;
    void SetGridRows(const TTaskRows& rows);

    // ---- handlers
    void btnAdd1SetClick();
    void SpeedButton1Click();  // ←
    void SpeedButton2Click();  // →
    void SpeedButton3Click();  // √
    void SpeedButton4Click();  // ÷
    void BtnAdd1TgtClick();
    void BtnDel1TgtClick();
    void BtnMovetgtPreClick();
    void btnMovetgtpostClick();
    void Button30Click();  // ▼
    void Button31Click();  // ▲
    void CheckBox14Click();
    void CheckBox4Click();
    void SGRD_1setTaskSelection(int row);
    void Button13Click();  // clear the task list
    void Button14Click();  // save a task file
    void Button17Click();  // open a task file

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds the editor lock for a scope: the editors do not write into the grid meanwhile.
    class TEditorLock;

    void LoadRowIntoEditors(int row);
    void SelectRow(int row);
    void SwapRows(int a, int b);
    void PrepareRow(int row);
    void AddSetFromGrid();
    // A row whose prism height is no number: its notice, and true.
    bool PrismHeightsRefused();
    bool RefuseDuringRun(const char* what);
    void Notice(const std::string& text);

    TMainContext ctx_;
    QTableWidget* grid_;
    QLabel* currentLabel_;
    QLabel* countLabel_;
    QLineEdit* nameEdit_;       // Edit11
    QCheckBox* directionBox_;   // CheckBox3
    QCheckBox* zenDistBox_;     // CheckBox4
    QLineEdit* countEdit_;      // Edit7
    QLineEdit* heightEdit_;     // Edit22
    QComboBox* prismBox_;       // cmbPrismName
    QCheckBox* batchBox_;       // CheckBox14
    QComboBox* stationBox_;     // cmb_stnname

    // The editor lock (the grid's Tag): the editors write into the grid only while the grid
    // has no focus and no operation holds the lock.
    int editorLock_ = 0;
    bool gridFocused_ = false;
    int currentSetNumber_ = 1;  // the Tag of LblCrntSetNum
    int setCount_ = 0;          // the Tag of LblSetsSum
    int keptCount_ = 0;         // the Tag of Edit7
};

}  // namespace rondavo
