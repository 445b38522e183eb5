/*
 * Builds the station comparison window and passes its events to a TStationComparison. The
 * parameter page holds the expected sigma in millimetres and the gross-error switch. The result
 * page holds the two station names, the compare button and the grid of differences; the memo sits
 * below. A station pair arrives through OpenFiles or SetStations. Each click on the button runs a
 * comparison, appends its notices to the memo, refills the grid and widens the window to fit the
 * grid.
 */
#include "network/ui/form_compair.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/ui/grid_helpers.h"
#include "platform/ui/qt_text.h"

namespace {

// Converts the UTF-8 literals of the captions into a QString.
QString U(const char* text) { return QString::fromUtf8(text); }

// QTableWidget::item gives null for a cell never set, so the item is created on first use.
void SetCell(QTableWidget& grid, int row, int col, const std::string& text) {
    auto* item = grid.item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, col, item);
    }
    item->setText(ToQString(text));
}

}  // namespace

Tform_compair::Tform_compair(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("form_compair");
    setWindowTitle(U("测站比较"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter1");

    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName("PageControl1");

    auto* paramPage = new QWidget;
    paramPage->setObjectName("TabSheet1");
    auto* paramLayout = new QVBoxLayout(paramPage);
    auto* sigmaRow = new QHBoxLayout;
    sigmaRow->addWidget(new QLabel(U("预计中误差(mm):"), paramPage));
    // The default expected error is 1 mm.
    Edit1 = new QLineEdit(U("1"), paramPage);
    Edit1->setObjectName("Edit1");
    sigmaRow->addWidget(Edit1);
    paramLayout->addLayout(sigmaRow);
    CheckBox1 = new QCheckBox(U("粗差剔除"), paramPage);
    CheckBox1->setObjectName("CheckBox1");
    // Gross-error removal is on by default.
    CheckBox1->setChecked(true);
    paramLayout->addWidget(CheckBox1);
    paramLayout->addStretch();

    auto* resultPage = new QWidget;
    resultPage->setObjectName("TabSheet2");
    auto* resultLayout = new QVBoxLayout(resultPage);
    auto* top = new QHBoxLayout;
    cmbthis = new QComboBox(resultPage);
    cmbthis->setObjectName("cmbthis");
    cmbThat = new QComboBox(resultPage);
    cmbThat->setObjectName("cmbThat");
    Button1 = new QPushButton(U("比"), resultPage);
    Button1->setObjectName("Button1");
    top->addWidget(cmbthis, 1);
    top->addWidget(cmbThat, 1);
    top->addWidget(Button1);
    resultLayout->addLayout(top);

    StringGrid1 = new QTableWidget(resultPage);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setColumnCount(4);
    StringGrid1->setRowCount(1);
    const char* titles[] = {"点名", "dx", "dy", "dh"};
    for (int c = 0; c < 4; ++c) SetCell(*StringGrid1, 0, c, titles[c]);
    resultLayout->addWidget(StringGrid1);

    PageControl1->addTab(paramPage, U("参数"));
    PageControl1->addTab(resultPage, U("结果"));
    // The window opens on the results, since the parameters have defaults.
    PageControl1->setCurrentWidget(resultPage);

    Memo1 = new QPlainTextEdit(splitter);
    Memo1->setObjectName("Memo1");
    // With no wrapping, each notice line stays on one line.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(Button1, &QPushButton::clicked, this, &Tform_compair::Button1Click);
    // Called once here so that the first show already fits the title row.
    FitWidthToGrid();
}

void Tform_compair::FitWidthToGrid() {
    // The window is as wide as its grid (plus the page's margins and frame), so the
    // differences are read without scrolling; it never narrows.
    const int need = GridFullWidth(*StringGrid1) + 32;
    // Before any resize the window takes the larger of the needed width and its hint, and is at
    // least 400 pixels high. After that it only ever widens.
    if (!testAttribute(Qt::WA_Resized))  // not yet sized: it would open at its size hint
        resize(std::max(need, sizeHint().width()), std::max(sizeHint().height(), 400));
    else if (width() < need)
        resize(need, height());
}

void Tform_compair::SetStations(const std::string& nameA, const TKorviPoints& pointsA,
                                const std::string& nameB, const TKorviPoints& pointsB) {
    // Replaces both point sets. Pairs and the grid keep the last comparison until the next one is
    // run.
    comparison_.PointsA = pointsA;
    comparison_.PointsB = pointsB;
    cmbthis->clear();
    cmbthis->addItem(ToQString(nameA));
    cmbThat->clear();
    cmbThat->addItem(ToQString(nameB));
}

bool Tform_compair::OpenFiles(const std::string& fileA, const std::string& fileB, std::string* refusal) {
    TKorviPoints a;
    TKorviPoints b;
    std::string refusedA, refusedB;
    // Station A is turned onto azimuth 0.2 rad and station B onto 0.
    const bool haveA = LoadComparisonPoints(fileA, 0.2, a, &refusedA);
    const bool haveB = LoadComparisonPoints(fileB, 0.0, b, &refusedB);
    // When both files are refused, only A's reason is passed on.
    if (refusal) *refusal = refusedA.empty() ? refusedB : refusedA;
    // The points are stored even when a load fails, so a partly empty set may stand in the
    // comparison.
    comparison_.PointsA = a;
    comparison_.PointsB = b;
    // The combo boxes change only when both files loaded.
    if (!haveA || !haveB) return false;
    SetStations(std::filesystem::path(fileA).filename().string(), a,
                std::filesystem::path(fileB).filename().string(), b);
    return true;
}

void Tform_compair::Button1Click() {
    // Text such as "1" becomes 0.001 m.
    const float sigma = CompareSigmaFromText(ToStdString(Edit1->text()));
    // The comparison runs before the grid is filled, because it rebuilds or empties Pairs.
    CompareStations(sigma, CheckBox1->isChecked());
    FillGrid();
}

void Tform_compair::CompareStations(float sigma, bool removeGrossErrors) {
    // Each comparison appends to the memo and never clears it, so earlier results stay above the
    // new ones.
    for (const std::string& line : comparison_.CompareStations(sigma, removeGrossErrors))
        Memo1->appendPlainText(ToQString(line));
}

void Tform_compair::FillGrid() {
    // Row 0 keeps the titles; only the rows below are cleared.
    ClearGridRows(*StringGrid1, 1);
    const auto rows = comparison_.GridRows();
    StringGrid1->setRowCount(static_cast<int>(rows.size()) + 1);
    // Only the first three columns are written, so the dh column keeps no text from the rows.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c) SetCell(*StringGrid1, static_cast<int>(i) + 1, c, rows[i][c]);
    WidenColumnsToFit(*StringGrid1);
    // The grid is widened to its text before the window is fitted to the grid.
    FitWidthToGrid();
}
