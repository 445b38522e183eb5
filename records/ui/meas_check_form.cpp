/*
 * Builds and drives the station check dialog: a tab book whose grids mirror the grids of the check
 * session (session_), a set page with editors for the shown set, and memos for the station text
 * and the re-measure tasks. The widgets only show and forward. Clicks and edits go to session_
 * methods, which answer with a change flag, an optional result or a refusal text, and the dialog
 * then redraws the cells or grids concerned. RunCheck hands Memo1's lines to the session and
 * redraws everything. Values shown in editors are set either with signals blocked or on boxes that
 * listen only to clicks, so showing a value never reaches the session as an edit.
 */
#include "records/ui/meas_check_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/field_split.h"
#include "foundation/paths.h"
#include "foundation/ui/grid_helpers.h"
#include "platform/ui/qt_text.h"
#include "records/station_file_writer.h"

namespace {

// Each item keeps its status byte under this role, so painting reads it from the item without
// asking the session.
constexpr int StatusRole = Qt::UserRole;

QColor ToQColor(TStatusColor c) { return QColor(c.red, c.green, c.blue); }

// The cell text in the colour the window gives it, over the usual cell background.
class StatusCellDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, which deletes it; it holds references to the form and the grid, so it
    // must not outlive them.
    StatusCellDelegate(const Tmeaschk_frm& form, QTableWidget& grid, bool twoCInSet)
        : QStyledItemDelegate(&grid), form_(form), grid_(grid), twoCInSet_(twoCInSet)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        const int row = index.row();
        // The within-set grid draws only its outliers itself (sgrd_2c1DrawCell).
        if (twoCInSet_ && !(form_.Limits().twoCInSetLimit != 0 && !(col == 0 && row == 0)
                            && index.data(StatusRole).toInt() == StatusDiscarded)) {
            // In the within-set 2C grid, only a discarded cell other than the corner, under a
            // nonzero limit, gets the custom painting; every other cell there is drawn the default
            // way.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text cleared the style draws only background, focus and selection;
        // PaintCellText then draws the text in the colour that CellTextColor picks.
        opt.text.clear();
        const QWidget* w = opt.widget;
        // Without a widget there is no style, and only the text is painted.
        QStyle* style = w ? w->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        PaintCellText(grid_, *painter, col, row, form_.CellTextColor(grid_, col, row));
    }

private:
    const Tmeaschk_frm& form_;
    QTableWidget& grid_;
    bool twoCInSet_;
};

QTableWidget* MakeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    // Headers are hidden: row 0 and column 0 of the data serve as headings, which ShowGrid shades.
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setDefaultSectionSize(72);
    return g;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, bool checked)
{
    auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // With autoDefault off, Enter in a line edit such as the instrument height does not press this
    // button.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, const char* color = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    if (color)
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(color)));
    return l;
}

// A page holding an optional "重测" box above its grid.
QWidget* GridPage(QTabWidget* book, const char* caption, QCheckBox** box, const char* boxName, QTableWidget** grid,
                  const char* gridName)
{
    auto* page = new QWidget(book);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    if (box) {
        *box = MakeCheck(page, boxName, "重测", false);
        v->addWidget(*box);
    }
    *grid = MakeGrid(page, gridName);
    // Stretch 1 gives the grid the page's spare height.
    v->addWidget(*grid, 1);
    book->addTab(page, QString::fromUtf8(caption));
    return page;
}

}  // namespace

Tmeaschk_frm::Tmeaschk_frm(TStationCheckState& state, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(state), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("measchk_frm"));
    setWindowTitle(QStringLiteral("测站数据检查"));
    // The dialog deletes itself on close, so no caller may use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // BuildLayout must run first, because ConnectMarks and the lines below use the widgets it
    // creates.
    BuildLayout();
    ConnectMarks();
    {
        // The switch of an earlier check shows as it stands; showing it changes nothing.
        const QSignalBlocker block(CheckBox6);
        // Only the value 1 counts as checked.
        CheckBox6->setChecked(session_.State().AddToCurrentSet == 1);
    }
    ShowAllGrids();
    resize(480, 560);
}

Tmeaschk_frm::~Tmeaschk_frm() = default;

void Tmeaschk_frm::BuildLayout()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);

    // "方向值"
    auto* dirPage = new QWidget(PageControl1);
    auto* dirLayout = new QVBoxLayout(dirPage);
    dirLayout->setContentsMargins(0, 0, 0, 0);
    directionPages_ = new QTabWidget(dirPage);
    directionPages_->setObjectName(QStringLiteral("PageControl2"));
    dirLayout->addWidget(directionPages_);
    PageControl1->addTab(dirPage, QStringLiteral("方向值"));

    QTableWidget* g = nullptr;
    twoCInSetPage_ = GridPage(directionPages_, "方向间2C", nullptr, nullptr, &g, "sgrd_2c1");
    // grids_ is indexed by TCheckGridId; every slot must be filled before the delegate loop at the
    // end of BuildLayout, which uses each one.
    grids_[int(TCheckGridId::TwoCInSet)] = g;
    {
        auto* row = new QHBoxLayout;
        auto* btn = MakeButton(twoCInSetPage_, "btn_cfgRpt2C1", "重测最末测回");
        chk_rpt2C1 = MakeCheck(twoCInSetPage_, "chk_rpt2C1", "重测", false);
        for (QWidget* w : {static_cast<QWidget*>(btn), static_cast<QWidget*>(chk_rpt2C1)}) {
            // Disabled and hidden, yet still created, since ConnectMarks connects chk_rpt2C1 and
            // needs it to exist.
            w->setEnabled(false);
            w->setVisible(false);
            row->addWidget(w);
        }
        // The cast holds because GridPage gave the page a QVBoxLayout; index 0 puts the row above
        // the grid.
        static_cast<QVBoxLayout*>(twoCInSetPage_->layout())->insertLayout(0, row);
        connect(btn, &QPushButton::clicked, this, &Tmeaschk_frm::btn_cfgRpt2C1Click);
    }
    GridPage(directionPages_, "测回间2C", &chk_rpt2C, "chk_rpt2C", &g, "sgrd_2c");
    grids_[int(TCheckGridId::TwoCBetweenSets)] = g;
    GridPage(directionPages_, "测回方向", &chk_rptDir, "chk_rptDir", &g, "sgrd_dir");
    grids_[int(TCheckGridId::Directions)] = g;
    {
        auto* page = new QWidget(directionPages_);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        v->addWidget(MakeLabel(page, "根据当前数据状态和限差分析"));
        auto* row = new QHBoxLayout;
        auto* confirm = MakeButton(page, "btn_CfgRptDir1", "(确认)补测任务");
        row->addWidget(confirm);
        row->addWidget(MakeLabel(page, "确认后更新数据才有效"));
        row->addStretch(1);
        v->addLayout(row);
        auto* row2 = new QHBoxLayout;
        CheckBox6 = MakeCheck(page, "CheckBox6", "添加补测任务", false);
        row2->addWidget(CheckBox6);
        row2->addWidget(MakeLabel(page, "添加到当前测回任务中"));
        row2->addStretch(1);
        v->addLayout(row2);
        Memo2 = new QPlainTextEdit(page);
        Memo2->setObjectName(QStringLiteral("Memo2"));
        v->addWidget(Memo2, 1);
        directionPages_->addTab(page, QStringLiteral("任务"));
        connect(confirm, &QPushButton::clicked, this, &Tmeaschk_frm::btn_CfgRptDirClick);
        connect(CheckBox6, &QCheckBox::toggled, this, &Tmeaschk_frm::CheckBox6Change);
    }

    // "天顶距离"
    auto* zenPage = new QWidget(PageControl1);
    auto* zenLayout = new QVBoxLayout(zenPage);
    zenLayout->setContentsMargins(0, 0, 0, 0);
    auto* zenPages = new QTabWidget(zenPage);
    zenPages->setObjectName(QStringLiteral("PageControl3"));
    zenLayout->addWidget(zenPages);
    PageControl1->addTab(zenPage, QStringLiteral("天顶距离"));
    GridPage(zenPages, "指标差", &chk_rptZi, "chk_rptZi", &g, "sgrd_Zi");
    grids_[int(TCheckGridId::IndexErrors)] = g;
    GridPage(zenPages, "天顶距", &chk_rptZ, "chk_rptZ", &g, "sgrd_Z");
    grids_[int(TCheckGridId::Zeniths)] = g;
    GridPage(zenPages, "斜距", &chk_rptDist, "chk_rptDist", &g, "sgrd_D");
    grids_[int(TCheckGridId::Distances)] = g;
    {
        QWidget* page = GridPage(zenPages, "平距", nullptr, nullptr, &g, "sgrd_plane");
        grids_[int(TCheckGridId::HorizDistances)] = g;
        auto* update = MakeButton(page, "Button6", "更新");
        // This uses the same cast as above; index 0 places the button above the grid.
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, update, 0, Qt::AlignLeft);
        connect(update, &QPushButton::clicked, this, &Tmeaschk_frm::Button6Click);
    }
    GridPage(zenPages, "高差", nullptr, nullptr, &g, "sgrd_height");
    grids_[int(TCheckGridId::HeightDiffs)] = g;

    // "原始数据"
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        auto* row = new QHBoxLayout;
        row->addWidget(MakeLabel(page, "测回"));
        UpDown1 = new QSpinBox(page);
        UpDown1->setObjectName(QStringLiteral("UpDown1"));
        // The range stays 1 to 1 until UpDown1Changing widens it after a check.
        UpDown1->setRange(1, 1);
        UpDown1->setValue(1);
        if (auto* edit = UpDown1->findChild<QLineEdit*>())
            edit->setObjectName(QStringLiteral("Edit2"));
        row->addWidget(UpDown1);
        CheckBox1 = MakeCheck(page, "CheckBox1", "测回作废", false);
        CheckBox2 = MakeCheck(page, "CheckBox2", "观测值作废", false);
        row->addWidget(CheckBox1);
        row->addWidget(CheckBox2);
        row->addStretch(1);
        v->addLayout(row);
        auto* row2 = new QHBoxLayout;
        CheckBox3 = MakeCheck(page, "CheckBox3", "方向值", true);
        CheckBox4 = MakeCheck(page, "CheckBox4", "天顶距", true);
        CheckBox5 = MakeCheck(page, "CheckBox5", "斜距", true);
        row2->addWidget(CheckBox3);
        row2->addWidget(CheckBox4);
        row2->addWidget(CheckBox5);
        row2->addStretch(1);
        v->addLayout(row2);
        auto* row3 = new QHBoxLayout;
        row3->addWidget(MakeLabel(page, "仪高"));
        Edit1 = new QLineEdit(page);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        row3->addWidget(Edit1);
        // Says, without a box on every keystroke, why a typed height is not taken.
        lblInstHeight = MakeLabel(page, "", "red");
        lblInstHeight->setObjectName(QStringLiteral("lblInstHeight"));
        row3->addWidget(lblInstHeight);
        row3->addWidget(MakeLabel(page, "测站名"));
        edtStnname = new QLineEdit(page);
        edtStnname->setObjectName(QStringLiteral("edtStnname"));
        row3->addWidget(edtStnname);
        v->addLayout(row3);
        g = MakeGrid(page, "sgrd_Setdata");
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        grids_[int(TCheckGridId::RoundData)] = g;
        v->addWidget(g, 1);
        PageControl1->addTab(page, QStringLiteral("原始数据"));

        // The spin box counts sets from 1; Edit2Change turns the value into a 0-based index.
        connect(UpDown1, &QSpinBox::valueChanged, this, &Tmeaschk_frm::Edit2Change);
        connect(Edit1, &QLineEdit::textChanged, this, &Tmeaschk_frm::Edit1Change);
        // toggled also fires on setChecked from code, which is why ShowRoundPage and
        // CheckBox1Change block this box while they set it.
        connect(CheckBox1, &QCheckBox::toggled, this, &Tmeaschk_frm::CheckBox1Change);
        // A user's click only: showing the selected observation's state must not discard it.
        connect(CheckBox2, &QCheckBox::clicked, this, &Tmeaschk_frm::CheckBox2Change);
        // Each of the three boxes shows or hides its column of the set grid.
        for (QCheckBox* b : {CheckBox3, CheckBox4, CheckBox5})
            connect(b, &QCheckBox::toggled, this, [this] { ApplyRoundColumns(); });
        connect(edtStnname, &QLineEdit::textChanged, this, &Tmeaschk_frm::edtStnnameChange);
        connect(g, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
            const QSignalBlocker block(CheckBox2);
            CheckBox2->setChecked(session_.ObservationDiscarded(col, row));
        });
    }

    // "观测文件"
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        auto* row = new QHBoxLayout;
        auto* check = MakeButton(page, "btnCHK", "检查↑");
        auto* writeBack = MakeButton(page, "btnCHK1", "更新↓");
        auto* open = MakeButton(page, "Button4", "打开");
        auto* saveAs = MakeButton(page, "Button1", "另存");
        auto* clear = MakeButton(page, "Button3", "清空");
        Button2 = MakeButton(page, "Button2", "显︾");
        Button2->setStyleSheet(QStringLiteral("color: blue"));
        for (QPushButton* b : {check, writeBack, open, saveAs, clear, Button2})
            row->addWidget(b);
        row->addStretch(1);
        v->addLayout(row);
        Panel6 = new QFrame(page);
        Panel6->setObjectName(QStringLiteral("Panel6"));
        auto* legend = new QHBoxLayout(Panel6);
        legend->setContentsMargins(2, 0, 2, 0);
        legend->addWidget(MakeLabel(Panel6, "数据标识代码与颜色:"));
        legend->addWidget(MakeLabel(Panel6, "0-正常"));
        legend->addWidget(MakeLabel(Panel6, ",254-超限", "fuchsia"));
        legend->addWidget(MakeLabel(Panel6, "10-超限但接受", "green"));
        legend->addWidget(MakeLabel(Panel6, ",210-合限但不接受", "blue"));
        legend->addWidget(MakeLabel(Panel6, ",255-废弃", "red"));
        legend->addStretch(1);
        // The legend stays hidden until Button2 shows it.
        Panel6->setVisible(false);
        v->addWidget(Panel6);
        Memo1 = new QPlainTextEdit(page);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        // No wrapping keeps each station file line on one screen line.
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        v->addWidget(Memo1, 1);
        PageControl1->addTab(page, QStringLiteral("观测文件"));
        connect(check, &QPushButton::clicked, this, &Tmeaschk_frm::btnCHKClick);
        connect(writeBack, &QPushButton::clicked, this, &Tmeaschk_frm::btnCHK1Click);
        connect(open, &QPushButton::clicked, this, &Tmeaschk_frm::Button4Click);
        connect(saveAs, &QPushButton::clicked, this, &Tmeaschk_frm::Button1Click);
        connect(clear, &QPushButton::clicked, this, &Tmeaschk_frm::Button3Click);
        connect(Button2, &QPushButton::clicked, this, &Tmeaschk_frm::Button2Click);
    }

    for (int i = 0; i < CheckGridCount; ++i) {
        QTableWidget* grid = grids_[i];
        // Each grid gets its own delegate; only the within-set 2C grid gets the flag that limits
        // custom painting.
        grid->setItemDelegate(new StatusCellDelegate(*this, *grid, i == int(TCheckGridId::TwoCInSet)));
    }
}

void Tmeaschk_frm::ConnectMarks()
{
    struct Mark {
        TCheckGridId grid;
        QCheckBox* box;
    };
    // Marks follow the user's click on the box; a box set from the selection must
    // never change a cell, so the state change is not what counts.
    const Mark marks[] = {{TCheckGridId::TwoCBetweenSets, chk_rpt2C}, {TCheckGridId::Directions, chk_rptDir},
                          {TCheckGridId::IndexErrors, chk_rptZi},     {TCheckGridId::Zeniths, chk_rptZ},
                          {TCheckGridId::Distances, chk_rptDist},     {TCheckGridId::TwoCInSet, chk_rpt2C1}};
    for (const Mark& m : marks)
        connect(m.box, &QCheckBox::clicked, this, [this, m] { MarkClick(m.grid, m.box); });

    // When anyCell is false, the corner cell (0, 0) is left out, so selecting it does not set the
    // box.
    auto select = [this](TCheckGridId id, QCheckBox* box, bool anyCell) {
        connect(GridWidget(id), &QTableWidget::currentCellChanged, this,
                [this, id, box, anyCell](int row, int col, int, int) { SelectionToBox(id, box, col, row, anyCell); });
    };
    select(TCheckGridId::IndexErrors, chk_rptZi, true);
    select(TCheckGridId::Zeniths, chk_rptZ, true);
    select(TCheckGridId::TwoCInSet, chk_rpt2C1, false);
    // sgrd_2cSelection and sgrd_dirSelection: rows above 1 or columns above 0.
    for (const Mark& m : {Mark{TCheckGridId::TwoCBetweenSets, chk_rpt2C}, Mark{TCheckGridId::Directions, chk_rptDir}})
        connect(GridWidget(m.grid), &QTableWidget::currentCellChanged, this, [this, m](int row, int col, int, int) {
            // Cells (0, 0) and (1, 0) leave the box as it is.
            if (row > 1 || col > 0)
                SelectionToBox(m.grid, m.box, col, row, true);
        });
    // sgrd_DSelection: the distance grid and the two reduction grids all show the
    // distance cell of the same place.
    for (TCheckGridId id : {TCheckGridId::Distances, TCheckGridId::HorizDistances, TCheckGridId::HeightDiffs})
        connect(GridWidget(id), &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
            // Whichever of the three grids is selected, the box reflects the Distances grid's
            // status at that cell, so the three grids must share one cell layout.
            SelectionToBox(TCheckGridId::Distances, chk_rptDist, col, row, true);
        });
}

void Tmeaschk_frm::SelectionToBox(TCheckGridId id, QCheckBox* box, int col, int row, bool anyCell)
{
    // A cleared selection reports -1 for row and column.
    if (col < 0 || row < 0)
        return;
    if (!anyCell && !(row > 0 || col > 0))
        return;
    // A status above 200 counts as marked: 210, 254 and 255 check the box, while 0 and 10 clear
    // it.
    box->setChecked(session_.Grid(id).Status(col, row) > 200);
}

void Tmeaschk_frm::MarkClick(TCheckGridId id, QCheckBox* box)
{
    QTableWidget* grid = GridWidget(id);
    const int col = grid->currentColumn();
    const int row = grid->currentRow();
    // Headings (row 0 or column 0) are never toggled, and the cell is redrawn only when ToggleMark
    // reports a change.
    if (col > 0 && row > 0 && session_.ToggleMark(id, col, row, box->isChecked()))
        ShowCell(id, col, row);
}

TCheckGridId Tmeaschk_frm::GridIdOf(const QTableWidget& grid) const
{
    for (int i = 0; i < CheckGridCount; ++i)
        if (grids_[i] == &grid)
            return static_cast<TCheckGridId>(i);
    // A grid not in grids_ is treated as the set data grid.
    return TCheckGridId::RoundData;
}

QColor Tmeaschk_frm::CellTextColor(const QTableWidget& grid, int col, int row) const
{
    const TCheckGridId id = GridIdOf(grid);
    const std::uint8_t status = session_.Grid(id).Status(col, row);
    // The within-set 2C grid colours only discarded cells red, since its delegate paints only
    // those; other cells keep the palette's text colour.
    if (id == TCheckGridId::TwoCInSet) {
        if (Limits().twoCInSetLimit != 0 && !(col == 0 && row == 0) && status == StatusDiscarded)
            return QColor(Qt::red);
        return grid.palette().color(QPalette::Text);
    }
    return ToQColor(StatusColor(status));
}

// ---- grids ------------------------------------------------------------------------

void Tmeaschk_frm::ShowCell(TCheckGridId id, int col, int row)
{
    QTableWidget* w = GridWidget(id);
    const TCheckGrid& g = session_.Grid(id);
    // The cell must exist both in the session grid and in the widget; otherwise nothing is drawn.
    if (!g.Contains(col, row) || row >= w->rowCount() || col >= w->columnCount())
        return;
    QTableWidgetItem* item = w->item(row, col);
    // A missing item is created with the same flags that ShowGrid gives its items.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        w->setItem(row, col, item);
    }
    item->setText(ToQString(g.Text(col, row)));
    item->setData(StatusRole, int(g.Status(col, row)));
    WidenColumnToFit(*w, col);
    // Only this cell's rectangle is repainted.
    w->viewport()->update(w->visualRect(w->model()->index(row, col)));
}

void Tmeaschk_frm::ShowGrid(TCheckGridId id)
{
    QTableWidget* w = GridWidget(id);
    const TCheckGrid& g = session_.Grid(id);
    // Blocking the grid keeps the refill from firing currentCellChanged, whose handlers would set
    // the mark boxes and CheckBox2 from cells being replaced.
    const QSignalBlocker block(w);
    w->clearContents();
    w->setRowCount(g.RowCount());
    w->setColumnCount(g.ColCount());
    const QBrush fixed(QColor(0xE8, 0xE8, 0xE8));
    // Column 0 is shaded as a heading except in the 2C, direction and set data grids; row 0 is
    // shaded in every grid.
    const bool fixedCol = id != TCheckGridId::TwoCInSet && id != TCheckGridId::TwoCBetweenSets
                          && id != TCheckGridId::Directions && id != TCheckGridId::RoundData;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) {
            auto* item = new QTableWidgetItem(ToQString(g.Text(c, r)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(StatusRole, int(g.Status(c, r)));
            if (r == 0 || (fixedCol && c == 0))
                item->setBackground(fixed);
            w->setItem(r, c, item);
        }
    // Set data columns get fixed widths first; ApplyRoundColumns then hides the unchecked ones and
    // widens the columns to fit.
    if (id == TCheckGridId::RoundData) {
        w->setColumnWidth(1, 60);
        w->setColumnWidth(2, 60);
        w->setColumnWidth(4, 36);
        w->setColumnWidth(5, 40);
        ApplyRoundColumns();
    } else if (id != TCheckGridId::TwoCInSet && g.ColCount() > 0) {
        w->setColumnWidth(0, 40);
    }
    WidenColumnsToFit(*w);
    w->viewport()->update();
}

void Tmeaschk_frm::ShowAllGrids()
{
    for (int i = 0; i < CheckGridCount; ++i)
        ShowGrid(static_cast<TCheckGridId>(i));
}

void Tmeaschk_frm::ApplyRoundColumns()
{
    QTableWidget* w = GridWidget(TCheckGridId::RoundData);
    w->setColumnHidden(1, !CheckBox3->isChecked());
    w->setColumnHidden(2, !CheckBox4->isChecked());
    w->setColumnHidden(3, !CheckBox5->isChecked());
    // A column shown again may hold texts wider than it was.
    WidenColumnsToFit(*w);
}

void Tmeaschk_frm::ShowRoundPage()
{
    ShowGrid(TCheckGridId::RoundData);
    const TRoundEditors e = session_.RoundEditors();
    // A word about a height typed for another set or station does not stay.
    lblInstHeight->clear();
    // With no set shown, the editors keep their old values.
    if (session_.ShownRound() >= 0) {
        // Showing a set must not write its values back.
        const QSignalBlocker b1(UpDown1);
        const QSignalBlocker b2(Edit1);
        const QSignalBlocker b3(CheckBox1);
        // ShownRound is 0-based, and the spin box shows it from 1.
        UpDown1->setValue(session_.ShownRound() + 1);
        Edit1->setText(ToQString(e.instHeight));
        CheckBox1->setChecked(e.discarded);
    }
    QTableWidget* w = GridWidget(TCheckGridId::RoundData);
    const QSignalBlocker b4(CheckBox2);
    // CheckBox2 follows the selected observation; changing the box here must not discard anything,
    // hence the blocker.
    CheckBox2->setChecked(session_.ObservationDiscarded(w->currentColumn(), w->currentRow()));
}

void Tmeaschk_frm::UpDown1Changing()
{
    const QSignalBlocker block(UpDown1);
    // The maximum is at least 1, so a session without sets keeps the range 1 to 1.
    UpDown1->setMaximum(std::max(1, session_.RoundCount()));
}

// ---- operations the main window calls ------------------------------------------------

std::vector<std::string> Tmeaschk_frm::MemoLines() const { return SplitLines(ToStdString(Memo1->toPlainText())); }

void Tmeaschk_frm::SetMemoLines(const std::vector<std::string>& lines)
{
    // Lines are joined with newlines, the reverse of the split in MemoLines.
    Memo1->setPlainText(ToQString(JoinList(lines, "\n")));
}

void Tmeaschk_frm::ClearMemo() { Memo1->clear(); }

void Tmeaschk_frm::RunCheck()
{
    // The check reads the memo as it stands, including unsaved edits.
    session_.RunCheck(MemoLines(), dialogs_);
    // An empty caption leaves the window title unchanged.
    if (!session_.Caption().empty())
        setWindowTitle(ToQString(session_.Caption()));
    {
        const QSignalBlocker block(edtStnname);
        // Blocked so that showing the checked station's name does not go back through
        // edtStnnameChange.
        edtStnname->setText(ToQString(session_.StationNameText()));
    }
    // The set range is widened before the set page is shown, so the shown set's number fits in the
    // spin box.
    UpDown1Changing();
    for (int i = 0; i < CheckGridCount; ++i)
        if (static_cast<TCheckGridId>(i) != TCheckGridId::RoundData)
            ShowGrid(static_cast<TCheckGridId>(i));
    ShowRoundPage();
}

void Tmeaschk_frm::Show2CGrid(int setIndex)
{
    session_.Show2CGrid(setIndex);
    ShowGrid(TCheckGridId::TwoCInSet);
}

void Tmeaschk_frm::FillReductionGrids()
{
    session_.FillReductionGrids();
    ShowGrid(TCheckGridId::HorizDistances);
    ShowGrid(TCheckGridId::HeightDiffs);
}

void Tmeaschk_frm::ShowRoundData(int setIndex)
{
    // Nothing is redrawn when the session does not switch sets.
    if (session_.ShowRoundData(setIndex))
        ShowRoundPage();
}

void Tmeaschk_frm::CheckStationText(const std::vector<std::string>& lines, const TMeasLimits& limits)
{
    // Limits are set before RunCheck so the check uses them; with no lines the memo stays empty
    // and the check runs on no text.
    SetLimits(limits);
    ClearMemo();
    if (!lines.empty())
        SetMemoLines(lines);
    RunCheck();
}

void Tmeaschk_frm::CheckStationFile(const std::string& fileName, const TMeasLimits& limits)
{
    // The file's lines, its folder for later dialogs and its name are all handed over before the
    // check runs.
    SetMemoLines(LoadListIfExists(fileName));
    SetLastFolder(FolderOfFile(fileName));
    SetStationFile(fileName);
    SetLimits(limits);
    RunCheck();
}

void Tmeaschk_frm::ShowTwoCInSetPage()
{
    // Tab 0 of the outer book is the direction page that holds the within-set 2C page.
    PageControl1->setCurrentIndex(0);
    directionPages_->setCurrentWidget(twoCInSetPage_);
}

// ---- handlers -------------------------------------------------------------------------

void Tmeaschk_frm::btnCHKClick() { RunCheck(); }

void Tmeaschk_frm::btnCHK1Click()
{
    // When WriteBack gives no result, the memo is left as it is.
    if (const auto lines = session_.WriteBack()) {
        ClearMemo();
        SetMemoLines(*lines);
    }
}

void Tmeaschk_frm::Button4Click()
{
    std::string path;
    // The memo changes only when openFile returns true; the dialog is given the session's last
    // folder.
    if (dialogs_.openFile("打开", "所有文件 (*)", session_.LastFolder, path))
        SetMemoLines(LoadListIfExists(path));
}

void Tmeaschk_frm::Button1Click()
{
    std::string path;
    if (!dialogs_.saveFile("另存", "所有文件 (*)", session_.LastFolder, path))
        return;
    // On a failed save the title and the session's file name stay as they were.
    if (!SaveStationLines(path, MemoLines())) {
        dialogs_.notice("", "文件保存失败: " + path);
        return;
    }
    // The session records the new name first, so the caption read next reflects it.
    session_.SavedAs(path);
    setWindowTitle(ToQString(session_.Caption()));
}

void Tmeaschk_frm::Button3Click() { ClearMemo(); }

void Tmeaschk_frm::Button2Click()
{
    // button2Tag_ holds whether the legend is shown: 0 hidden, 1 shown.
    if (button2Tag_ == 0) {
        Panel6->setVisible(true);
        button2Tag_ = 1;
        Button2->setText(QStringLiteral("隐︽"));
    } else {
        Panel6->setVisible(false);
        button2Tag_ = 0;
        Button2->setText(QStringLiteral("显︾"));
    }
}

void Tmeaschk_frm::Button6Click() { FillReductionGrids(); }

void Tmeaschk_frm::btn_CfgRptDirClick()
{
    // Memo2 is replaced only when ConfirmTasks returns lines.
    if (const auto lines = session_.ConfirmTasks(dialogs_)) {
        Memo2->clear();
        Memo2->setPlainText(ToQString(JoinList(*lines, "\n")));
    }
}

void Tmeaschk_frm::btn_cfgRpt2C1Click() {}

// The choice goes to the session; the constructor reads AddToCurrentSet back from its state.
void Tmeaschk_frm::CheckBox6Change(bool checked) { session_.SetAddToCurrentSet(checked); }

void Tmeaschk_frm::Edit2Change(int number)
{
    if (session_.ShowRoundData(number - 1))
        ShowRoundPage();
}

void Tmeaschk_frm::Edit1Change(const QString& text)
{
    std::string refusal;
    // The refusal text replaces the label's text; a refusal left empty clears the label.
    session_.SetShownInstHeight(ToStdString(text), &refusal);
    lblInstHeight->setText(ToQString(refusal));
}

void Tmeaschk_frm::CheckBox1Change(bool checked)
{
    std::string refusal;
    // Nothing more is done when the change is taken, or refused without a reason.
    if (session_.SetShownRoundDiscarded(checked, &refusal) || refusal.empty())
        return;
    // The set stays discarded, and the box says so.
    {
        const QSignalBlocker block(CheckBox1);
        // The box goes back to checked with its signals blocked, so this handler does not run
        // again.
        CheckBox1->setChecked(true);
    }
    dialogs_.notice("", refusal);
}

void Tmeaschk_frm::CheckBox2Change(bool checked)
{
    QTableWidget* w = GridWidget(TCheckGridId::RoundData);
    const int col = w->currentColumn();
    const int row = w->currentRow();
    std::string refusal;
    if (!session_.DiscardObservation(col, row, checked, &refusal)) {
        // A refusal without text leaves the box and the grid as they are.
        if (refusal.empty())
            return;
        {
            const QSignalBlocker block(CheckBox2);
            CheckBox2->setChecked(true);
        }
        dialogs_.notice("", refusal);
        return;
    }
    // Rows pair up as 1-2, 3-4 and so on, and both rows of the pair are redrawn. Example: row 4
    // gives 2*(3/2)+1 = 3, so rows 3 and 4 are redrawn; row 3 gives the same pair.
    const int left = 2 * ((row - 1) / 2) + 1;
    ShowCell(TCheckGridId::RoundData, col, left);
    ShowCell(TCheckGridId::RoundData, col, left + 1);
}

void Tmeaschk_frm::edtStnnameChange() {}
