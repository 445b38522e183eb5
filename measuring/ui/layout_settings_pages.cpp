// The settings notebook: path, limit, station and point-learning pages.

#include <QButtonGroup>
#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>

#include "measuring/ui/layout_kit.h"
#include "measuring/ui/main_layout.h"

namespace rondavo {

using namespace layout;

// Builds the settings tab: nested notebook PageControl2 with the path, limit, station and
// point-learning pages, then lblversion below the notebook.
void BuildSettingsPages(QTabWidget* pageControl1)
{
    QWidget* sheet = Page(pageControl1, "TabSheet1", "设置");
    auto* v = new QVBoxLayout(sheet);
    auto* book = new QTabWidget(sheet);
    book->setObjectName("PageControl2");
    v->addWidget(book);
    // The order of these calls is the order of the tabs.
    BuildPathPage(book);
    BuildLimitPage(book);
    BuildStationPage(book);
    BuildLearnPage(book);
    v->addWidget(Label(sheet, "lblversion", "Version:"));
}

void BuildPathPage(QTabWidget* pageControl2)
{
    QWidget* page = Page(pageControl2, "TabSheetPath", "路径");
    auto* v = new QVBoxLayout(page);

    // A folder tree over a QFileSystemModel that lists folders and drives but not the "." and ".."
    // entries; the model is parented to the tree.
    auto* tree = new QTreeView(page);
    tree->setObjectName("ShellTreeView1");
    auto* folders = new QFileSystemModel(tree);
    folders->setObjectName("ShellTreeView1Model");
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    tree->setModel(folders);
    // Columns 1 to 3 of the file system model (size, type and date) are hidden, leaving only the
    // name.
    for (int c = 1; c < 4; ++c) tree->hideColumn(c);
    tree->setHeaderHidden(true);
    tree->setEnabled(Pending);
    v->addWidget(tree, 3);

    auto* files = new QListView(page);
    files->setObjectName("FileListBox1");
    files->setEnabled(Pending);
    v->addWidget(files, 2);

    auto* row = new QHBoxLayout;
    row->addWidget(Edit(page, "Edit6", "", 0, Pending));
    row->addWidget(Button(page, "Button5", "创建目录", Pending));
    row->addWidget(Button(page, "Button10", "删除目录", Pending));
    row->addWidget(Button(page, "Button26", "删除文件", Pending));
    // Button32 and Button12 are created hidden as well as Pending.
    QPushButton* cont = Button(page, "Button32", "续测", Pending);
    cont->hide();
    row->addWidget(cont);
    QPushButton* restore = Button(page, "Button12", "备复", Pending);
    restore->hide();
    row->addWidget(restore);
    v->addLayout(row);

    // Label11 wraps, so a long project name stays inside the page.
    QLabel* project = Label(page, "Label11", "名称");
    project->setWordWrap(true);
    v->addWidget(project);
}

// Builds the limit page: direction limits, vertical angle and distance limits, and the instrument
// class.
void BuildLimitPage(QTabWidget* pageControl2)
{
    QWidget* page = Page(pageControl2, "TabSheet4", "限差");
    auto* v = new QVBoxLayout(page);

    QGroupBox* dir = Group(page, "GroupBox2", "方向观测限差(″)");
    auto* g = new QGridLayout(dir);
    // Edit15, Edit21 and Edit25 are made disabled directly (false), not through Pending; they hold
    // the set counts.
    Row(g, 0, 0, "方向测回数", Edit(dir, "Edit15", "1", 2, false));
    g->addWidget(Check(dir, "CheckBox2", "同测回2C互差", false, Ready), 1, 0);
    // maxLength 2 allows two characters, so values up to 99.
    g->addWidget(Edit(dir, "Edit16", "13", 2, Ready), 1, 1);
    Row(g, 2, 0, "各测回2C互差", Edit(dir, "Edit17", "13", 2, Ready));
    g->addWidget(Check(dir, "CheckBox5", "半测回归零差", true, Ready), 3, 0);
    g->addWidget(Edit(dir, "Edit20", "8", 2, Ready), 3, 1);
    Row(g, 4, 0, "各测回方向值互差", Edit(dir, "Edit19", "9", 2, Ready));
    auto* closure = new QHBoxLayout;
    closure->addWidget(Caption(dir, "方向数大于"));
    // Edit5 takes a single character.
    closure->addWidget(Edit(dir, "Edit5", "3", 1, Ready));
    closure->addWidget(Caption(dir, "个归零"));
    g->addLayout(closure, 5, 0, 1, 2);
    v->addWidget(dir);

    QGroupBox* zen = Group(page, "GroupBox3", "竖角距离限差");
    auto* z = new QGridLayout(zen);
    Row(z, 0, 0, "竖角测回数", Edit(zen, "Edit21", "2", 2, false));
    Row(z, 1, 0, "同测回指标差互差(″)", Edit(zen, "Edit24", "7", 2, Ready));
    Row(z, 2, 0, "各测回竖角互差(″)", Edit(zen, "Edit23", "7", 2, Ready));
    Row(z, 3, 0, "距离测回数", Edit(zen, "Edit25", "1", 2, false));
    Row(z, 4, 0, "读数次数", Edit(zen, "Edit26", "1", 2, Ready));
    Row(z, 5, 0, "读数互差(mm)", Edit(zen, "Edit27", "5", 2, Ready));
    Row(z, 6, 0, "各测回距离互差(mm)", Edit(zen, "Edit28", "3", 2, Ready));
    v->addWidget(zen);

    // Three radios in a button group with ids 0, 1 and 2, which match the index into captions; the
    // item with id 2 (caption "2") starts checked.
    QGroupBox* cls = Group(page, "RadioGroup1", "仪器等级(″)");
    auto* h = new QHBoxLayout(cls);
    auto* items = new QButtonGroup(cls);
    items->setObjectName("RadioGroup1Items");
    const char* captions[] = {"0.5", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        // The names are RadioGroup1Item0, RadioGroup1Item1 and RadioGroup1Item2.
        const QByteArray name = "RadioGroup1Item" + QByteArray::number(i);
        QRadioButton* r = Radio(cls, name.constData(), captions[i], i == 2, Ready);
        items->addButton(r, i);
        h->addWidget(r);
    }
    v->addWidget(cls);
    v->addStretch();
}

// Builds the station page: station name, observer, recorder, weather, temperature and pressure
// with their instrument buttons, heights, and the connection row.
void BuildStationPage(QTabWidget* pageControl2)
{
    QWidget* page = Page(pageControl2, "TabSheetStation", "测站");
    auto* g = new QGridLayout(page);
    QComboBox* station = Combo(page, "cmb_stnname", true, Ready);
    // The learning page reads this editable combo as the station name and writes the chosen name
    // back into it; typing is limited to 255 characters.
    station->setEditText("STN_A");
    station->lineEdit()->setMaxLength(255);
    Row(g, 0, 0, "测站名", station);
    Row(g, 1, 0, "观测", Edit(page, "Edit9", "", 0, Ready));
    Row(g, 2, 0, "记录", Edit(page, "Edit10", "", 0, Ready));
    QComboBox* weather = Combo(page, "ComboBox8", false, Ready);
    weather->addItems({QString::fromUtf8("晴"), QString::fromUtf8("阴"), QString::fromUtf8("雨")});
    weather->setCurrentIndex(0);
    Row(g, 3, 0, "天气", weather);
    // Edit3 and Edit8 are the edits that Button3 sends to the instrument and that Button22 fills
    // from it.
    Row(g, 4, 0, "温度(℃)", Edit(page, "Edit3", "12.0", 0, Ready));
    Row(g, 5, 0, "气压(hpa)", Edit(page, "Edit8", "1013.0", 0, Ready));
    auto* weatherButtons = new QHBoxLayout;
    weatherButtons->addWidget(Button(page, "Button3", "设", Ready));
    weatherButtons->addWidget(Button(page, "Button22", "取", Ready));
    // The two weather buttons span rows 4 and 5 of column 2, beside the temperature and pressure
    // edits.
    g->addLayout(weatherButtons, 4, 2, 2, 1);
    Row(g, 6, 0, "仪高(m)", Edit(page, "Edit2", "0", 0, Ready));
    Row(g, 7, 0, "棱镜间距(m)", Edit(page, "Edit13", "2", 0, Ready));

    auto* link = new QHBoxLayout;
    // Button29 connects the instrument and Button7 opens its settings window; Label37 starts red
    // until the station page redraws it.
    link->addWidget(Button(page, "Button29", "连接仪器", Ready));
    link->addWidget(Button(page, "Button7", "...", Ready));
    QLabel* state = Label(page, "Label37", "未连接");
    state->setStyleSheet("color: #ff0000;");
    link->addWidget(state);
    g->addLayout(link, 8, 0, 1, 3);
    // Stretch on the empty row 9 keeps the rows above packed at the top.
    g->setRowStretch(9, 1);
}

// Builds the point-learning page: the learning grid, import, aim, move and fold buttons, then
// Panel30 with the self-learning switches.
void BuildLearnPage(QTabWidget* pageControl2)
{
    QWidget* page = Page(pageControl2, "tabsheet_learnpnt", "点学习");
    auto* v = new QVBoxLayout(page);
    QTableWidget* grid = Grid(page, "SGRD_learnpnt",
                              {QString::fromUtf8("点名"), QString::fromUtf8("方向值"), QString::fromUtf8("天顶距"),
                               QString::fromUtf8("数据来源"), QString::fromUtf8("平距"), QString::fromUtf8("高差"),
                               QString::fromUtf8("目标高"), QString::fromUtf8("棱镜号")},
                              0, Ready);
    // Columns 3, 5, 6 and 7 are hidden, leaving point name, direction, zenith distance and
    // horizontal distance visible.
    for (int c : {3, 5, 6, 7}) grid->setColumnHidden(c, true);
    v->addWidget(grid);

    auto* row = new QHBoxLayout;
    QPushButton* import = Button(page, "Button21", "导入方向点", Ready);
    import->setToolTip(QString::fromUtf8("导入当前测回的方向点"));
    row->addWidget(import);
    // Button11 starts disabled; the instrument controls page enables it while a driver answers.
    row->addWidget(Button(page, "Button11", "照准测量", false));
    row->addWidget(Button(page, "Button20", "↑", Ready));
    row->addWidget(Button(page, "Button28", "↓", Ready));
    // Button2 is the fold button that CreateFoldButtons pairs with Panel30.
    row->addWidget(Button(page, "Button2", "隐︽", Ready));
    v->addLayout(row);

    QWidget* panel = Panel(page, "Panel30");
    auto* p = new QHBoxLayout(panel);
    p->addWidget(Button(panel, "Button1", "自学", Ready));
    p->addWidget(Check(panel, "CheckBox17", "自动学习", true, Ready));
    p->addWidget(Check(panel, "CheckBox16", "仪镜变换", false, Ready));
    v->addWidget(panel);
}

}  // namespace rondavo
