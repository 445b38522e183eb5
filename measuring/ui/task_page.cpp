/*
 * Drives the task grid SGRD_1setTask and the editors beside it, and keeps TaskList in the shared
 * state in step with them. Data rows start at 1. Column 0 holds the target name, column 1 the
 * content code built from the direction box, the zenith box and the count, column 2 the prism
 * height and column 3 the prism number. Editor changes go into the current row through
 * StoreEditorsInRow, and selecting a row loads it back through LoadRowIntoEditors; the editorLock_
 * counter and gridFocused_ stop the two from feeding each other. The set buttons turn the grid
 * into a TTaskSet, insert, replace, delete or step through TaskList, and refresh the count and
 * current-set labels.
 */
#include "measuring/ui/task_page.h"
#include "foundation/ui/grid_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "foundation/number_text.h"
#include "measuring/name_text.h"
#include "measuring/task_file.h"
#include "measuring/typed_values.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

// Raises editorLock_ for its lifetime. It counts rather than flags, so nested locks
// (LoadRowIntoEditors inside a locked SelectRow) release correctly.
class TTaskPage::TEditorLock {
public:
    explicit TEditorLock(TTaskPage& page) : page_(page) { ++page_.editorLock_; }
    ~TEditorLock() { --page_.editorLock_; }
    TEditorLock(const TEditorLock&) = delete;
    TEditorLock& operator=(const TEditorLock&) = delete;

private:
    TTaskPage& page_;
};

TTaskPage::TTaskPage(const TMainContext& context, QObject* parent)
    : QObject(parent),
      ctx_(context),
      grid_(Child<QTableWidget>(context.form, "SGRD_1setTask")),
      currentLabel_(Child<QLabel>(context.form, "LblCrntSetNum")),
      countLabel_(Child<QLabel>(context.form, "LblSetsSum")),
      nameEdit_(Child<QLineEdit>(context.form, "Edit11")),
      directionBox_(Child<QCheckBox>(context.form, "CheckBox3")),
      zenDistBox_(Child<QCheckBox>(context.form, "CheckBox4")),
      countEdit_(Child<QLineEdit>(context.form, "Edit7")),
      heightEdit_(Child<QLineEdit>(context.form, "Edit22")),
      prismBox_(Child<QComboBox>(context.form, "cmbPrismName")),
      batchBox_(Child<QCheckBox>(context.form, "CheckBox14")),
      stationBox_(Child<QComboBox>(context.form, "cmb_stnname"))
{
    const QWidget* f = context.form;
    // Connects a named button's clicked signal to a member handler of this page.
    auto click = [&](const char* name, void (TTaskPage::*handler)()) {
        connect(Child<QPushButton>(f, name), &QPushButton::clicked, this, handler);
    };
    click("btnAdd1Set", &TTaskPage::btnAdd1SetClick);
    click("SpeedButton1", &TTaskPage::SpeedButton1Click);
    click("SpeedButton2", &TTaskPage::SpeedButton2Click);
    click("SpeedButton3", &TTaskPage::SpeedButton3Click);
    click("SpeedButton4", &TTaskPage::SpeedButton4Click);
    click("BtnAdd1Tgt", &TTaskPage::BtnAdd1TgtClick);
    click("BtnDel1Tgt", &TTaskPage::BtnDel1TgtClick);
    click("BtnMovetgtPre", &TTaskPage::BtnMovetgtPreClick);
    click("btnMovetgtpost", &TTaskPage::btnMovetgtpostClick);
    click("Button30", &TTaskPage::Button30Click);
    click("Button31", &TTaskPage::Button31Click);
    click("Button13", &TTaskPage::Button13Click);
    click("Button14", &TTaskPage::Button14Click);
    click("Button17", &TTaskPage::Button17Click);
    click("Button34", &TTaskPage::FillPrismBox);

    connect(batchBox_, &QCheckBox::clicked, this, &TTaskPage::CheckBox14Click);
    // Every editor change is routed to StoreEditorsInRow, which does nothing while the lock is
    // held or the grid has focus.
    connect(directionBox_, &QCheckBox::clicked, this, &TTaskPage::StoreEditorsInRow);
    connect(zenDistBox_, &QCheckBox::clicked, this, &TTaskPage::CheckBox4Click);
    connect(nameEdit_, &QLineEdit::textChanged, this, &TTaskPage::StoreEditorsInRow);
    connect(heightEdit_, &QLineEdit::textChanged, this, &TTaskPage::StoreEditorsInRow);
    connect(countEdit_, &QLineEdit::textChanged, this, &TTaskPage::StoreEditorsInRow);
    connect(prismBox_, &QComboBox::currentTextChanged, this, &TTaskPage::StoreEditorsInRow);
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // Only a change of row reloads the editors; moving between columns of one row does
                // not.
                if (row != previousRow) SGRD_1setTaskSelection(row);
            });
    grid_->installEventFilter(this);

    // Gives each existing data row its item flags, then puts starting values into row 1: the
    // content code, prism height 1.5 and prism number 1.
    for (int r = 1; r < grid_->rowCount(); ++r) PrepareRow(r);
    SetCellText(grid_, 1, 1, EditorContentCode(true, true, "1"));
    SetCellText(grid_, 2, 1, "1.5");
    SetCellText(grid_, 3, 1, "1");
    // keptCount_ starts from the count edit, so CheckBox4Click can restore it after the zenith box
    // is unchecked.
    keptCount_ = LeadingInt(TextOf(countEdit_));
    UpdateSetCountLabel();
    UpdateCurrentSetLabel(0);
}

bool TTaskPage::eventFilter(QObject* watched, QEvent* event)
{
    // SGRD_1setTaskEnter / SGRD_1setTaskExit: the grid's focus holds the editor lock.
    if (watched == grid_) {
        // While the grid has focus, editor signals must not write into it.
        if (event->type() == QEvent::FocusIn) gridFocused_ = true;
        if (event->type() == QEvent::FocusOut) gridFocused_ = false;
    }
    // The event is never consumed here; the base result is returned.
    return QObject::eventFilter(watched, event);
}

void TTaskPage::Notice(const std::string& text)
{
    ctx_.dialogs->notice("", text);
}

bool TTaskPage::RefuseDuringRun(const char* what)
{
    if (!ctx_.state->Run.RunExists()) return false;
    // what is placed inside the fixed message text.
    Notice(std::string("测量进行中，不能") + what + "!");
    return true;
}

void TTaskPage::PrepareRow(int row)
{
    for (int c = 0; c < 4; ++c) {
        QTableWidgetItem* item = grid_->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row, c, item);
        }
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Column 1 is never user-editable, so the content code can change only through the
        // editors.
        if (c != 1) flags |= Qt::ItemIsEditable;  // the content code is set by the editors only
        item->setFlags(flags);
    }
}

TTaskRows TTaskPage::GridRows() const
{
    TTaskRows rows;
    // CellText and SetCellText take the column before the row.
    for (int r = 1; r < grid_->rowCount(); ++r)
        rows.push_back(TTaskRow{CellText(grid_, 0, r), CellText(grid_, 1, r), CellText(grid_, 2, r),
                                CellText(grid_, 3, r)});
    return rows;
}

void TTaskPage::SetGridRows(const TTaskRows& rows)
{
    TEditorLock lock(*this);
    const QSignalBlocker block(grid_);
    // One row more than the data rows, because data starts at row 1.
    grid_->setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        PrepareRow(r);
        SetCellText(grid_, 0, r, rows[i].name);
        SetCellText(grid_, 1, r, rows[i].content);
        SetCellText(grid_, 2, r, rows[i].prismHeight);
        SetCellText(grid_, 3, r, rows[i].prismNumber);
    }
    WidenColumnsToFit(*grid_);
}

TTaskSet TTaskPage::BuildSetFromGrid()
{
    return BuildSetFromRows(GridRows(), ctx_.state->StationName, ctx_.state->StationPoints);
}

void TTaskPage::ShowSet(int index)
{
    const TarrList& list = ctx_.state->TaskList;
    // An index out of range leaves the grid untouched and only refreshes the labels, showing index
    // 0 as current.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        UpdateSetCountLabel();
        UpdateCurrentSetLabel(0);
        return;
    }
    TTaskRows rows = RowsOfSet(list[static_cast<std::size_t>(index)]);
    // A set always shows at least one data row.
    if (rows.empty()) rows.push_back(TTaskRow{});
    SetGridRows(rows);
    UpdateCurrentSetLabel(index);
}

void TTaskPage::UpdateSetCountLabel()
{
    // The count is also kept in setCount_ and in the label's Tag property.
    setCount_ = static_cast<int>(ctx_.state->TaskList.size());
    countLabel_->setProperty("Tag", setCount_);
    countLabel_->setText(ToQString(SetCountLabelText(setCount_)));
}

void TTaskPage::UpdateCurrentSetLabel(int index)
{
    currentSetNumber_ = CurrentSetNumberFor(index);
    currentLabel_->setProperty("Tag", currentSetNumber_);
    currentLabel_->setText(ToQString(CurrentSetLabelText(currentSetNumber_)));
    // The label turns red when IsSupplementarySet judges the set to come after
    // SetCountBeforeCheck.
    const bool red = IsSupplementarySet(currentSetNumber_, ctx_.state->Run.SetCountBeforeCheck);
    currentLabel_->setStyleSheet(red ? "color: #ff0000;" : "color: #000000;");
}

void TTaskPage::StoreEditorsInRow()
{
    const int row = grid_->currentRow();
    // A row below 1 means there is no current data row (-1).
    if (editorLock_ != 0 || gridFocused_ || row < 1) return;
    // Names are stored upper-cased.
    SetCellText(grid_, 0, row, UpperAscii(TextOf(nameEdit_)));
    SetCellText(grid_, 1, row,
                EditorContentCode(directionBox_->isChecked(), zenDistBox_->isChecked(), TextOf(countEdit_)));
    SetCellText(grid_, 2, row, TextOf(heightEdit_));
    SetCellText(grid_, 3, row, TextOf(prismBox_));
}

void TTaskPage::ValidateTargetNames()
{
    TTaskRows rows = GridRows();
    // The free function repairs the rows in place and returns the notices; the repaired names and
    // prism numbers are written back under the lock, and the notices are shown afterwards.
    const std::vector<std::string> notices = rondavo::ValidateTargetNames(rows, ctx_.state->StationName);
    {
        TEditorLock lock(*this);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SetCellText(grid_, 0, static_cast<int>(i) + 1, rows[i].name);
            SetCellText(grid_, 3, static_cast<int>(i) + 1, rows[i].prismNumber);
        }
    }
    for (const std::string& n : notices) Notice(n);
}

bool TTaskPage::PrismHeightsRefused()
{
    // Checked before the names are repaired: a refused set changes nothing.
    const std::string refusal = PrismHeightRefusal(GridRows());
    if (refusal.empty()) return false;
    Notice(refusal);
    return true;
}

void TTaskPage::AddSetFromGrid()
{
    if (PrismHeightsRefused()) return;
    // The order matters: heights are refused first, then names are repaired, then the set is built
    // from the repaired grid.
    ValidateTargetNames();
    TTaskSet set = BuildSetFromGrid();
    // The new set goes in after the current one, and its returned index becomes current.
    const int index = InsertSetAfterCurrent(ctx_.state->TaskList, currentSetNumber_, std::move(set));
    UpdateSetCountLabel();
    UpdateCurrentSetLabel(index);
}

void TTaskPage::btnAdd1SetClick()
{
    AddSetFromGrid();
}

void TTaskPage::SpeedButton1Click()
{
    const int count = static_cast<int>(ctx_.state->TaskList.size());
    if (count == 0) {
        currentSetNumber_ = 0;
        currentLabel_->setProperty("Tag", 0);
        currentLabel_->setText(ToQString(CurrentSetLabelText(0)));
        return;
    }
    // The false and true passed to StepSetIndex choose the step direction; with an empty list the
    // other branch only resets the label to 0.
    ShowSet(StepSetIndex(currentSetNumber_, count, false));
}

void TTaskPage::SpeedButton2Click()
{
    const int count = static_cast<int>(ctx_.state->TaskList.size());
    if (count == 0) {
        currentSetNumber_ = 0;
        currentLabel_->setProperty("Tag", 0);
        currentLabel_->setText(ToQString(CurrentSetLabelText(0)));
        return;
    }
    ShowSet(StepSetIndex(currentSetNumber_, count, true));
}

void TTaskPage::SpeedButton3Click()
{
    // With no set yet, replacing acts as adding.
    if (ctx_.state->TaskList.empty()) {
        AddSetFromGrid();
        return;
    }
    if (PrismHeightsRefused()) return;
    ValidateTargetNames();
    TTaskSet set = BuildSetFromGrid();
    ReplaceCurrentSet(ctx_.state->TaskList, currentSetNumber_, std::move(set));
    // The count is unchanged by a replace, so only the current label is refreshed, with a clamped
    // index.
    UpdateCurrentSetLabel(ClampedSetIndex(currentSetNumber_, static_cast<int>(ctx_.state->TaskList.size())));
}

void TTaskPage::SpeedButton4Click()
{
    // nullopt means nothing was deleted, and the page is left as it was.
    const std::optional<int> show = DeleteCurrentSet(ctx_.state->TaskList, currentSetNumber_);
    if (!show) return;
    UpdateSetCountLabel();
    ShowSet(*show);
}

void TTaskPage::BtnAdd1TgtClick()
{
    // An empty prism box gets an item "1" so NextPrismItem has something to step to; the typed
    // text is restored under a blocker.
    if (prismBox_->count() == 0) {
        const QString text = prismBox_->currentText();
        const QSignalBlocker block(prismBox_);
        prismBox_->addItem("1");
        prismBox_->setEditText(text);
    }
    // The lock keeps the name change below from writing into the current row.
    TEditorLock lock(*this);
    const int last = grid_->rowCount() - 1;
    // No data row means there is no last row to copy from.
    if (last < 1) return;
    const std::string name = NextPointName(TextOf(nameEdit_), 1);
    SetText(nameEdit_, name);
    const int prism = NextPrismItem(prismBox_->count(), prismBox_->currentIndex());
    grid_->insertRow(last + 1);
    const int row = last + 1;
    PrepareRow(row);
    SetCellText(grid_, 0, row, name);
    // The new row copies the content code and height from the last row; its prism number is the
    // next prism item, or empty when NextPrismItem gives -1.
    SetCellText(grid_, 1, row, CellText(grid_, 1, last));
    SetCellText(grid_, 2, row, CellText(grid_, 2, last));
    SetCellText(grid_, 3, row, prism >= 0 ? ToStdString(prismBox_->itemText(prism)) : std::string());
    SelectRow(row);
}

void TTaskPage::BtnDel1TgtClick()
{
    const int row = grid_->currentRow();
    // At least one data row always remains: a row count of 2 is the top row plus one.
    if (row < 1 || grid_->rowCount() <= 2) return;
    TEditorLock lock(*this);
    grid_->removeRow(row);
    // The selection stays at the same position, or on the new last row. For example, with rows 1
    // to 3, deleting 3 leaves a count of 3, so min(3, 2) selects row 2.
    const int next = std::min(row, grid_->rowCount() - 1);
    SelectRow(next);
}

void TTaskPage::SwapRows(int a, int b)
{
    TEditorLock lock(*this);
    // Every column is swapped, so the row moves whole.
    for (int c = 0; c < grid_->columnCount(); ++c) {
        const std::string t = CellText(grid_, c, a);
        SetCellText(grid_, c, a, CellText(grid_, c, b));
        SetCellText(grid_, c, b, t);
    }
}

void TTaskPage::BtnMovetgtPreClick()
{
    const int row = grid_->currentRow();
    if (row <= 1) return;
    SwapRows(row, row - 1);
    // Held while the selection moves, so the editors reloaded from the new row do not write back.
    TEditorLock lock(*this);
    SelectRow(row - 1);
}

void TTaskPage::btnMovetgtpostClick()
{
    const int row = grid_->currentRow();
    // The last row cannot move down.
    if (row < 1 || row >= grid_->rowCount() - 1) return;
    SwapRows(row, row + 1);
    TEditorLock lock(*this);
    SelectRow(row + 1);
}

void TTaskPage::Button30Click()
{
    TEditorLock lock(*this);
    const int row = grid_->currentRow();
    // With no current row (-1), max(0, 1) selects the first data row.
    if (row < grid_->rowCount() - 1) SelectRow(std::max(row + 1, 1));
}

void TTaskPage::Button31Click()
{
    TEditorLock lock(*this);
    const int row = grid_->currentRow();
    if (row > 1) SelectRow(row - 1);
}

void TTaskPage::SelectRow(int row)
{
    if (row < 1 || row >= grid_->rowCount()) return;
    // The current column is kept, or column 0 when there is none.
    const int col = std::max(grid_->currentColumn(), 0);
    grid_->setCurrentCell(row, col);
}

void TTaskPage::CheckBox14Click()
{
    // One code built from the editors is put into every data row.
    const std::string code =
        EditorContentCode(directionBox_->isChecked(), zenDistBox_->isChecked(), TextOf(countEdit_));
    TEditorLock lock(*this);
    for (int r = 1; r < grid_->rowCount(); ++r) SetCellText(grid_, 1, r, code);
}

void TTaskPage::CheckBox4Click()
{
    {
        TEditorLock lock(*this);
        // Unchecking remembers the count, shows 0 and locks the edit; checking brings back the
        // remembered count, at least 1. For example, 3 becomes 0 and then 3 again, while a kept 0
        // comes back as 1.
        if (!zenDistBox_->isChecked()) {
            keptCount_ = LeadingInt(TextOf(countEdit_));
            SetText(countEdit_, "0");
            countEdit_->setReadOnly(true);
        } else {
            SetText(countEdit_, IntText(keptCount_ < 1 ? 1 : keptCount_));
            countEdit_->setReadOnly(false);
        }
    }
    // Called after the lock is released, so the new content code does reach the current row.
    StoreEditorsInRow();
}

void TTaskPage::SGRD_1setTaskSelection(int row)
{
    if (row > 0) LoadRowIntoEditors(row);
}

void TTaskPage::LoadRowIntoEditors(int row)
{
    // Filling the editors must not write back into the grid.
    TEditorLock lock(*this);
    SetText(nameEdit_, CellText(grid_, 0, row));
    SetText(heightEdit_, CellText(grid_, 2, row));
    const QString prism = ToQString(CellText(grid_, 3, row));
    const int item = prismBox_->findText(prism);
    // The matching item is selected if there is one, and the edit text is set either way, so an
    // unknown prism still shows.
    if (item >= 0)
        prismBox_->setCurrentIndex(item);
    prismBox_->setEditText(prism);
    const TContentEditors e = EditorsOfContent(CellText(grid_, 1, row));
    directionBox_->setChecked(e.direction);
    zenDistBox_->setChecked(e.zenithDistance);
    // The count edit is editable only while the zenith box is checked, as in CheckBox4Click.
    countEdit_->setReadOnly(!e.zenithDistance);
    SetText(countEdit_, e.count);
}

void TTaskPage::Button13Click()
{
    if (RefuseDuringRun("清空任务")) return;
    // Only Yes goes on; Cancel or a dismissed box leaves the task list as it is.
    if (ctx_.dialogs->ask("", "清空当前定义的测回任务吗?", DlgType::Warning, DlgYesCancel) != DlgYes) return;
    ctx_.state->TaskList.clear();
    UpdateSetCountLabel();
    TEditorLock lock(*this);
    // The grid is cut back to the top row and one data row.
    grid_->setRowCount(2);
    PrepareRow(1);
}

void TTaskPage::Button14Click()
{
    std::string failed;
    WriteTaskFile(*ctx_.state, *ctx_.dialogs, "", &failed);
    // WriteTaskFile reports a failure through failed, which is appended to the message.
    if (!failed.empty()) Notice("保存任务文件失败！\r" + failed);
}

void TTaskPage::Button17Click()
{
    if (RefuseDuringRun("打开任务")) return;
    std::string path;
    // Cancelling, or choosing no path, loads nothing.
    if (!ctx_.dialogs->openFile("打开任务", "", ctx_.state->ProjectDir, path) || path.empty()) return;
    LoadTaskFile(path);
}

bool TTaskPage::LoadTaskFile(const std::string& fileName)
{
    std::string notice;
    // The free loader fills the shared state and may set notice on success as well as on failure;
    // only on success are the station box and count label refreshed.
    if (!rondavo::LoadTaskFile(*ctx_.state, fileName, &notice)) {
        if (!notice.empty()) Notice(notice);
        return false;
    }
    stationBox_->setEditText(ToQString(ctx_.state->StationName));
    UpdateSetCountLabel();
    if (!notice.empty()) Notice(notice);
    return true;
}

void TTaskPage::FillPrismBox()
{
    // Refills the prism list from the instrument, keeping the text already typed.
    SetComboItemsKeepText(prismBox_, ctx_.instrument->PrismNames);
}

}  // namespace rondavo
