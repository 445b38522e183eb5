/*
 * Builds and drives a four-page Qt window for instrument parameters: instrument and serial-port
 * settings, an instrument test page, station and stakeout settings, and a prism table. Most
 * handlers follow one pattern. They snapshot the controls into an instrum::TInstrumControls record
 * with ReadControls, hand that record to an instrum function that does the work, and then write
 * the result back with ShowControls or ShowList. Widgets are reached either through member
 * pointers or through findChild by the object names set in BuildLayout, so those names and the
 * handler wiring must stay in step. Row 0 of the prism table holds titles and data starts at row
 * 1. The boxes Edit14, Edit15, Edit16 and Edit18 mirror the current row in both directions,
 * guarded by fillingEdits_ and prismFocused_. FormClose checks the prism table before anything is
 * saved.
 */
#include "instrument/ui/instrumtform.h"
#include "foundation/ui/grid_helpers.h"

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "platform/ui/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The captions are UTF-8 literals, so they are decoded as UTF-8 here rather than with the
// platform's local 8-bit codec.
QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The object name matters: handlers look widgets up by it with findChild, and a missing name
// returns null there. A maxLength of 0 or less keeps Qt's default length limit.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int maxLength = 0)
{
    auto* e = new QLineEdit(Q(text), parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(Q(caption), parent);
    b->setObjectName(name);
    return b;
}

// With an empty item list and selected set to -1, the combo starts with no current item and is
// filled later from settings or the library.
QComboBox* MakeCombo(QWidget* parent, const char* name, bool editable, const std::vector<const char*>& items,
                     int selected)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    for (const char* item : items) c->addItem(Q(item));
    c->setCurrentIndex(selected);
    return c;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, bool checked)
{
    auto* r = new QRadioButton(Q(caption), parent);
    r->setObjectName(name);
    r->setChecked(checked);
    return r;
}

std::string TextOf(const QLineEdit* e)
{
    return ToStdString(e->text());
}

// For an editable combo this is the typed text, which need not be one of its items.
std::string TextOf(const QComboBox* c)
{
    return ToStdString(c->currentText());
}

// The blocker keeps textChanged from reaching handlers such as Edit15Change while the program, not
// the user, sets the text.
void SetQuiet(QLineEdit* e, const std::string& text)
{
    const QSignalBlocker block(e);
    e->setText(ToQString(text));
}

// A matching item is selected when one exists. An editable combo also takes the text when it is
// not an item, for example a typed port name that is not in the list. A non-editable combo with no
// match keeps its previous selection.
void SetQuiet(QComboBox* c, const std::string& text)
{
    const QSignalBlocker block(c);
    const int i = c->findText(ToQString(text));
    if (i >= 0) c->setCurrentIndex(i);
    if (c->isEditable()) c->setEditText(ToQString(text));
}

// Captures both the items and the selection, so ShowList can rebuild the combo exactly; the index
// is -1 when nothing is selected.
instrum::TChoiceList ListOf(const QComboBox* c)
{
    instrum::TChoiceList l;
    for (int i = 0; i < c->count(); ++i) l.items.push_back(ToStdString(c->itemText(i)));
    l.index = c->currentIndex();
    return l;
}

// Rebuilds the combo from scratch with signals blocked. An index outside the new items gives no
// selection; for example, index 5 with three items yields -1.
void ShowList(QComboBox* c, const instrum::TChoiceList& l)
{
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& item : l.items) c->addItem(ToQString(item));
    c->setCurrentIndex(l.index >= 0 && l.index < c->count() ? l.index : -1);
}

// A cell that was never given an item reads as an empty string, so callers never meet a null item.
std::string Cell(const QTableWidget* t, int row, int col)
{
    const QTableWidgetItem* item = t->item(row, col);
    return item ? ToStdString(item->text()) : std::string();
}

// The item is created on demand and handed to the table, which owns it from then on.
void SetCell(QTableWidget* t, int row, int col, const std::string& text)
{
    QTableWidgetItem* item = t->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        t->setItem(row, col, item);
    }
    item->setText(ToQString(text));
}

}  // namespace

// state_ is held by reference, so the shared instrument state must outlive the window. BuildLayout
// runs before WireHandlers because the wiring finds the buttons and boxes by name.
Tinstrumtform::Tinstrumtform(std::string programDir, TInstrumentState& state, TDriverServices services,
                             TDriverCatalog catalog, QWidget* parent)
    : Tform_prj(std::move(programDir), parent), state_(state), services_(services), catalog_(std::move(catalog))
{
    setObjectName("instrumtform");
    setWindowFlag(Qt::Window, true);
    setWindowTitle(Q("仪器参数"));
    BuildLayout();
    WireHandlers();
}

Tinstrumtform::~Tinstrumtform()
{
    // The children and the application outlive this part of the window while it is torn
    // down; nothing they signal may reach its handlers any more.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// ---- layout

void Tinstrumtform::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    auto* book = new QTabWidget(this);
    book->setObjectName("PageControl1");
    outer->addWidget(book);

    // "仪器"
    auto* sheet2 = new QWidget(book);
    sheet2->setObjectName("TabSheet2");
    book->addTab(sheet2, Q("仪器"));
    auto* v2 = new QVBoxLayout(sheet2);

    auto* group1 = new QGroupBox(Q("全站仪 "), sheet2);
    group1->setObjectName("GroupBox1");
    auto* g1 = new QGridLayout(group1);
    maker_ = MakeCombo(group1, "ComboBox7", false, {}, -1);
    model_ = MakeCombo(group1, "ComboBox6", false, {}, -1);
    serial_ = MakeCombo(group1, "ComboBox8", false, {}, -1);
    g1->addWidget(new QLabel(Q("厂家"), group1), 0, 0);
    g1->addWidget(maker_, 0, 1);
    g1->addWidget(new QLabel(Q("型号"), group1), 1, 0);
    g1->addWidget(model_, 1, 1);
    g1->addWidget(new QLabel(Q("编号"), group1), 2, 0);
    g1->addWidget(serial_, 2, 1);
    auto* modeGroup = new QGroupBox(Q("测量模式"), group1);
    modeGroup->setObjectName("RadioGroup2");
    auto* mv = new QVBoxLayout(modeGroup);
    // Button ids equal the mode indices, and modes_->checkedId() is stored as measureMode; the
    // third mode starts checked.
    modes_ = new QButtonGroup(modeGroup);
    modes_->setObjectName("RadioGroup2Items");
    const char* modeCaptions[] = {"手动输入", "自动获取", "自动测量"};
    // modeCaptions has three entries, so ModeCount must not exceed three.
    for (int i = 0; i < instrum::ModeCount; ++i) {
        const QByteArray name = "RadioGroup2Item" + QByteArray::number(i);
        QRadioButton* r = MakeRadio(modeGroup, name.constData(), modeCaptions[i], i == 2);
        modes_->addButton(r, i);
        mv->addWidget(r);
    }
    g1->addWidget(modeGroup, 0, 2, 3, 1);
    prismConstant_ = MakeEdit(group1, "Edit13", "0", 6);
    ppm_ = MakeEdit(group1, "Edit12", "0", 6);
    g1->addWidget(new QLabel(Q("测距加常数(mm)"), group1), 3, 0);
    g1->addWidget(prismConstant_, 3, 1);
    g1->addWidget(new QLabel(Q("乘常数(ppm)"), group1), 4, 0);
    g1->addWidget(ppm_, 4, 1);
    auto* links = new QHBoxLayout;
    links->addWidget(MakeButton(group1, "Button9", "连接"));
    links->addWidget(MakeButton(group1, "Button10", "断开"));
    g1->addLayout(links, 3, 2, 2, 1);
    v2->addWidget(group1);

    auto* group3 = new QGroupBox(Q("通信"), sheet2);
    group3->setObjectName("GroupBox3");
    auto* g3 = new QGridLayout(group3);
    port_ = MakeCombo(group3, "ComboBox5", true, {}, -1);
    // Adds 21 port entries, i from 0 to 20, and selects index 1, the entry built from 1.
    for (int i = 0; i <= 20; ++i) port_->addItem(ToQString("COM" + FloatToStrFmt(i, 0, 0)));
    port_->setCurrentIndex(1);
    // Index 5 selects 19200. The other combos below default to 8 data bits, the first parity entry
    // and 1 stop bit.
    baud_ = MakeCombo(group3, "ComboBox1", true,
                      {"1200", "2400", "4800", "9600", "11520", "19200", "38400", "56000", "57600", "115200", "230400"},
                      5);
    byteSize_ = MakeCombo(group3, "ComboBox2", true, {"7", "8"}, 1);
    // Parity is non-editable and is read and written by index rather than by text, so the order of
    // these three items is part of the settings format.
    parity_ = MakeCombo(group3, "ComboBox3", false, {"无", "奇校验ODD", "偶校验EVEN"}, 0);
    stopBits_ = MakeCombo(group3, "ComboBox4", true, {"1", "2"}, 0);
    timeout_ = MakeEdit(group3, "Edit10", "5");
    const std::pair<const char*, QWidget*> rows[] = {{"端口号", port_},     {"波特率", baud_},
                                                     {"位长", byteSize_},   {"校验", parity_},
                                                     {"停止位", stopBits_}, {"接收延时(秒)", timeout_}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        // Two caption/field pairs share a grid row. For example, r = 3, the parity entry, lands in
        // row 1 with its caption in column 2 and its field in column 3, which leaves rows 0 to 2
        // filled before the label at row 3.
        g3->addWidget(new QLabel(Q(caption), group3), r / 2, (r % 2) * 2);
        g3->addWidget(w, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    lblInst_ = new QLabel(Q("仪器"), group3);
    lblInst_->setObjectName("LblInst");
    // This must follow the assignment of lblInst_, which ShowInstrumentLabel dereferences; the
    // label starts in the disconnected colour.
    ShowInstrumentLabel("仪器", false);
    g3->addWidget(lblInst_, 3, 0, 1, 4);
    v2->addWidget(group3);
    v2->addStretch();

    // "测试"
    auto* sheet3 = new QWidget(book);
    sheet3->setObjectName("TabSheet3");
    book->addTab(sheet3, Q("测试"));
    auto* v3 = new QVBoxLayout(sheet3);
    auto* group4 = new QGroupBox(Q("测试"), sheet3);
    group4->setObjectName("GroupBox4");
    auto* g4 = new QGridLayout(group4);
    auto* kinds = new QHBoxLayout;
    // These five radios share the parent group4, so Qt makes them mutually exclusive, separately
    // from the measurement-mode radios in modeGroup.
    kinds->addWidget(MakeRadio(group4, "RadioButton1", "测角", true));
    kinds->addWidget(MakeRadio(group4, "RadioButton2", "测距", false));
    kinds->addWidget(MakeRadio(group4, "RadioButton4", "倒镜", false));
    kinds->addWidget(MakeRadio(group4, "RadioButton3", "指令", false));
    kinds->addWidget(MakeRadio(group4, "RadioButton5", "批", false));
    g4->addLayout(kinds, 0, 0, 1, 4);
    auto* label11 = new QLabel(Q("指令："), group4);
    label11->setObjectName("Label11");
    // The command caption and box stay hidden until the command radio is checked, as handled by
    // RadioButton3Change.
    label11->hide();
    QLineEdit* edit7 = MakeEdit(group4, "Edit7", "");
    edit7->hide();
    g4->addWidget(label11, 1, 0);
    g4->addWidget(edit7, 1, 1, 1, 3);
    g4->addWidget(new QLabel(Q("结果:"), group4), 2, 0);
    g4->addWidget(MakeEdit(group4, "Edit6", ""), 2, 1, 1, 3);
    g4->addWidget(new QLabel(Q("水平角"), group4), 3, 0);
    g4->addWidget(MakeEdit(group4, "Edit5", ""), 3, 1);
    g4->addWidget(new QLabel(Q("天顶距"), group4), 3, 2);
    g4->addWidget(MakeEdit(group4, "Edit9", ""), 3, 3);
    g4->addWidget(new QLabel(Q("斜距"), group4), 4, 0);
    g4->addWidget(MakeEdit(group4, "Edit11", ""), 4, 1);
    g4->addWidget(MakeButton(group4, "Button11", "测试"), 4, 2);
    g4->addWidget(MakeButton(group4, "Button5", "清空"), 4, 3);
    v3->addWidget(group4);
    // In batch tests each line of this text is passed to RunInstrumentTest as one batch entry.
    memo_ = new QPlainTextEdit(sheet3);
    memo_->setObjectName("Memo1");
    v3->addWidget(memo_, 1);

    // "设置"
    auto* sheet5 = new QWidget(book);
    sheet5->setObjectName("TabSheet5");
    book->addTab(sheet5, Q("设置"));
    auto* v5 = new QVBoxLayout(sheet5);
    auto* group2 = new QGroupBox(Q("测站"), sheet5);
    group2->setObjectName("GroupBox2");
    auto* g2 = new QGridLayout(group2);
    const std::pair<const char*, const char*> station[] = {
        {"X", "Edit1"}, {"Y", "Edit2"}, {"H", "Edit3"}, {"仪器高(m):", "Edit4"}};
    // r is reused as a row counter: the four station rows take rows 0 to 3 and the button goes to
    // row 4.
    r = 0;
    for (const auto& [caption, name] : station) {
        g2->addWidget(new QLabel(Q(caption), group2), r, 0);
        g2->addWidget(MakeEdit(group2, name, ""), r, 1);
        ++r;
    }
    g2->addWidget(MakeButton(group2, "Button3", "设置"), r, 1);
    v5->addWidget(group2);
    auto* group5 = new QGroupBox(Q("后视"), sheet5);
    group5->setObjectName("GroupBox5");
    auto* g5 = new QHBoxLayout(group5);
    g5->addWidget(new QLabel(Q("方向值(d.ms)"), group5));
    g5->addWidget(MakeEdit(group5, "Edit8", "0"));
    g5->addWidget(MakeButton(group5, "Button4", "设置"));
    v5->addWidget(group5);
    auto* group6 = new QGroupBox(Q("放样点坐标"), sheet5);
    group6->setObjectName("GroupBox6");
    auto* g6 = new QGridLayout(group6);
    const std::pair<const char*, const char*> stake[] = {
        {"X", "Edit19"}, {"Y", "Edit20"}, {"H", "Edit21"}, {"点名", "Edit22"}};
    r = 0;
    for (const auto& [caption, name] : stake) {
        g6->addWidget(new QLabel(Q(caption), group6), r, 0);
        g6->addWidget(MakeEdit(group6, name, ""), r, 1);
        ++r;
    }
    g6->addWidget(MakeButton(group6, "Button1", "设置"), r, 1);
    v5->addWidget(group6);
    v5->addStretch();

    // "棱镜库"
    auto* sheet4 = new QWidget(book);
    sheet4->setObjectName("TabSheet4");
    book->addTab(sheet4, Q("棱镜库"));
    auto* v4 = new QVBoxLayout(sheet4);
    auto* panel9 = new QWidget(sheet4);
    panel9->setObjectName("Panel9");
    auto* p9 = new QGridLayout(panel9);
    p9->addWidget(new QLabel(Q("棱镜号"), panel9), 0, 0);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(MakeEdit(panel9, "Edit14", "B"));
    // A pair of arrow buttons steps the prism id in Edit14 through UpDown1Click.
    auto* upDown = new QWidget(panel9);
    upDown->setObjectName("UpDown1");
    auto* ud = new QVBoxLayout(upDown);
    ud->setContentsMargins(0, 0, 0, 0);
    ud->setSpacing(0);
    auto* up = new QToolButton(upDown);
    up->setObjectName("UpDown1Up");
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(upDown);
    down->setObjectName("UpDown1Down");
    down->setArrowType(Qt::DownArrow);
    ud->addWidget(up);
    ud->addWidget(down);
    idRow->addWidget(upDown);
    p9->addLayout(idRow, 0, 1);
    p9->addWidget(new QLabel(Q("纵向(加常数)"), panel9), 1, 0);
    p9->addWidget(MakeEdit(panel9, "Edit15", "0"), 1, 1);
    p9->addWidget(new QLabel(Q("横向"), panel9), 2, 0);
    p9->addWidget(MakeEdit(panel9, "Edit16", "0"), 2, 1);
    // The vertical correction caption and box are hidden like column 3 of the table; FormClose
    // shows them only when a vertical value is refused.
    QLabel* verticalCaption = new QLabel(Q("竖向"), panel9);
    verticalCaption->setObjectName("Edit18Caption");
    verticalCaption->hide();
    QLineEdit* edit18 = MakeEdit(panel9, "Edit18", "0");
    edit18->hide();
    p9->addWidget(verticalCaption, 3, 0);
    p9->addWidget(edit18, 3, 1);
    p9->addWidget(new QLabel(Q("(单位均为mm)"), panel9), 4, 0, 1, 2);
    auto* rowButtons = new QHBoxLayout;
    const std::tuple<const char*, const char*, const char*> buttons[] = {{"Button18", "+", "增加目标点"},
                                                                         {"Button19", "-", "删除目标点"},
                                                                         {"Button17", "↑", "上移目标点"},
                                                                         {"Button8", "↓", "下移目标点"}};
    for (const auto& [name, caption, hint] : buttons) {
        QPushButton* b = MakeButton(panel9, name, caption);
        b->setToolTip(Q(hint));
        rowButtons->addWidget(b);
    }
    p9->addLayout(rowButtons, 5, 0, 1, 2);
    v4->addWidget(panel9);

    // Row 0 carries the titles with flags that only enable them, so they cannot be selected or
    // edited. Row 1 is an empty data row, so the table always starts with one prism line.
    prisms_ = new QTableWidget(2, 4, sheet4);
    prisms_->setObjectName("SGRD_prism");
    prisms_->horizontalHeader()->hide();
    prisms_->verticalHeader()->hide();
    const char* titles[] = {"棱镜号", "纵向改正数", "横向改正数", "竖向改正数"};
    for (int c = 0; c < 4; ++c) {
        auto* title = new QTableWidgetItem(Q(titles[c]));
        title->setFlags(Qt::ItemIsEnabled);
        prisms_->setItem(0, c, title);
    }
    for (int c = 0; c < 4; ++c) SetCell(prisms_, 1, c, "");
    prisms_->setColumnWidth(0, 40);
    // Hidden to match the hidden Edit18; hidden values are still read, swapped and saved with
    // their row.
    prisms_->setColumnHidden(3, true);
    prisms_->setSelectionBehavior(QAbstractItemView::SelectRows);
    prisms_->setSelectionMode(QAbstractItemView::SingleSelection);
    v4->addWidget(prisms_, 1);

    resize(360, 420);
}

void Tinstrumtform::WireHandlers()
{
    // findChild returns null for an unknown name, so each name here must match one given in
    // BuildLayout.
    const auto click = [this](const char* name, void (Tinstrumtform::*handler)()) {
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, handler);
    };
    // activated is emitted only for user choices, not for setCurrentIndex, so refilling these
    // combos in code does not start the library lookups again.
    connect(maker_, &QComboBox::activated, this, &Tinstrumtform::ComboBox7Change);
    connect(model_, &QComboBox::activated, this, &Tinstrumtform::ComboBox6Change);
    connect(serial_, &QComboBox::activated, this, &Tinstrumtform::ComboBox8Change);
    connect(modes_, &QButtonGroup::idClicked, this, &Tinstrumtform::RadioGroup2Click);
    click("Button9", &Tinstrumtform::Button9Click);
    click("Button10", &Tinstrumtform::Button10Click);
    click("Button11", &Tinstrumtform::Button11Click);
    click("Button5", &Tinstrumtform::Button5Click);
    click("Button3", &Tinstrumtform::Button3Click);
    click("Button4", &Tinstrumtform::Button4Click);
    click("Button1", &Tinstrumtform::Button1Click);
    click("Button17", &Tinstrumtform::Button17Click);
    click("Button8", &Tinstrumtform::Button8Click);
    click("Button18", &Tinstrumtform::Button18Click);
    click("Button19", &Tinstrumtform::Button19Click);
    // toggled fires both on check and on uncheck, and RadioButton3Change reads the current state,
    // so the command box hides again when another kind is chosen.
    connect(findChild<QRadioButton*>("RadioButton3"), &QRadioButton::toggled, this,
            &Tinstrumtform::RadioButton3Change);
    // Any of the four boxes triggers Edit15Change, which copies all four into the current row.
    for (const char* name : {"Edit14", "Edit15", "Edit16", "Edit18"})
        connect(findChild<QLineEdit*>(name), &QLineEdit::textChanged, this, &Tinstrumtform::Edit15Change);
    connect(findChild<QToolButton*>("UpDown1Up"), &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(findChild<QToolButton*>("UpDown1Down"), &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    // While the table's signals are blocked, selection moves made by the code do not refill the
    // boxes.
    connect(prisms_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SGRD_prismSelection(row); });
    // Tracks through the whole application whether focus is in the table, for prismFocused_.
    connect(qApp, &QApplication::focusChanged, this, &Tinstrumtform::OnFocusChanged);
}

// ---- controls

instrum::TInstrumControls Tinstrumtform::ReadControls() const
{
    // heldDistanceWait_ and heldFullTurnTime_ have no widgets. They travel through the record
    // unchanged, so a read-modify-show round trip keeps them. measureMode is -1 when no mode is
    // checked.
    instrum::TInstrumControls c;
    c.maker = ListOf(maker_);
    c.model = ListOf(model_);
    c.serial = ListOf(serial_);
    c.measureMode = modes_->checkedId();
    c.prismConstant = TextOf(prismConstant_);
    c.ppm = TextOf(ppm_);
    c.heldDistanceWait = heldDistanceWait_;
    c.heldFullTurnTime = heldFullTurnTime_;
    c.port = TextOf(port_);
    c.baud = TextOf(baud_);
    c.byteSize = TextOf(byteSize_);
    c.parity = parity_->currentIndex();
    c.stopBits = TextOf(stopBits_);
    c.replyTimeout = TextOf(timeout_);
    return c;
}

void Tinstrumtform::ShowControls(const instrum::TInstrumControls& c)
{
    ShowList(maker_, c.maker);
    ShowList(model_, c.model);
    ShowList(serial_, c.serial);
    // An out-of-range mode has no button, so the previous check stays; the blocker keeps
    // RadioGroup2Click from changing the driver.
    if (QAbstractButton* b = modes_->button(c.measureMode)) {
        const QSignalBlocker block(modes_);
        b->setChecked(true);
    }
    SetQuiet(prismConstant_, c.prismConstant);
    SetQuiet(ppm_, c.ppm);
    heldDistanceWait_ = c.heldDistanceWait;
    heldFullTurnTime_ = c.heldFullTurnTime;
    SetQuiet(port_, c.port);
    SetQuiet(baud_, c.baud);
    SetQuiet(byteSize_, c.byteSize);
    {
        const QSignalBlocker block(parity_);
        // An out-of-range parity clears the selection instead of picking a wrong entry.
        parity_->setCurrentIndex(c.parity >= 0 && c.parity < parity_->count() ? c.parity : -1);
    }
    SetQuiet(stopBits_, c.stopBits);
    SetQuiet(timeout_, c.replyTimeout);
}

std::vector<TPrismLine> Tinstrumtform::PrismRows() const
{
    std::vector<TPrismLine> rows;
    // Table row r becomes element r - 1; the title row is skipped.
    for (int r = 1; r < prisms_->rowCount(); ++r)
        rows.push_back(TPrismLine{Cell(prisms_, r, 0), Cell(prisms_, r, 1), Cell(prisms_, r, 2), Cell(prisms_, r, 3)});
    return rows;
}

void Tinstrumtform::ShowPrismRows(const std::vector<TPrismLine>& rows)
{
    const QSignalBlocker block(prisms_);
    // One row more than the data for the title row, so an empty vector leaves only the titles.
    // Kept rows are overwritten cell by cell.
    prisms_->setRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 1; r < prisms_->rowCount(); ++r) {
        const TPrismLine& p = rows[static_cast<std::size_t>(r - 1)];
        SetCell(prisms_, r, 0, p.id);
        SetCell(prisms_, r, 1, p.longitudinal);
        SetCell(prisms_, r, 2, p.transverse);
        SetCell(prisms_, r, 3, p.vertical);
    }
    WidenColumnsToFit(*prisms_);
}

void Tinstrumtform::ShowInstrumentLabel(const std::string& text, bool connected)
{
    lblInst_->setText(ToQString(text));
    // Green text when connected, red otherwise.
    lblInst_->setStyleSheet(connected ? "color: #008000; background-color: #ffffff;"
                                      : "color: #ff0000; background-color: #ffffff;");
}

// ---- the base window's operations

void Tinstrumtform::FormCreate()
{
    // The base class is set up first. portKeeping_ is derived from the controls as they stand
    // after the current instrument is selected and is passed to every later
    // ChooseLibraryInstrument.
    Tform_prj::FormCreate();
    if (Driver()) SelectCurrentInstrument();
    portKeeping_ = instrum::PortKeepingOf(ReadControls());
}

bool Tinstrumtform::FormClose()
{
    // The table is taken here, into the settings file and the shared prism list: a
    // correction that is no number keeps the window open on its cell, nothing written.
    if (const auto refusal = instrum::PrismTableRefusal(PrismRows())) {
        if (services_.dialogs) services_.dialogs->notice("", refusal->notice);
        // The vertical correction is hidden; it can only be mended where it shows.
        if (refusal->column == 3) {
            prisms_->setColumnHidden(3, false);
            findChild<QLabel*>("Edit18Caption")->show();
            findChild<QLineEdit*>("Edit18")->show();
        }
        prisms_->setCurrentCell(refusal->row, refusal->column);
        return false;
    }
    Tform_prj::FormClose();
    SaveToInstrumentLibrary();
    RebuildPrismList();
    return true;
}

void Tinstrumtform::OnSettingsNotWritten(const std::string& path)
{
    if (services_.dialogs) services_.dialogs->notice("", "保存设置文件失败！\r" + path);
}

// This window has no project: auto-open is off, the project strings are empty and OpenProject
// ignores its argument.
bool Tinstrumtform::GetAutoOpen()
{
    return false;
}

std::string Tinstrumtform::GetProjectPath()
{
    return {};
}

std::string Tinstrumtform::GetProjectName()
{
    return {};
}

std::string Tinstrumtform::GetKindTitle()
{
    return {};
}

void Tinstrumtform::OpenProject(const std::string&) {}

std::vector<std::string> Tinstrumtform::GetSettingsLines()
{
    // The settings text combines the controls, the driver, which may be null, and every data row
    // of the table.
    return instrum::GetSettingsLines(ReadControls(), Driver(), PrismRows());
}

std::string Tinstrumtform::GetSettingsFileName()
{
    return InstParamFileName;
}

void Tinstrumtform::LoadSettings()
{
    bool fromFile = false;
    bool unreadable = false;
    // fromFile and unreadable are reported separately. An unreadable file triggers
    // KeepUnreadSettings and a notice. Any case that is not a file read discards the lines, so the
    // current control values act as defaults.
    std::vector<std::string> lines = ReadInstParamLines(ProgramDir(), &fromFile, &unreadable);
    if (unreadable) {
        // The window shows its defaults; the file keeps the user's prisms and port.
        KeepUnreadSettings();
        if (services_.dialogs) services_.dialogs->notice("", SettingsUnreadableNotice + SettingsFilePath());
    }
    if (!fromFile) lines.clear();
    // The controls as shown are passed in as defaults; instrum::LoadSettings overwrites what the
    // lines supply and reports refused values as text.
    instrum::TInstrumControls c = ReadControls();
    std::string refused;
    const auto rows = instrum::LoadSettings(c, lines, ProgramDir(), &refused);
    ShowControls(c);
    if (!refused.empty() && services_.dialogs) services_.dialogs->notice("", refused);
    if (!rows) return;
    {
        // fillingEdits_ stops Edit15Change from writing these boxes into whichever row is current.
        // A returned row list must hold at least one row, since front() is read.
        fillingEdits_ = true;
        const TPrismLine& first = rows->front();
        findChild<QLineEdit*>("Edit14")->setText(ToQString(first.id));
        findChild<QLineEdit*>("Edit15")->setText(ToQString(first.longitudinal));
        findChild<QLineEdit*>("Edit16")->setText(ToQString(first.transverse));
        findChild<QLineEdit*>("Edit18")->setText(ToQString(first.vertical));
        fillingEdits_ = false;
    }
    ShowPrismRows(*rows);
}

// ---- further operations

std::string Tinstrumtform::BuildPortLine()
{
    // Built from a fresh snapshot, so it reflects any edits made since the last read.
    return instrum::BuildPortLine(ReadControls());
}

std::string Tinstrumtform::BuildInstrumentLine()
{
    return instrum::BuildInstrumentLine(ReadControls(), Driver());
}

bool Tinstrumtform::SaveToInstrumentLibrary()
{
    // Notices are shown for a library file that could not be read or written, but only the written
    // flag is returned to the caller.
    const instrum::TLibrarySave out =
        instrum::SaveToInstrumentLibrary(ProgramDir(), Driver(), BuildInstrumentLine(), BuildPortLine());
    // Told like the settings file: the window closes all the same.
    if (services_.dialogs && !out.unreadable.empty())
        services_.dialogs->notice("", instrum::InstLibUnreadableNotice + out.unreadable);
    if (services_.dialogs && !out.unwritten.empty())
        services_.dialogs->notice("", instrum::InstLibFailedNotice + out.unwritten);
    return out.written;
}

TarrString Tinstrumtform::ListLibrarySerials()
{
    // The :: prefix calls the free function of the same name, not this member, which would call
    // itself.
    return ::ListLibrarySerials(ProgramDir(), TextOf(maker_), TextOf(model_));
}

int Tinstrumtform::FindInLibrary()
{
    // The library file is read only if it exists; the match uses the maker, model and serial texts
    // as shown.
    return ::FindInLibrary(LoadListIfExists(JoinPath(ProgramDir(), InstLibFileName, "")), TextOf(maker_),
                           TextOf(model_), TextOf(serial_));
}

bool Tinstrumtform::LoadFromLibrary()
{
    instrum::TInstrumControls c = ReadControls();
    std::string refused;
    // When the choice is refused, the controls keep their values and only the refusal text, if
    // any, is shown.
    if (!instrum::ChooseLibraryInstrument(c, ProgramDir(), portKeeping_, &refused)) {
        if (!refused.empty() && services_.dialogs) services_.dialogs->notice("", refused);
        return false;
    }
    ShowControls(c);
    return true;
}

void Tinstrumtform::FillModelCombo()
{
    instrum::TInstrumControls c = ReadControls();
    // Only the model combo is rewritten from the result; other changes to c are dropped.
    instrum::FillModelCombo(c);
    ShowList(model_, c.model);
}

void Tinstrumtform::FillSerialCombo()
{
    instrum::TInstrumControls c = ReadControls();
    instrum::FillSerialCombo(c, ProgramDir());
    ShowList(serial_, c.serial);
}

void Tinstrumtform::SelectCurrentInstrument()
{
    if (!Driver()) return;
    instrum::TInstrumControls c = ReadControls();
    // Modifies the snapshot against the driver and library, then shows all of it.
    instrum::SelectCurrentInstrument(c, *Driver(), ProgramDir());
    ShowControls(c);
}

void Tinstrumtform::RebuildPrismList()
{
    // Rewrites the shared prism names and corrections in state_ from the table's data rows.
    instrum::RebuildPrismList(PrismRows(), state_.PrismNames, state_.PrismCorrections);
}

// ---- handlers: instrument page

void Tinstrumtform::ComboBox7Change()
{
    // Models are refilled first because FillSerialCombo takes a fresh snapshot, so it sees the new
    // model selection.
    FillModelCombo();
    FillSerialCombo();
}

void Tinstrumtform::ComboBox6Change()
{
    FillSerialCombo();
}

void Tinstrumtform::ComboBox8Change()
{
    // A blank serial is not looked up in the library.
    if (IsBlankText(TextOf(serial_))) return;
    LoadFromLibrary();
}

void Tinstrumtform::RadioGroup2Click(int index)
{
    // Ids outside 0 to ModeCount - 1 are ignored before the narrowing cast to the driver's
    // byte-sized MeasureMode.
    if (Driver() && index >= 0 && index < instrum::ModeCount) Driver()->MeasureMode = static_cast<std::uint8_t>(index);
}

void Tinstrumtform::Button9Click()
{
    instrum::TInstrumControls c = ReadControls();
    // Connect may change c, which is why the serial list is shown again. A run that did not start
    // shows only its error.
    const instrum::TConnectOutcome r = instrum::Connect(c, state_, services_, catalog_);
    if (!r.started) {
        if (services_.dialogs) services_.dialogs->notice("", r.error);
        return;
    }
    ShowList(serial_, c.serial);
    SetQuiet(findChild<QLineEdit*>("Edit6"), r.resultText);
    ShowInstrumentLabel(r.labelText, r.connected);
}

void Tinstrumtform::Button10Click()
{
    const instrum::TDisconnectOutcome r = instrum::Disconnect(state_);
    if (!r.done) return;
    SetQuiet(findChild<QLineEdit*>("Edit6"), r.resultText);
    // The label text stays and only its colour changes: red after a successful disconnect, green
    // when it failed and the instrument is still linked.
    ShowInstrumentLabel(ToStdString(lblInst_->text()), !r.ok);
}

// ---- handlers: test page

void Tinstrumtform::Button11Click()
{
    TTheodoliteServer* d = Driver();
    if (!d) return;
    // The kind follows the first checked radio in this order; with none checked, no test runs.
    instrum::TTestKind kind = instrum::TTestKind::Angles;
    if (findChild<QRadioButton*>("RadioButton1")->isChecked())
        kind = instrum::TTestKind::Angles;
    else if (findChild<QRadioButton*>("RadioButton2")->isChecked())
        kind = instrum::TTestKind::Distance;
    else if (findChild<QRadioButton*>("RadioButton4")->isChecked())
        kind = instrum::TTestKind::Face;
    else if (findChild<QRadioButton*>("RadioButton3")->isChecked())
        kind = instrum::TTestKind::Command;
    else if (findChild<QRadioButton*>("RadioButton5")->isChecked())
        kind = instrum::TTestKind::Batch;
    else
        return;
    // The memo lines and the command box are both passed every time; which one is used depends on
    // the kind.
    const std::vector<std::string> batch = SplitLines(ToStdString(memo_->toPlainText()));
    ShowTestResult(instrum::RunInstrumentTest(*d, kind, TextOf(findChild<QLineEdit*>("Edit7")), batch));
}

void Tinstrumtform::ShowTestResult(const instrum::TTestResult& r)
{
    SetQuiet(findChild<QLineEdit*>("Edit6"), r.reply);
    SetQuiet(findChild<QLineEdit*>("Edit5"), r.hz);
    SetQuiet(findChild<QLineEdit*>("Edit9"), r.v);
    SetQuiet(findChild<QLineEdit*>("Edit11"), r.slope);
}

void Tinstrumtform::RadioButton3Change()
{
    const bool command = findChild<QRadioButton*>("RadioButton3")->isChecked();
    findChild<QLabel*>("Label11")->setVisible(command);
    findChild<QLineEdit*>("Edit7")->setVisible(command);
}

void Tinstrumtform::Button5Click()
{
    // Clears the command and result boxes; the batch memo is left as it is.
    for (const char* name : {"Edit7", "Edit6", "Edit5", "Edit9", "Edit11"}) findChild<QLineEdit*>(name)->clear();
}

// ---- handlers: station page

void Tinstrumtform::Button3Click()
{
    TTheodoliteServer* d = Driver();
    if (!d) return;
    // Each box is parsed with StrToFloatSafe. The station is X, Y and H from Edit1 to Edit3, with
    // the instrument height from Edit4.
    const auto num = [this](const char* name) { return StrToFloatSafe(TextOf(findChild<QLineEdit*>(name))); };
    d->SetStation(coor_3{num("Edit1"), num("Edit2"), num("Edit3")}, num("Edit4"));
}

void Tinstrumtform::Button4Click()
{
    TTheodoliteServer* d = Driver();
    if (!d) return;
    // The backsight direction is typed as a d.ms number and converted to radians by DmsToRad
    // before it reaches the driver.
    d->SetOrientation(DmsToRad(StrToFloatSafe(TextOf(findChild<QLineEdit*>("Edit8")))));
}

void Tinstrumtform::Button1Click()
{
    TTheodoliteServer* d = Driver();
    if (!d) return;
    const auto num = [this](const char* name) { return StrToFloatSafe(TextOf(findChild<QLineEdit*>(name))); };
    // The point name comes from Edit22 and the coordinates from Edit19 to Edit21.
    d->SetStakeoutPoint(TextOf(findChild<QLineEdit*>("Edit22")), coor_3{num("Edit19"), num("Edit20"), num("Edit21")});
}

// ---- handlers: prism table

void Tinstrumtform::SwapPrismRows(int a, int b)
{
    // Every column is swapped, including the hidden one. The blocker stays alive through
    // setCurrentCell, so the selection follows the moved row without refilling the boxes.
    const QSignalBlocker block(prisms_);
    for (int c = 0; c < prisms_->columnCount(); ++c) {
        const std::string t = Cell(prisms_, a, c);
        SetCell(prisms_, a, c, Cell(prisms_, b, c));
        SetCell(prisms_, b, c, t);
    }
    prisms_->setCurrentCell(b, prisms_->currentColumn() >= 0 ? prisms_->currentColumn() : 0);
}

void Tinstrumtform::Button17Click()
{
    const int row = prisms_->currentRow();
    // Row 1 is the top data row and cannot move above the titles; for example, row 2 swaps with
    // row 1.
    if (row > 1) SwapPrismRows(row, row - 1);
}

void Tinstrumtform::Button8Click()
{
    const int row = prisms_->currentRow();
    // Row -1 (no selection) and the last row cannot move down.
    if (row >= 1 && row < prisms_->rowCount() - 1) SwapPrismRows(row, row + 1);
}

void Tinstrumtform::Button18Click()
{
    // The new row goes after the last one. Its id is stepped from Edit14 and its corrections are
    // copied from the previous last data row, or left blank when only the title row exists.
    const int last = prisms_->rowCount() - 1;
    const int added = last + 1;
    {
        const QSignalBlocker block(prisms_);
        prisms_->setRowCount(added + 1);
        QLineEdit* id = findChild<QLineEdit*>("Edit14");
        SetCell(prisms_, added, 0, NextPointName(TextOf(id), +1));
        for (int c = 1; c < 4; ++c) SetCell(prisms_, added, c, last >= 1 ? Cell(prisms_, last, c) : std::string());
    }
    // Outside the blocker, so SGRD_prismSelection fills the boxes from the new row; setting Edit14
    // afterwards then writes all four boxes back into it.
    prisms_->setCurrentCell(added, 0);
    findChild<QLineEdit*>("Edit14")->setText(ToQString(Cell(prisms_, added, 0)));
}

void Tinstrumtform::Button19Click()
{
    const int row = prisms_->currentRow();
    // At least one data row always remains, and the title row or no selection (-1) is never
    // removed.
    if (prisms_->rowCount() - 1 <= 1 || row < 1) return;
    prisms_->removeRow(row);
    // A data row stays selected, so "-" can be pressed again.
    prisms_->setCurrentCell(std::min(row, prisms_->rowCount() - 1), 0);
}

void Tinstrumtform::Edit15Change()
{
    // Nothing is written back while the boxes are being filled from a row or while focus is in the
    // table; otherwise each keystroke rewrites all four cells of the current row.
    if (fillingEdits_ || prismFocused_) return;
    const int row = prisms_->currentRow();
    if (row < 1 || row >= prisms_->rowCount()) return;
    const QSignalBlocker block(prisms_);
    const char* names[] = {"Edit14", "Edit15", "Edit16", "Edit18"};
    for (int c = 0; c < 4; ++c) SetCell(prisms_, row, c, TextOf(findChild<QLineEdit*>(names[c])));
}

void Tinstrumtform::UpDown1Click(bool up)
{
    QLineEdit* id = findChild<QLineEdit*>("Edit14");
    if (up) {
        id->setText(ToQString(NextPointName(TextOf(id), +1)));
        return;
    }
    // A blank id going down is first seeded with Z and then stepped back with NextPointName.
    if (IsBlankText(TextOf(id))) id->setText("Z");
    id->setText(ToQString(NextPointName(TextOf(id), -1)));
}

void Tinstrumtform::SGRD_prismSelection(int row)
{
    // Ignores the title row and the -1 that means no current cell.
    if (row < 1 || row >= prisms_->rowCount()) return;
    // Copying the row into the boxes must not write the half-copied boxes back into it.
    fillingEdits_ = true;
    const char* names[] = {"Edit14", "Edit15", "Edit16", "Edit18"};
    for (int c = 0; c < 4; ++c) findChild<QLineEdit*>(names[c])->setText(ToQString(Cell(prisms_, row, c)));
    fillingEdits_ = false;
}

void Tinstrumtform::OnFocusChanged(QWidget*, QWidget* now)
{
    // now is null when focus leaves the application. isAncestorOf also counts widgets inside the
    // table, such as a cell editor.
    prismFocused_ = now && (now == prisms_ || prisms_->isAncestorOf(now));
}
