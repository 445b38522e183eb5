/*
 * Each maker creates one widget under the given parent, sets its objectName from a Latin-1 name
 * and its caption from UTF-8 text, and applies the enabled flag passed in. The other pages and
 * handlers later find these widgets again by those names.
 */
#include "measuring/ui/layout_kit.h"

#include <QHeaderView>

namespace rondavo::layout {

namespace {

// Returns the same pointer, still typed as the caller gave it, so that each maker can name the
// widget and return it in one expression.
template <class W>
W* Named(W* w, const char* name)
{
    // Names are read as Latin-1, while captions are read as UTF-8 because they hold Chinese text.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

QWidget* Page(QTabWidget* book, const char* name, const char* caption)
{
    auto* page = Named(new QWidget(book), name);
    // The page is parented to the notebook and appended as its last tab, so tabs appear in the
    // order of the calls.
    book->addTab(page, QString::fromUtf8(caption));
    return page;
}

QWidget* Panel(QWidget* parent, const char* name)
{
    return Named(new QWidget(parent), name);
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    return Named(new QGroupBox(QString::fromUtf8(caption), parent), name);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, bool ready)
{
    auto* b = Named(new QPushButton(QString::fromUtf8(caption), parent), name);
    b->setEnabled(ready);
    // Turns off auto-default, so the button does not act as a dialog's default button when it has
    // focus.
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption)
{
    return Named(new QLabel(QString::fromUtf8(caption), parent), name);
}

QLabel* Caption(QWidget* parent, const char* caption)
{
    return new QLabel(QString::fromUtf8(caption), parent);
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text, int maxLength, bool ready)
{
    auto* e = Named(new QLineEdit(QString::fromUtf8(text), parent), name);
    // A maxLength of 0 or less keeps the QLineEdit default.
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setEnabled(ready);
    return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool checked, bool ready)
{
    auto* c = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    c->setChecked(checked);
    c->setEnabled(ready);
    return c;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, bool checked, bool ready)
{
    auto* r = Named(new QRadioButton(QString::fromUtf8(caption), parent), name);
    r->setChecked(checked);
    r->setEnabled(ready);
    return r;
}

QComboBox* Combo(QWidget* parent, const char* name, bool editable, bool ready)
{
    auto* c = Named(new QComboBox(parent), name);
    c->setEditable(editable);
    c->setEnabled(ready);
    return c;
}

QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles, int dataRows, bool ready)
{
    // One extra row holds the titles: for example, 4 titles and dataRows 1 give a 2 by 4 grid, and
    // dataRows 0 leaves only the title row.
    auto* g = Named(new QTableWidget(1 + dataRows, static_cast<int>(titles.size()), parent), name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    for (int c = 0; c < titles.size(); ++c) {
        auto* item = new QTableWidgetItem(titles[c]);
        // Title cells are enabled but can be neither selected nor edited, and they are painted in
        // the palette's button colour.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(g->palette().button());
        g->setItem(0, c, item);
    }
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEnabled(ready);
    return g;
}

void Row(QGridLayout* grid, int row, int col, const char* caption, QWidget* w)
{
    // The caption and the widget share the row, in columns col and col + 1.
    grid->addWidget(new QLabel(QString::fromUtf8(caption), grid->parentWidget()), row, col);
    grid->addWidget(w, row, col + 1);
}

}  // namespace rondavo::layout
