#include "measuring/ui/run_check_window.h"

#include "records/ui/meas_check_form.h"

namespace rondavo {

TRunCheckWindow::TRunCheckWindow(QWidget* owner, TStationCheckState& checkState, IDialogs& dialogs)
    : owner_(owner), checkState_(checkState), dialogs_(dialogs)
{
}

TRunCheckWindow::~TRunCheckWindow()
{
    // A window still open goes with its owner; it must not outlive the state it writes.
    if (form_) delete form_.data();
}

Tmeaschk_frm* TRunCheckWindow::CheckForm() const
{
    return form_.data();
}

Tmeaschk_frm* TRunCheckWindow::NewForm()
{
    if (form_) delete form_.data();
    form_ = new Tmeaschk_frm(checkState_, dialogs_, owner_);
    return form_.data();
}

void TRunCheckWindow::ShowModal()
{
    edited_ = false;
    if (!form_) return;
    // The window frees itself when closed, so its text is compared as it closes.
    Tmeaschk_frm* form = form_.data();
    const std::vector<std::string> given = form->MemoLines();
    QObject::connect(form, &QDialog::finished, form, [this, form, given] { edited_ = form->MemoLines() != given; });
    form->exec();
}

void TRunCheckWindow::ShowTwoC(const std::vector<std::string>& stationText, const TMeasLimits& limits)
{
    Tmeaschk_frm* form = NewForm();
    form->CheckStationText(stationText, limits);
    form->Show2CGrid(-1);
    form->ShowTwoCInSetPage();
    ShowModal();
}

void TRunCheckWindow::ShowCheck(const std::vector<std::string>& stationText, const TMeasLimits& limits)
{
    NewForm()->CheckStationText(stationText, limits);
    ShowModal();
}

}  // namespace rondavo
