// The measuring, data and check pages. Their run, station list, preview and check
// handlers come with the measuring run and the project folder features; until they are
// wired those components are shown disabled.

#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

#include "measuring/ui/layout_kit.h"
#include "measuring/ui/main_layout.h"

namespace rondavo {

using namespace layout;

// Builds the measuring tab: fold button Button4 over Panel4, which holds the mode radios, the run
// buttons and the wait times, then four column switches and the grid of the current set.
void BuildMeasurePage(QTabWidget* pageControl1)
{
    QWidget* page = Page(pageControl1, "TSH_svy", "测量");
    auto* v = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    // Button4 is the fold button that CreateFoldButtons pairs with Panel4.
    top->addWidget(Button(page, "Button4", "隐︽", Ready));
    top->addWidget(Label(page, "Label12", "观测目标点"));
    top->addWidget(Label(page, "Label30", "/"));
    top->addWidget(Label(page, "Label1", ""));
    top->addWidget(Label(page, "Label31", ""));
    top->addStretch();
    v->addLayout(top);

    QWidget* panel4 = Panel(page, "Panel4");
    auto* p4 = new QVBoxLayout(panel4);
    auto* modes = new QHBoxLayout;
    // The three radios share Panel4 as their parent, so Qt keeps only one of them checked; the
    // instrument controls page reads them by these names.
    modes->addWidget(Radio(panel4, "RadioButton3", "手输", false, Ready));
    modes->addWidget(Radio(panel4, "RadioButton5", "拉取", false, Ready));
    // RadioButton4 starts checked, and this is the mode the instrument controls page takes as
    // accepted at start-up.
    modes->addWidget(Radio(panel4, "RadioButton4", "全自动", true, Ready));
    p4->addLayout(modes);
    auto* run = new QHBoxLayout;
    // The run buttons are Pending, so they are shown but cannot be clicked.
    run->addWidget(Button(panel4, "btnSVYStatus", "测量就绪", Pending));
    run->addWidget(Button(panel4, "btnSVY", "开始", Pending));
    p4->addLayout(run);
    QWidget* panel5 = Panel(panel4, "Panel5");
    auto* p5 = new QHBoxLayout(panel5);
    p5->addWidget(Button(panel5, "btnTargetAgain", "目标重测", Pending));
    p5->addWidget(Button(panel5, "btnSetAgain", "测回重测", Pending));
    p5->addWidget(Button(panel5, "BtnSetCancel", "测回取消", Pending));
    p5->addWidget(Button(panel5, "btnStopSVY", "结束", Pending));
    // Panel5, with the re-measure and end buttons, starts hidden inside Panel4.
    panel5->hide();
    p4->addWidget(panel5);
    auto* waits = new QGridLayout;
    waits->addWidget(Caption(panel4, "测完每个方向点后"), 0, 0);
    // Edit1 and Edit4 have no length limit (maxLength 0) and default to 1 second.
    waits->addWidget(Edit(panel4, "Edit1", "1", 0, Ready), 0, 1);
    waits->addWidget(Caption(panel4, "秒"), 0, 2);
    waits->addWidget(Caption(panel4, "测完每个测回后"), 1, 0);
    waits->addWidget(Edit(panel4, "Edit4", "1", 0, Ready), 1, 1);
    waits->addWidget(Caption(panel4, "秒"), 1, 2);
    // CheckBox1 spans all three columns of row 2.
    waits->addWidget(Check(panel4, "CheckBox1", "测回完成响声提示", true, Ready), 2, 0, 1, 3);
    p4->addLayout(waits);
    v->addWidget(panel4);

    auto* columns = new QHBoxLayout;
    columns->addWidget(Check(page, "CheckBox19", "镜位", true, Ready));
    columns->addWidget(Check(page, "CheckBox22", "方向", true, Ready));
    columns->addWidget(Check(page, "CheckBox20", "天顶距", true, Ready));
    columns->addWidget(Check(page, "CheckBox21", "斜距", true, Ready));
    v->addLayout(columns);

    // Nine columns with zero data rows, so only the title row exists at first; L, Z, D and PrismID
    // are hidden just below.
    QTableWidget* grid = Grid(page, "sgrd_crntSet",
                              {QString::fromUtf8("点名"), QString::fromUtf8("镜位"), QString::fromUtf8("方向值"),
                               QString::fromUtf8("天顶距"), QString::fromUtf8("斜距"), "L", "Z", "D", "PrismID"},
                              0, Ready);
    // Columns 5 to 8 are L, Z, D and PrismID.
    for (int c = 5; c <= 8; ++c) grid->setColumnHidden(c, true);
    // The grid cannot be edited, and a click selects the whole row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stretch 1 gives the grid the spare height of the page.
    v->addWidget(grid, 1);
}

// Builds the data tab: a toolbar and counts, the station list, then a nested notebook with a
// preview page and a single-station page.
void BuildDataPage(QTabWidget* pageControl1)
{
    QWidget* page = Page(pageControl1, "TabSheetData", "数据");
    auto* v = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    top->addWidget(Button(page, "Button9", "刷新", Pending));
    top->addWidget(Check(page, "CheckBox9", "", false, Pending));
    top->addWidget(Button(page, "Button33", "备/用", Pending));
    top->addWidget(Check(page, "CheckBox15", "全显", false, Pending));
    top->addWidget(Check(page, "CheckBox23", "按时间排序", false, Pending));
    // UpDown1 is named by hand because it has no maker; it starts at its minimum of 1.
    auto* columns = new QSpinBox(page);
    columns->setObjectName("UpDown1");
    columns->setMinimum(1);
    columns->setValue(1);
    columns->setEnabled(Pending);
    top->addWidget(columns);
    v->addLayout(top);
    auto* counts = new QHBoxLayout;
    counts->addWidget(Label(page, "Label4", "测站数"));
    counts->addWidget(Label(page, "Label16", "选择"));
    v->addLayout(counts);

    // The station list and the nested notebook below it each get stretch 1, so they split the
    // spare height.
    auto* list = new QListWidget(page);
    list->setObjectName("chkboxstn");
    list->setEnabled(Pending);
    v->addWidget(list, 1);

    auto* book = new QTabWidget(page);
    book->setObjectName("PageControl3");
    v->addWidget(book, 1);

    QWidget* preview = Page(book, "TabSheetPreview", "预览");
    auto* pv = new QVBoxLayout(preview);
    pv->addWidget(Check(preview, "CheckBox18", "预览测站", true, Pending));
    auto* tree = new QTreeWidget(preview);
    tree->setObjectName("tvStn");
    tree->setHeaderHidden(true);
    tree->setEnabled(Pending);
    pv->addWidget(tree);
    auto* pb = new QHBoxLayout;
    pb->addWidget(Button(preview, "Button8", "方向置零", Pending));
    pb->addWidget(Button(preview, "Button23", "手动存盘", Pending));
    pv->addLayout(pb);

    // The single-station page holds fold button Button18 over Panel34, then the comparison and
    // clearing buttons.
    QWidget* single = Page(book, "TabSheet5", "单站");
    auto* sv = new QVBoxLayout(single);
    QWidget* panel10 = Panel(single, "Panel10");
    auto* p10 = new QVBoxLayout(panel10);
    // Button18 is the fold button that CreateFoldButtons pairs with Panel34.
    p10->addWidget(Button(panel10, "Button18", "︽", Ready));
    QWidget* panel34 = Panel(panel10, "Panel34");
    auto* p34 = new QVBoxLayout(panel34);
    p34->addWidget(Check(panel34, "CheckBox8", "其它测站", false, Ready));
    p34->addWidget(Check(panel34, "CheckBox6", "不取标记数据", true, Ready));
    auto* handling = new QHBoxLayout;
    // RadioButton1 and RadioButton2 share Panel34, so exactly one of them stays checked, starting
    // with "自动".
    handling->addWidget(Radio(panel34, "RadioButton1", "自动", true, Ready));
    handling->addWidget(Radio(panel34, "RadioButton2", "人工", false, Ready));
    p34->addLayout(handling);
    p34->addWidget(Button(panel34, "Button15", "测站检查", Pending));
    p10->addWidget(panel34);
    p10->addWidget(Button(panel10, "Button24", "双站对比", Pending));
    p10->addWidget(Button(panel10, "Button16", "控制网", Pending));
    p10->addWidget(Button(panel10, "Button19", "清空测站数据", Pending));
    sv->addWidget(panel10);

    // The report output is never shown and its button has no effect.
    QGroupBox* report = Group(single, "GroupBox8", "观测记录输出");
    auto* rv = new QVBoxLayout(report);
    rv->addWidget(Check(report, "CheckBox10", "方向值", false, Pending));
    rv->addWidget(Check(report, "CheckBox11", "天顶距", false, Pending));
    rv->addWidget(Check(report, "CheckBox12", "斜距", false, Pending));
    rv->addWidget(Check(report, "CheckBox13", "全记录", false, Pending));
    rv->addWidget(Check(report, "CheckBox7", "MS服务器", false, Pending));
    rv->addWidget(Button(report, "Button27", "报表输出", Pending));
    // The group is made hidden; its check boxes and button are Pending as well.
    report->hide();
    sv->addWidget(report);
    sv->addStretch();
}

// Builds the check tab: two kind radios, neither checked at start, and a four-column grid with no
// data rows; all of them are Pending.
void BuildCheckPage(QTabWidget* pageControl1)
{
    QWidget* page = Page(pageControl1, "TabSheetCheck", "检查");
    auto* v = new QVBoxLayout(page);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(Radio(page, "RadioButton6", "距离", false, Pending));
    kinds->addWidget(Radio(page, "RadioButton7", "高差", false, Pending));
    v->addLayout(kinds);
    v->addWidget(Grid(page, "sgrd_chk",
                      {QString::fromUtf8("方向点"), QString::fromUtf8("本站"), QString::fromUtf8("他站"),
                       QString::fromUtf8("较差(mm)")},
                      0, Pending),
                 1);
}

}  // namespace rondavo
