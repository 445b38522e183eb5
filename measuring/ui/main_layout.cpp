/*
 * Fills the form with a vertical layout holding the notebook PageControl1, then calls the builders
 * for the settings, task, measuring, data and check pages in that order.
 */
#include "measuring/ui/main_layout.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace rondavo {

void BuildMainLayout(QWidget* form)
{
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* book = new QTabWidget(form);
    book->setObjectName("PageControl1");
    layout->addWidget(book);

    BuildSettingsPages(book);
    BuildTaskPage(book);
    BuildMeasurePage(book);
    BuildDataPage(book);
    BuildCheckPage(book);
}

}  // namespace rondavo
