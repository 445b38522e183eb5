#pragma once
// Finding the main window's components by their names and moving text between them and
// the logic's UTF-8 strings.

#include <stdexcept>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>
#include <QTableWidget>

#include "platform/ui/qt_text.h"

namespace rondavo {

// The component of that name below root; a missing one is a programming error.
template <class T>
T* Child(const QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) throw std::logic_error(std::string("missing component ") + name);
    return w;
}

inline std::string TextOf(const QLineEdit* e) { return ToStdString(e->text()); }
inline std::string TextOf(const QComboBox* c) { return ToStdString(c->currentText()); }
inline void SetText(QLineEdit* e, const std::string& s) { e->setText(ToQString(s)); }
void SetComboText(QComboBox* c, const std::string& s);
// Replaces the items of an editable box, keeping its text; no change signals meanwhile.
void SetComboItemsKeepText(QComboBox* c, const std::vector<std::string>& items);

// Grid cells as text; a missing item reads as "".
std::string CellText(const QTableWidget* grid, int col, int row);
void SetCellText(QTableWidget* grid, int col, int row, const std::string& s);

}  // namespace rondavo
