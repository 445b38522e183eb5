/*
 * Wires the four column switches of sgrd_crntSet to one handler and clears the grid down to its
 * title row. Each click rereads all four boxes, so the visibility of columns 1 to 4 never depends
 * on the order of clicks.
 */
#include "measuring/ui/measure_page.h"

#include <QCheckBox>
#include <QTableWidget>

#include "foundation/ui/grid_helpers.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

TMeasurePage::TMeasurePage(const TMainContext& context, QObject* parent)
    : QObject(parent), ctx_(context), grid_(Child<QTableWidget>(context.form, "sgrd_crntSet"))
{
    for (const char* name : {"CheckBox19", "CheckBox22", "CheckBox20", "CheckBox21"})
        connect(Child<QCheckBox>(context.form, name), &QCheckBox::clicked, this, &TMeasurePage::ColumnSwitchClick);
}

void TMeasurePage::ClearGrid()
{
    ClearGridRows(*grid_, 1);
}

void TMeasurePage::ColumnSwitchClick()
{
    const QObject* f = ctx_.form;
    // A column is hidden exactly while its box is unchecked.
    grid_->setColumnHidden(MeasColFace, !Child<QCheckBox>(f, "CheckBox19")->isChecked());
    grid_->setColumnHidden(MeasColDirection, !Child<QCheckBox>(f, "CheckBox22")->isChecked());
    grid_->setColumnHidden(MeasColZenith, !Child<QCheckBox>(f, "CheckBox20")->isChecked());
    grid_->setColumnHidden(MeasColDistance, !Child<QCheckBox>(f, "CheckBox21")->isChecked());
}

}  // namespace rondavo
