// The task page: the set labels and buttons, the task file panel, the task grid and the
// editors of one target row.

#include "measuring/ui/layout_kit.h"
#include "measuring/ui/main_layout.h"

namespace rondavo {

using namespace layout;

// Builds the task tab: the set counters and navigation, fold button Button6 over the task file
// panel Panel33, the target grid, the row buttons and the editors of one target.
void BuildTaskPage(QTabWidget* pageControl1)
{
    QWidget* page = Page(pageControl1, "TabSheetTask", "任务");
    auto* v = new QVBoxLayout(page);

    auto* sets = new QHBoxLayout;
    sets->addWidget(Label(page, "LblCrntSetNum", "当前第1"));
    sets->addWidget(Label(page, "LblSetsSum", "/0个测回"));
    sets->addWidget(Button(page, "SpeedButton1", "←", Ready));
    sets->addWidget(Button(page, "SpeedButton2", "→", Ready));
    sets->addWidget(Button(page, "SpeedButton3", "√", Ready));
    sets->addWidget(Button(page, "SpeedButton4", "÷", Ready));
    sets->addWidget(Button(page, "btnAdd1Set", "添加1测回", Ready));
    sets->addWidget(Button(page, "Button6", "︾", Ready));
    v->addLayout(sets);

    QWidget* files = Panel(page, "Panel33");
    auto* f = new QHBoxLayout(files);
    f->addWidget(Button(files, "Button13", "删除当前定义任务", Ready));
    f->addWidget(Button(files, "Button14", "保存当前任务", Ready));
    f->addWidget(Button(files, "Button17", "打开任务", Ready));
    // Panel33 starts hidden, so Button6 shows the fold-down caption.
    files->hide();
    v->addWidget(files);

    // Four columns and dataRows 1, so the grid starts with the title row and one empty target row.
    QTableWidget* grid = Grid(page, "SGRD_1setTask",
                              {QString::fromUtf8("点名"), QString::fromUtf8("观测内容"), QString::fromUtf8("棱镜高"),
                               QString::fromUtf8("棱镜号")},
                              1, Ready);
    // Clicking a cell selects its whole target row.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(grid, 1);

    auto* rows = new QHBoxLayout;
    rows->addWidget(Button(page, "BtnAdd1Tgt", "+", Ready));
    rows->addWidget(Button(page, "BtnDel1Tgt", "-", Ready));
    rows->addWidget(Button(page, "BtnMovetgtPre", "↑", Ready));
    rows->addWidget(Button(page, "btnMovetgtpost", "↓", Ready));
    rows->addWidget(Button(page, "Button30", "▼", Ready));
    rows->addWidget(Button(page, "Button31", "▲", Ready));
    v->addLayout(rows);

    auto* ed = new QGridLayout;
    // Edit11 has no length limit, while Edit7, the count of readings, takes a single character.
    Row(ed, 0, 0, "目标点名", Edit(page, "Edit11", "", 0, Ready));
    ed->addWidget(Check(page, "CheckBox3", "方向值", true, Ready), 1, 0);
    ed->addWidget(Check(page, "CheckBox4", "天顶距，斜距读", true, Ready), 1, 1);
    auto* count = new QHBoxLayout;
    count->addWidget(Edit(page, "Edit7", "1", 1, Ready));
    count->addWidget(Caption(page, "次"));
    ed->addLayout(count, 1, 2);
    Row(ed, 2, 0, "镜高", Edit(page, "Edit22", "1.5", 0, Ready));
    QComboBox* prism = Combo(page, "cmbPrismName", true, Ready);
    prism->setEditText("1");
    ed->addWidget(Caption(page, "镜号"), 3, 0);
    ed->addWidget(prism, 3, 1);
    ed->addWidget(Button(page, "Button34", "镜号", Ready), 3, 2);
    // CheckBox14 sits in row 0, column 2, beside the target name.
    ed->addWidget(Check(page, "CheckBox14", "批", false, Ready), 0, 2);
    v->addLayout(ed);
}

}  // namespace rondavo
