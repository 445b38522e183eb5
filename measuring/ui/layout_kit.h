#pragma once
// Small makers for the main window's layout: each component gets its name (objectName) and
// caption, and is put into a layout. A component whose handler comes with a later feature
// is made with Pending: it is shown but disabled until that handler is wired.

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QWidget>

namespace rondavo::layout {

inline constexpr bool Ready = true;
inline constexpr bool Pending = false;

QWidget* Page(QTabWidget* book, const char* name, const char* caption);
QWidget* Panel(QWidget* parent, const char* name);
QGroupBox* Group(QWidget* parent, const char* name, const char* caption);

QPushButton* Button(QWidget* parent, const char* name, const char* caption, bool ready);
QLabel* Label(QWidget* parent, const char* name, const char* caption);
// A caption label without a name of its own.
QLabel* Caption(QWidget* parent, const char* caption);
QLineEdit* Edit(QWidget* parent, const char* name, const char* text, int maxLength, bool ready);
QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool checked, bool ready);
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, bool checked, bool ready);
QComboBox* Combo(QWidget* parent, const char* name, bool editable, bool ready);

// A string grid: row 0 holds the titles, the toolkit's headers are hidden.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles, int dataRows, bool ready);

// A labelled row in a grid layout: caption in column col, widget in col + 1.
void Row(QGridLayout* grid, int row, int col, const char* caption, QWidget* w);

}  // namespace rondavo::layout
