/*
 * Builds the network data window and passes its events to a TnetFormModel and a few text helpers.
 * Memo1 holds the whole network text, and nearly every handler reads its lines again at the moment
 * it runs. The model is reloaded from Memo1 only on open and on "更新↑". From that text the window
 * extracts the plane and height observations, browses one station block with its angles and
 * distances, tabulates there-and-back differences by grade and computes the closure of a loop
 * built by hand. Notices and file dialogs go through the IDialogs passed in.
 */
#include "network/ui/net_frm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/field_split.h"
#include "foundation/paths.h"
#include "foundation/ui/grid_helpers.h"
#include "network/network_text_parser.h"
#include "platform/ui/qt_text.h"
#include "records/network_filters.h"

namespace {

// Converts the UTF-8 literals of captions and titles into a QString.
QString U(const char* text) { return QString::fromUtf8(text); }

// The two filter entries are separated by ";;", as Qt file dialogs expect.
const char TextFilter[] = "文本文件 (*.txt);;所有文件 (*)";

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    // With no wrapping, each network line stays on one line, and the horizontal scroll bar appears
    // only for long ones.
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return m;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const char* hint = nullptr) {
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(name);
    // A tooltip is set only when a hint is given.
    if (hint) b->setToolTip(U(hint));
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text = "") {
    auto* e = new QLineEdit(U(text), parent);
    e->setObjectName(name);
    return e;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(U(caption), parent);
    l->setObjectName(name);
    return l;
}

QTableWidget* MakeGrid(QWidget* parent, const char* name) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    // The headers are hidden because the titles are written as ordinary cells in row 0.
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

void SetCell(QTableWidget& grid, int row, int col, const std::string& text) {
    // QTableWidget::item gives null for a cell never set, so the item is created on first use.
    auto* item = grid.item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, col, item);
    }
    item->setText(ToQString(text));
}

std::string CellText(const QTableWidget& grid, int row, int col) {
    const auto* item = grid.item(row, col);
    // A cell that was never set reads as an empty string.
    return item ? ToStdString(item->text()) : std::string();
}

std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
    // These lines are what the model and the parsers receive.
    return SplitLines(ToStdString(memo.toPlainText()));
}

void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
    memo.setPlainText(ToQString(JoinList(lines, "\n")));
}

// Items replaced without firing the change handler, nothing chosen.
void SetComboItems(QComboBox& combo, const std::vector<std::string>& items) {
    // The blocker lasts to the end of the function, so clear, addItem and the reset fire no
    // currentIndexChanged. Without it, each refill would run the station or angle handlers once
    // for every item added.
    const QSignalBlocker block(combo);
    combo.clear();
    for (const std::string& item : items) combo.addItem(ToQString(item));
    // With no item chosen, the user's first choice changes the index from -1, so the handler fires
    // even when the first item is picked.
    combo.setCurrentIndex(-1);
}

void SetLabelColor(QLabel& label, const QColor& color) {
    QPalette p = label.palette();
    // QLabel draws its text in the WindowText colour.
    p.setColor(QPalette::WindowText, color);
    label.setPalette(p);
}

void SwapRows(QTableWidget& grid, int a, int b) {
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Both items are taken out before either is set back, so setItem never replaces an item
        // that is still needed.
        QTableWidgetItem* ia = grid.takeItem(a, c);
        QTableWidgetItem* ib = grid.takeItem(b, c);
        grid.setItem(a, c, ib);
        grid.setItem(b, c, ia);
    }
}

}  // namespace

void TDropDownComboBox::showPopup() {
    // The signal fires before the list opens, so its handler can still fill the items that are
    // about to show.
    emit dropDown();
    QComboBox::showPopup();
}

Tnet_frm::Tnet_frm(IDialogs& dialogs, QWidget* parent) : QWidget(parent, Qt::Window), dialogs_(dialogs) {
    setObjectName("net_frm");
    setWindowTitle(U("控制网数据"));
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    resize(251, 279);
}

void Tnet_frm::BuildLayout() {
    // All widgets are created first and the signals are connected at the end, once every widget
    // exists.
    PageControl4 = new QTabWidget(this);
    PageControl4->setObjectName("PageControl4");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl4);

    // ---- "全网": the whole text, its plane part and its height part -------------------
    auto* wholePage = new QWidget;
    // The whole-text page holds three inner tabs: the full text, the plane extraction and the
    // height extraction.
    wholePage->setObjectName("TabSheet1");
    auto* wholeLayout = new QVBoxLayout(wholePage);
    PageControl1 = new QTabWidget(wholePage);
    PageControl1->setObjectName("PageControl1");
    wholeLayout->addWidget(PageControl1);

    auto* page3d = new QWidget;
    page3d->setObjectName("TabSheet5");
    auto* l3d = new QVBoxLayout(page3d);
    Memo1 = MakeMemo(page3d, "Memo1");
    l3d->addWidget(Memo1);
    auto* b3d = new QHBoxLayout;
    // The buttons are local because they are only needed for the connections at the end.
    auto* Button3 = MakeButton(page3d, "Button3", "打开↓");
    auto* Button1 = MakeButton(page3d, "Button1", "更新↑");
    auto* Button2 = MakeButton(page3d, "Button2", "保存");
    auto* Button4 = MakeButton(page3d, "Button4", "清空");
    for (QPushButton* b : {Button3, Button1, Button2, Button4}) b3d->addWidget(b);
    l3d->addLayout(b3d);

    auto* pagePlane = new QWidget;
    pagePlane->setObjectName("TabSheet6");
    auto* lPlane = new QVBoxLayout(pagePlane);
    Memo4 = MakeMemo(pagePlane, "Memo4");
    lPlane->addWidget(Memo4);
    auto* bPlane = new QHBoxLayout;
    auto* Button5 = MakeButton(pagePlane, "Button5", "提取↓");
    auto* Button6 = MakeButton(pagePlane, "Button6", "保存");
    bPlane->addWidget(Button5);
    bPlane->addWidget(Button6);
    lPlane->addLayout(bPlane);

    auto* pageHeight = new QWidget;
    pageHeight->setObjectName("TabSheet7");
    auto* lHeight = new QVBoxLayout(pageHeight);
    Memo5 = MakeMemo(pageHeight, "Memo5");
    lHeight->addWidget(Memo5);
    auto* bHeight = new QHBoxLayout;
    auto* Button7 = MakeButton(pageHeight, "Button7", "提取↓");
    auto* Button14 = MakeButton(pageHeight, "Button14", "保存");
    bHeight->addWidget(Button7);
    bHeight->addWidget(Button14);
    lHeight->addLayout(bHeight);

    PageControl1->addTab(page3d, U("三维"));
    PageControl1->addTab(pagePlane, U("平面"));
    PageControl1->addTab(pageHeight, U("高程"));
    // The inner tabs open on the plane part.
    PageControl1->setCurrentWidget(pagePlane);

    // ---- "浏览": one station block and three of its points ----------------------------
    auto* browsePage = new QWidget;
    // The browse page shows the block of the station chosen in ComboBox1, and the back, station
    // and fore points picked from it.
    browsePage->setObjectName("TabSheet2");
    auto* browseLayout = new QVBoxLayout(browsePage);
    auto* GroupBox1 = new QGroupBox(U("测站1"), browsePage);
    GroupBox1->setObjectName("GroupBox1");
    auto* g1 = new QVBoxLayout(GroupBox1);
    ComboBox1 = new TDropDownComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    Memo2 = MakeMemo(GroupBox1, "Memo2");
    g1->addWidget(ComboBox1);
    g1->addWidget(Memo2);
    browseLayout->addWidget(GroupBox1, 1);

    GroupBox2 = new QGroupBox(U("测站2"), browsePage);
    GroupBox2->setObjectName("GroupBox2");
    auto* g2 = new QVBoxLayout(GroupBox2);
    ComboBox2 = new QComboBox(GroupBox2);
    ComboBox2->setObjectName("ComboBox2");
    Memo3 = MakeMemo(GroupBox2, "Memo3");
    g2->addWidget(ComboBox2);
    g2->addWidget(Memo3);
    // The second station group starts hidden.
    GroupBox2->hide();
    browseLayout->addWidget(GroupBox2, 1);

    auto* GroupBox3 = new QGroupBox(U("角距"), browsePage);
    GroupBox3->setObjectName("GroupBox3");
    auto* g3 = new QGridLayout(GroupBox3);
    ComboBox3 = new QComboBox(GroupBox3);
    ComboBox3->setObjectName("ComboBox3");
    ComboBox4 = new QComboBox(GroupBox3);
    ComboBox4->setObjectName("ComboBox4");
    ComboBox5 = new QComboBox(GroupBox3);
    ComboBox5->setObjectName("ComboBox5");
    g3->addWidget(new QLabel(U("后视"), GroupBox3), 0, 0);
    g3->addWidget(ComboBox3, 0, 1);
    g3->addWidget(new QLabel(U("测站"), GroupBox3), 0, 2);
    g3->addWidget(ComboBox4, 0, 3);
    g3->addWidget(new QLabel(U("前视"), GroupBox3), 0, 4);
    g3->addWidget(ComboBox5, 0, 5);
    Edit8 = MakeEdit(GroupBox3, "Edit8");
    Edit9 = MakeEdit(GroupBox3, "Edit9");
    Edit12 = MakeEdit(GroupBox3, "Edit12");
    Edit11 = MakeEdit(GroupBox3, "Edit11");
    g3->addWidget(new QLabel(U("后距"), GroupBox3), 1, 0);
    g3->addWidget(Edit8, 1, 1);
    g3->addWidget(new QLabel(U("前距"), GroupBox3), 1, 2);
    g3->addWidget(Edit9, 1, 3);
    g3->addWidget(new QLabel(U("角度"), GroupBox3), 2, 0);
    g3->addWidget(Edit12, 2, 1);
    g3->addWidget(new QLabel(U("对边距"), GroupBox3), 2, 2);
    g3->addWidget(Edit11, 2, 3);
    browseLayout->addWidget(GroupBox3);

    // ---- "往返差": there-and-back table -----------------------------------------------
    auto* pairsPage = new QWidget;
    // Column 6's title is replaced for each mode in FillThereAndBackGrid.
    pairsPage->setObjectName("TabSheet3");
    auto* pairsLayout = new QVBoxLayout(pairsPage);
    StringGrid1 = MakeGrid(pairsPage, "StringGrid1");
    StringGrid1->setColumnCount(7);
    StringGrid1->setRowCount(1);
    const char* titles[] = {"合限", "起点", "终点", "往测", "返测", "差值(mm)", "高差"};
    for (int c = 0; c < 7; ++c) SetCell(*StringGrid1, 0, c, titles[c]);
    StringGrid1->setColumnWidth(0, 30);
    WidenColumnsToFit(*StringGrid1);
    pairsLayout->addWidget(StringGrid1);
    auto* modeRow = new QHBoxLayout;
    RadioButton2 = new QRadioButton(U("距离"), pairsPage);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton1 = new QRadioButton(U("高差"), pairsPage);
    RadioButton1->setObjectName("RadioButton1");
    modeRow->addWidget(RadioButton2);
    modeRow->addWidget(RadioButton1);
    modeRow->addStretch();
    pairsLayout->addLayout(modeRow);

    // ---- "参数": grades ----------------------------------------------------------------
    auto* paramPage = new QWidget;
    // The levelling grade fills Edit1 with its limit factor, and the plane grade is read when a
    // closure is computed.
    paramPage->setObjectName("TabSheet4");
    auto* paramLayout = new QVBoxLayout(paramPage);
    RadioGroup1 = new QGroupBox(U("高程等级"), paramPage);
    RadioGroup1->setObjectName("RadioGroup1");
    radioGroup1Buttons_ = new QButtonGroup(this);
    auto* rg1 = new QHBoxLayout(RadioGroup1);
    const char* levelling[] = {"二等", "三等", "四等", "五等"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(U(levelling[i]), RadioGroup1);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        radioGroup1Buttons_->addButton(b, i);
        rg1->addWidget(b);
    }
    // setChecked fires no idClicked, so Edit1 keeps "40" until a grade is clicked.
    radioGroup1Buttons_->button(2)->setChecked(true);
    paramLayout->addWidget(RadioGroup1);
    auto* kRow = new QHBoxLayout;
    kRow->addWidget(MakeLabel(paramPage, "Label1", "往返高差较差的限差(mm)"));
    Edit1 = MakeEdit(paramPage, "Edit1", "40");
    kRow->addWidget(Edit1);
    kRow->addWidget(MakeLabel(paramPage, "Label2", "√D"));
    paramLayout->addLayout(kRow);
    auto* GroupBox4 = new QGroupBox(U("平面网"), paramPage);
    GroupBox4->setObjectName("GroupBox4");
    auto* g4 = new QVBoxLayout(GroupBox4);
    RadioGroup2 = new QGroupBox(U("等级"), GroupBox4);
    RadioGroup2->setObjectName("RadioGroup2");
    radioGroup2Buttons_ = new QButtonGroup(this);
    auto* rg2 = new QVBoxLayout(RadioGroup2);
    const char* grades[] = {"二等(1.0\")", "精密(1.3\")", "三等(1.8\")", "四等(2.5\")", "一级(5\")"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(U(grades[i]), RadioGroup2);
        b->setObjectName(QStringLiteral("RadioGroup2_%1").arg(i));
        radioGroup2Buttons_->addButton(b, i);
        rg2->addWidget(b);
    }
    // The checked id of this group is the grade index passed to model_.Closure.
    radioGroup2Buttons_->button(2)->setChecked(true);
    g4->addWidget(RadioGroup2);
    paramLayout->addWidget(GroupBox4);
    paramLayout->addStretch();

    // ---- "闭合差": hand-made loop ---------------------------------------------------------
    auto* closurePage = new QWidget;
    // The point names on the left are checked and copied into the one-column loop list on the
    // right, which Button9 then closes.
    closurePage->setObjectName("TabSheet8");
    auto* closureLayout = new QVBoxLayout(closurePage);
    auto* lists = new QHBoxLayout;
    auto* GroupBox5 = new QGroupBox(U("点名"), closurePage);
    GroupBox5->setObjectName("GroupBox5");
    auto* g5 = new QVBoxLayout(GroupBox5);
    auto* namesTop = new QHBoxLayout;
    CheckBox1 = new QCheckBox(U("全选"), GroupBox5);
    CheckBox1->setObjectName("CheckBox1");
    auto* Button10 = MakeButton(GroupBox5, "Button10", "？", "下移目标点");
    namesTop->addWidget(CheckBox1);
    namesTop->addWidget(Button10);
    g5->addLayout(namesTop);
    CKL_pnts = new QListWidget(GroupBox5);
    CKL_pnts->setObjectName("CKL_pnts");
    g5->addWidget(CKL_pnts);
    lists->addWidget(GroupBox5);

    auto* GroupBox6 = new QGroupBox(U("手工组环"), closurePage);
    GroupBox6->setObjectName("GroupBox6");
    auto* g6 = new QHBoxLayout(GroupBox6);
    auto* loopButtons = new QVBoxLayout;
    auto* Button18 = MakeButton(GroupBox6, "Button18", "+", "增加目标点");
    auto* Button19 = MakeButton(GroupBox6, "Button19", "-", "删除目标点");
    auto* Button17 = MakeButton(GroupBox6, "Button17", "↑", "上移目标点");
    auto* Button8 = MakeButton(GroupBox6, "Button8", "↓", "下移目标点");
    auto* Button11 = MakeButton(GroupBox6, "Button11", "×", "下移目标点");
    auto* Button9 = MakeButton(GroupBox6, "Button9", "@", "下移目标点");
    for (QPushButton* b : {Button18, Button19, Button17, Button8, Button11, Button9})
        loopButtons->addWidget(b);
    g6->addLayout(loopButtons);
    SG_closure = MakeGrid(GroupBox6, "SG_closure");
    SG_closure->setColumnCount(1);
    SG_closure->setRowCount(0);
    // The single column stretches over the grid's width.
    SG_closure->horizontalHeader()->setStretchLastSection(true);
    g6->addWidget(SG_closure);
    lists->addWidget(GroupBox6);
    closureLayout->addLayout(lists, 1);

    auto* GroupBox7 = new QGroupBox(U("闭合差"), closurePage);
    GroupBox7->setObjectName("GroupBox7");
    auto* g7 = new QGridLayout(GroupBox7);
    Edit2 = MakeEdit(GroupBox7, "Edit2");
    Edit5 = MakeEdit(GroupBox7, "Edit5");
    Edit3 = MakeEdit(GroupBox7, "Edit3");
    Edit6 = MakeEdit(GroupBox7, "Edit6");
    Edit7 = MakeEdit(GroupBox7, "Edit7");
    Edit4 = MakeEdit(GroupBox7, "Edit4");
    // These two labels are members because SetClosureVerdict changes their sign and colour.
    Label6 = MakeLabel(GroupBox7, "Label6", "<");
    Label7 = MakeLabel(GroupBox7, "Label7", "限");
    g7->addWidget(MakeLabel(GroupBox7, "Label3", "fa(\")="), 0, 0);
    g7->addWidget(Edit2, 0, 1);
    g7->addWidget(Label6, 0, 2);
    g7->addWidget(Label7, 0, 3);
    g7->addWidget(Edit5, 0, 4);
    g7->addWidget(MakeLabel(GroupBox7, "Label4", "fx(mm)="), 0, 5);
    g7->addWidget(Edit3, 0, 6);
    g7->addWidget(MakeLabel(GroupBox7, "Label8", "fh(mm)="), 1, 0);
    g7->addWidget(Edit6, 1, 1);
    g7->addWidget(MakeLabel(GroupBox7, "Label10", "<"), 1, 2);
    g7->addWidget(MakeLabel(GroupBox7, "Label9", "限差"), 1, 3);
    g7->addWidget(Edit7, 1, 4);
    g7->addWidget(MakeLabel(GroupBox7, "Label5", "fy="), 1, 5);
    g7->addWidget(Edit4, 1, 6);
    closureLayout->addWidget(GroupBox7);

    PageControl4->addTab(wholePage, U("全网"));
    PageControl4->addTab(browsePage, U("浏览"));
    PageControl4->addTab(pairsPage, U("往返差"));
    PageControl4->addTab(paramPage, U("参数"));
    PageControl4->addTab(closurePage, U("闭合差"));
    // The window opens on the browse page.
    PageControl4->setCurrentWidget(browsePage);

    // ---- events ----------------------------------------------------------------------------
    connect(Memo1, &QPlainTextEdit::textChanged, this, &Tnet_frm::Memo1Change);
    // Any change to Memo1, including clear and setPlainText, refills the station combos through
    // Memo1Change.
    connect(Button1, &QPushButton::clicked, this, &Tnet_frm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tnet_frm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tnet_frm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tnet_frm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tnet_frm::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tnet_frm::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Tnet_frm::Button7Click);
    connect(Button14, &QPushButton::clicked, this, &Tnet_frm::Button14Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tnet_frm::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &Tnet_frm::ComboBox1Change);
    // Fills ComboBox1 just before its list opens if it has no items yet.
    connect(ComboBox1, &TDropDownComboBox::dropDown, this, &Tnet_frm::ComboBox1DropDown);
    // Changing any of the back, station or fore choices recomputes the distances and the angle.
    for (QComboBox* c : {ComboBox3, ComboBox4, ComboBox5})
        connect(c, &QComboBox::currentIndexChanged, this, &Tnet_frm::ComboBox5Change);
    connect(RadioButton1, &QRadioButton::clicked, this, &Tnet_frm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tnet_frm::RadioButton2Click);
    // idClicked fires only for a click by the user.
    connect(radioGroup1Buttons_, &QButtonGroup::idClicked, this, &Tnet_frm::RadioGroup1Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &Tnet_frm::CheckBox1Change);
    connect(Button10, &QPushButton::clicked, this, &Tnet_frm::Button10Click);
    connect(Button18, &QPushButton::clicked, this, &Tnet_frm::Button18Click);
    connect(Button19, &QPushButton::clicked, this, &Tnet_frm::Button19Click);
    connect(Button17, &QPushButton::clicked, this, &Tnet_frm::Button17Click);
    connect(Button8, &QPushButton::clicked, this, &Tnet_frm::Button8Click);
    connect(Button11, &QPushButton::clicked, this, &Tnet_frm::Button11Click);
    connect(Button9, &QPushButton::clicked, this, &Tnet_frm::Button9Click);
}

// ---- the whole text ------------------------------------------------------------------------

void Tnet_frm::LoadStations(const std::vector<std::string>& fileNames, const std::string& projectFolder) {
    // Memo1 is emptied before the text is built, so a refused or missing project leaves it empty.
    Memo1->clear();
    std::vector<std::string> names;
    for (const std::string& name : fileNames) {
        // Names that come out empty after SafeFileNameComponent are dropped.
        const std::string safe = SafeFileNameComponent(name);
        if (!safe.empty()) names.push_back(safe);
    }
    if (!projectFolder.empty()) {
        std::string refusal;
        // The network text is built from the project's SURVEY folder.
        SetMemo1Lines(BuildNetworkText(JoinPath(projectFolder, "SURVEY", ""), names, &refusal));
        // A result line read as 0 would be one observation of the network: nothing is built.
        if (!refusal.empty()) dialogs_.notice("", refusal);
    }
    // The model is reloaded even when nothing was built, so it never keeps an earlier project's
    // text.
    LoadNetworkText();
    SetProjectDir(projectFolder);
}

std::vector<std::string> Tnet_frm::Memo1Lines() const { return MemoLines(*Memo1); }

void Tnet_frm::SetMemo1Lines(const std::vector<std::string>& lines) { SetMemoLines(*Memo1, lines); }

void Tnet_frm::LoadNetworkText() {
    // The model reads Memo1 as it stands; a non-empty return is a reason for refusal, shown as a
    // notice.
    const std::string refusal = model_.LoadNetworkText(Memo1Lines());
    if (!refusal.empty()) dialogs_.notice("", refusal);
}

void Tnet_frm::FillStationCombos() {
    // Both station combos get the same list, with no station chosen. Because signals are blocked,
    // Memo2 and Memo3 keep their blocks.
    const std::vector<std::string> stations = TnetFormModel::FillStationCombos(Memo1Lines());
    SetComboItems(*ComboBox1, stations);
    SetComboItems(*ComboBox2, stations);
}

std::vector<std::string> Tnet_frm::ListStationPoints() const {
    // Reads the block shown in Memo2, which may have been edited, not Memo1's text.
    return TnetFormModel::ListStationPoints(MemoLines(*Memo2));
}

void Tnet_frm::Memo1Change() { FillStationCombos(); }

void Tnet_frm::Button1Click() {
    // Memo1 edits reach the model only here and in LoadStations.
    LoadNetworkText();
    FillStationCombos();
}

void Tnet_frm::SaveMemo(const QPlainTextEdit& memo, bool createTravnet) {
    // PrepareSave gives the folder the dialog opens in. Only the whole text passes true.
    const std::string initialDir = model_.PrepareSave(createTravnet);
    std::string path;
    // A cancelled dialog ends the save silently; only a failed write brings a notice naming the
    // path.
    if (!dialogs_.saveFile("保存", TextFilter, initialDir, path)) return;
    if (!model_.SaveLines(path, MemoLines(memo)))
        dialogs_.notice("", "文件保存失败: " + path);
}

void Tnet_frm::Button2Click() { SaveMemo(*Memo1, true); }
void Tnet_frm::Button6Click() { SaveMemo(*Memo4, false); }
void Tnet_frm::Button14Click() { SaveMemo(*Memo5, false); }

void Tnet_frm::Button3Click() {
    std::string path;
    if (!dialogs_.openFile("打开", TextFilter, model_.ProjectDir, path)) return;
    // Loading a file changes Memo1 and so refills the combos, but the model is not reloaded until
    // "更新↑".
    SetMemo1Lines(LoadListIfExists(path));
}

void Tnet_frm::Button4Click() { Memo1->clear(); }

// The plane observations are extracted from Memo1 into Memo4 without the refusal check used for
// heights.
void Tnet_frm::Button5Click() { SetMemoLines(*Memo4, ReadPlaneObservations(Memo1Lines())); }

void Tnet_frm::Button7Click() {
    // A height difference or distance of letters would be listed as 0.
    const std::string refusal = NetworkTextRefusal(Memo1Lines());
    if (!refusal.empty()) {
        dialogs_.notice("", refusal);
        return;
    }
    // Memo5 changes only when the whole text passed the check.
    SetMemoLines(*Memo5, ReadHeightObservations(Memo1Lines()));
}

// ---- one station ---------------------------------------------------------------------------

void Tnet_frm::ComboBox1Change() {
    // Shows the block of the chosen station in Memo2, then offers its points in all three angle
    // combos with nothing chosen.
    SetMemoLines(*Memo2, TnetFormModel::StationBlock(Memo1Lines(), ToStdString(ComboBox1->currentText())));
    const std::vector<std::string> points = ListStationPoints();
    for (QComboBox* c : {ComboBox3, ComboBox4, ComboBox5}) SetComboItems(*c, points);
}

// Shows the block of ComboBox2's station in Memo3.
void Tnet_frm::ComboBox2Change() {
    SetMemoLines(*Memo3, TnetFormModel::StationBlock(Memo1Lines(), ToStdString(ComboBox2->currentText())));
}

void Tnet_frm::ComboBox1DropDown() {
    // The combo is filled only when it has no items, and then with the point names of the block in
    // Memo2.
    if (ComboBox1->count() == 0) SetComboItems(*ComboBox1, ListStationPoints());
}

// Runs on a change to any of the three angle combos, reading their current texts, which may still
// be empty.
void Tnet_frm::ComboBox5Change() {
    // The block as edited: a direction or distance of letters would be taken as 0.
    const std::string refusal = NetworkTextRefusal(MemoLines(*Memo2));
    if (!refusal.empty()) {
        dialogs_.notice("", refusal);
        return;
    }
    const TangleDistanceTexts t = TnetFormModel::DistancesAndAngle(
        MemoLines(*Memo2), ToStdString(ComboBox3->currentText()),
        ToStdString(ComboBox4->currentText()), ToStdString(ComboBox5->currentText()));
    // Each edit changes only when its value is given, so a value the model could not find leaves
    // the previous text in place.
    if (t.backDistance) Edit8->setText(ToQString(*t.backDistance));
    if (t.sideDistance) Edit11->setText(ToQString(*t.sideDistance));
    if (t.foreDistance) Edit9->setText(ToQString(*t.foreDistance));
    if (t.angle) Edit12->setText(ToQString(*t.angle));
}

// ---- there and back ------------------------------------------------------------------------

void Tnet_frm::FillThereAndBackGrid(bool distanceMode) {
    std::string refusal;
    // The k text from Edit1 and the whole text go to the model; a refusal is shown but does not
    // always stop the fill.
    const auto rows = model_.ThereAndBackRows(distanceMode, ToStdString(Edit1->text()), Memo1Lines(), &refusal);
    if (!refusal.empty()) dialogs_.notice("", refusal);
    // A k that is not read leaves the table as it was; a refused text shows an empty table.
    if (refusal == LevellingKNotNumber) return;
    // The title row stays; its column 6 is set for the mode chosen.
    ClearGrid(*StringGrid1, 1);
    SetCell(*StringGrid1, 0, 6, TnetFormModel::ThereAndBackTitle(distanceMode));
    StringGrid1->setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 7; ++c) SetCell(*StringGrid1, static_cast<int>(i) + 1, c, rows[i][c]);
    WidenColumnsToFit(*StringGrid1);
}

// "高差" lists height differences (false) and "距离" lists distances (true).
void Tnet_frm::RadioButton1Click() { FillThereAndBackGrid(false); }
void Tnet_frm::RadioButton2Click() { FillThereAndBackGrid(true); }

// Gives -1 when no button is checked.
int Tnet_frm::RadioGroup1ItemIndex() const { return radioGroup1Buttons_->checkedId(); }

void Tnet_frm::SetRadioGroup1ItemIndex(int item) {
    // An id with no button is ignored. setChecked fires no idClicked, so the handler is called
    // here to keep Edit1 in step with the grade.
    if (QAbstractButton* b = radioGroup1Buttons_->button(item)) {
        b->setChecked(true);
        RadioGroup1Click();
    }
}

int Tnet_frm::RadioGroup2ItemIndex() const { return radioGroup2Buttons_->checkedId(); }

void Tnet_frm::SetRadioGroup2ItemIndex(int item) {
    // Nothing follows here, because the plane grade is only read when a closure is computed.
    if (QAbstractButton* b = radioGroup2Buttons_->button(item)) b->setChecked(true);
}

void Tnet_frm::RadioGroup1Click() {
    const std::string k = TnetFormModel::LevellingGradeK(RadioGroup1ItemIndex());
    // A grade with no k leaves Edit1 as it was.
    if (!k.empty()) Edit1->setText(ToQString(k));
}

// ---- closure -------------------------------------------------------------------------------

void Tnet_frm::CheckBox1Change() {
    const Qt::CheckState state = CheckBox1->isChecked() ? Qt::Checked : Qt::Unchecked;
    // Checks or unchecks every listed point at once.
    for (int i = 0; i < CKL_pnts->count(); ++i) CKL_pnts->item(i)->setCheckState(state);
}

void Tnet_frm::Button10Click() {
    std::string refusal;
    // The point list is rebuilt even after a refusal, from whatever names the model returned.
    const std::vector<std::string> names = model_.MakeLoopNet(Memo1Lines(), &refusal);
    if (!refusal.empty()) dialogs_.notice("", refusal);
    CKL_pnts->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(ToQString(name), CKL_pnts);
        // Each name is made checkable and starts unchecked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tnet_frm::Button18Click() {
    if (SG_closure->columnCount() < 1) SG_closure->setColumnCount(1);
    // Checked names are appended in list order below any rows already there. Names already in the
    // loop may be added again, since nothing removes duplicates.
    for (int i = 0; i < CKL_pnts->count(); ++i) {
        const QListWidgetItem* item = CKL_pnts->item(i);
        if (item->checkState() != Qt::Checked) continue;
        const int row = SG_closure->rowCount();
        SG_closure->setRowCount(row + 1);
        SetCell(*SG_closure, row, 0, ToStdString(item->text()));
    }
    WidenColumnsToFit(*SG_closure);
}

void Tnet_frm::Button19Click() {
    // currentRow is -1 when no row is current, and then nothing is removed.
    const int row = SG_closure->currentRow();
    if (SG_closure->rowCount() > 0 && row >= 0 && row < SG_closure->rowCount()) SG_closure->removeRow(row);
}

void Tnet_frm::Button17Click() {
    const int row = SG_closure->currentRow();
    // Row 0 cannot move up. The current cell follows the moved row so repeated clicks keep moving
    // it.
    if (row <= 0 || row >= SG_closure->rowCount()) return;
    SwapRows(*SG_closure, row, row - 1);
    SG_closure->setCurrentCell(row - 1, 0);
}

void Tnet_frm::Button8Click() {
    const int row = SG_closure->currentRow();
    // The last row cannot move down.
    if (row < 0 || row + 1 >= SG_closure->rowCount()) return;
    SwapRows(*SG_closure, row, row + 1);
    SG_closure->setCurrentCell(row + 1, 0);
}

// The loop grid has no title row, so every row is cleared.
void Tnet_frm::Button11Click() { ClearGrid(*SG_closure, 0); }

void Tnet_frm::SetClosureVerdict(bool shown, bool within) {
    // The default palette drops the verdict colour.
    if (!shown) {
        Label6->setText(U("<"));
        Label6->setPalette(QPalette());
        Label7->setPalette(QPalette());
        return;
    }
    // The verdict is shown in green with "<" when within the limit, and in red with ">" when not.
    const QColor color = within ? QColor(0, 128, 0) : QColor(255, 0, 0);
    Label6->setText(U(within ? "<" : ">"));
    SetLabelColor(*Label6, color);
    SetLabelColor(*Label7, color);
}

void Tnet_frm::Button9Click() {
    std::vector<std::string> names;
    // The names are taken in grid order, and a cell with no item gives an empty name.
    for (int r = 0; r < SG_closure->rowCount(); ++r) names.push_back(CellText(*SG_closure, r, 0));
    const std::optional<TclosureTexts> closure = model_.Closure(names, RadioGroup2ItemIndex());
    if (!closure) {
        // No closure to show: nothing of an earlier list may stand next to this one.
        for (QLineEdit* e : {Edit2, Edit5, Edit3, Edit4, Edit6}) e->clear();
        SetClosureVerdict(false, false);
        return;
    }
    // The four misclosures and the limit are shown as the model formatted them.
    Edit2->setText(ToQString(closure->fa));
    Edit3->setText(ToQString(closure->fx));
    Edit4->setText(ToQString(closure->fy));
    Edit6->setText(ToQString(closure->fh));
    Edit5->setText(ToQString(closure->limit));
    SetClosureVerdict(true, closure->within);
}
