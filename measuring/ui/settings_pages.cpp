/*
 * Ties the limit page and the station page of the main form to the shared settings state. Controls
 * are looked up by object name through Child, filled under QSignalBlocker so loading never runs
 * their handlers, and read back into TLimitEdits and TStationControls. TLimitPage remembers the
 * current index of both tab widgets, because Qt reports only the new index. When a tab change
 * leaves the limit or path page, it runs TakeLimits and switches back if the edits do not convert.
 * TStationPage keeps the station name and the instrument connection from changing while a run
 * holds them.
 */
#include "measuring/ui/settings_pages.h"

#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "measuring/instrument_controls.h"
#include "measuring/instrument_startup.h"
#include "measuring/name_text.h"
#include "measuring/task_file.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

namespace {

// The blocker lives until the end of the function, so the control emits nothing while it is set
// and its signals return afterwards.
void SetEditQuiet(const QObject* form, const char* name, const std::string& text)
{
    QLineEdit* e = Child<QLineEdit>(form, name);
    const QSignalBlocker block(e);
    SetText(e, text);
}

void SetCheckQuiet(const QObject* form, const char* name, bool on)
{
    QAbstractButton* b = Child<QAbstractButton>(form, name);
    const QSignalBlocker block(b);
    b->setChecked(on);
}

std::string EditText(const QObject* form, const char* name)
{
    return TextOf(Child<QLineEdit>(form, name));
}

bool Checked(const QObject* form, const char* name)
{
    return Child<QAbstractButton>(form, name)->isChecked();
}

}  // namespace

// ---- limit page ----------------------------------------------------------------------

TLimitPage::TLimitPage(const TMainContext& context, QObject* parent)
    : QObject(parent),
      ctx_(context),
      settingsBook_(Child<QTabWidget>(context.form, "PageControl2")),
      mainBook_(Child<QTabWidget>(context.form, "PageControl1")),
      classItems_(Child<QButtonGroup>(context.form, "RadioGroup1Items"))
{
    // Only user clicks reach RadioGroup1Click; ShowEdits blocks the group, so it never reaches it.
    connect(classItems_, &QButtonGroup::idClicked, this, &TLimitPage::RadioGroup1Click);
    // The starting indexes are recorded so the first currentChanged knows which page was left.
    settingsPage_ = settingsBook_->currentIndex();
    mainPage_ = mainBook_->currentIndex();
    connect(settingsBook_, &QTabWidget::currentChanged, this, &TLimitPage::OnSettingsPageChanged);
    connect(mainBook_, &QTabWidget::currentChanged, this, &TLimitPage::OnMainPageChanged);
}

TLimitEdits TLimitPage::ReadEdits() const
{
    const QObject* f = ctx_.form;
    TLimitEdits e;
    // LimitBoxes pairs each control name with a TLimitEdits member pointer, so every limit edit
    // reads into its field through e.*box.edit; ShowEdits walks the same table the other way.
    for (const TLimitBox& box : LimitBoxes()) e.*box.edit = EditText(f, box.name);
    e.CheckBox2 = Checked(f, "CheckBox2");
    e.CheckBox5 = Checked(f, "CheckBox5");
    // checkedId gives -1 when no item is checked; ShowEdits then clears the group.
    e.RadioGroup1 = classItems_->checkedId();
    return e;
}

void TLimitPage::ShowEdits(const TLimitEdits& e)
{
    const QObject* f = ctx_.form;
    for (const TLimitBox& box : LimitBoxes()) SetEditQuiet(f, box.name, e.*box.edit);
    SetCheckQuiet(f, "CheckBox2", e.CheckBox2);
    SetCheckQuiet(f, "CheckBox5", e.CheckBox5);
    // Setting the class must not run its presets: the loaded limits win.
    const QSignalBlocker block(classItems_);
    // button returns null for an id the group does not have, which leads to the else branch.
    if (QAbstractButton* item = classItems_->button(e.RadioGroup1)) {
        item->setChecked(true);
    } else {
        // An index the group does not have selects nothing.
        classItems_->setExclusive(false);
        for (QAbstractButton* b : classItems_->buttons()) b->setChecked(false);
        classItems_->setExclusive(true);
    }
}

bool TLimitPage::TakeLimits(bool report)
{
    // LimitsFromEdits does the conversion; an empty r.limits means failure, and r.error holds the
    // message.
    const TLimitsFromEditsResult r = LimitsFromEdits(ReadEdits());
    if (!r.limits) {
        if (report) ctx_.dialogs->notice("", r.error);
        return false;
    }
    // MeasLimits changes only when every edit converted.
    ctx_.state->MeasLimits = *r.limits;
    return true;
}

void TLimitPage::RadioGroup1Click(int item)
{
    TLimitEdits e = ReadEdits();
    // ApplyClassPreset overwrites fields of e for the chosen item, and ShowEdits writes them back
    // with signals blocked, so this handler is not re-entered.
    ApplyClassPreset(e, item);
    ShowEdits(e);
}

void TLimitPage::TabSheet4Exit()
{
    TakeLimits(true);
}

void TLimitPage::TabSheetPathExit()
{
    TakeLimits(true);
}

void TLimitPage::OnSettingsPageChanged(int index)
{
    // left is the page being left, since currentChanged carries only the new index.
    const int left = settingsPage_;
    settingsPage_ = index;
    QWidget* leftPage = settingsBook_->widget(left);
    if (!leftPage) return;
    const QString name = leftPage->objectName();
    // Only leaving the limit page or the path page takes the limits.
    if (name != "TabSheet4" && name != "TabSheetPath") return;
    if (!TakeLimits(true)) {
        // Leaving is abandoned: the page with the broken edit stays in front.
        const QSignalBlocker block(settingsBook_);
        settingsBook_->setCurrentIndex(left);
        settingsPage_ = left;
    }
}

void TLimitPage::OnMainPageChanged(int index)
{
    const int left = mainPage_;
    mainPage_ = index;
    QWidget* leftPage = mainBook_->widget(left);
    // Leaving TabSheet1 of the main book also takes the limits, but only while the settings book
    // shows the limit page or the path page.
    if (!leftPage || leftPage->objectName() != "TabSheet1") return;
    QWidget* inner = settingsBook_->currentWidget();
    if (!inner) return;
    const QString name = inner->objectName();
    if (name != "TabSheet4" && name != "TabSheetPath") return;
    if (!TakeLimits(true)) {
        const QSignalBlocker block(mainBook_);
        mainBook_->setCurrentIndex(left);
        mainPage_ = left;
    }
}

// ---- station page ---------------------------------------------------------------------

TStationPage::TStationPage(const TMainContext& context, QObject* parent)
    : QObject(parent),
      ctx_(context),
      stationBox_(Child<QComboBox>(context.form, "cmb_stnname")),
      connection_(Child<QLabel>(context.form, "Label37"))
{
    // Finishing an edit in the box's line edit and picking an item both lead to TakeStationName.
    connect(Child<QPushButton>(context.form, "Button29"), &QPushButton::clicked, this, &TStationPage::Button29Click);
    connect(stationBox_->lineEdit(), &QLineEdit::editingFinished, this, &TStationPage::TakeStationName);
    // Picking a name the box kept is an edit too.
    connect(stationBox_, &QComboBox::textActivated, this, &TStationPage::TakeStationName);
}

TStationControls TStationPage::ReadControls() const
{
    const QObject* f = ctx_.form;
    TStationControls c;
    c.cmb_stnname = TextOf(stationBox_);
    c.Edit9 = EditText(f, "Edit9");
    c.Edit10 = EditText(f, "Edit10");
    // The weather is stored as an index, and ShowControls restores it by index.
    c.ComboBox8 = Child<QComboBox>(f, "ComboBox8")->currentIndex();
    c.Edit3 = EditText(f, "Edit3");
    c.Edit8 = EditText(f, "Edit8");
    c.Edit2 = EditText(f, "Edit2");
    c.Edit13 = EditText(f, "Edit13");
    c.CheckBox17 = Checked(f, "CheckBox17");
    c.CheckBox8 = Checked(f, "CheckBox8");
    c.CheckBox6 = Checked(f, "CheckBox6");
    c.RadioButton1 = Checked(f, "RadioButton1");
    c.CheckBox3 = Checked(f, "CheckBox3");
    c.CheckBox4 = Checked(f, "CheckBox4");
    c.Edit7 = EditText(f, "Edit7");
    c.Edit22 = EditText(f, "Edit22");
    c.cmbPrismName = TextOf(Child<QComboBox>(f, "cmbPrismName"));
    return c;
}

void TStationPage::ShowControls(const TStationControls& c)
{
    const QObject* f = ctx_.form;
    {
        const QSignalBlocker block(stationBox_);
        // Both are blocked, because setEditText changes the line edit as well as the combo box.
        const QSignalBlocker blockEdit(stationBox_->lineEdit());
        stationBox_->setEditText(ToQString(c.cmb_stnname));
    }
    SetEditQuiet(f, "Edit9", c.Edit9);
    SetEditQuiet(f, "Edit10", c.Edit10);
    {
        QComboBox* weather = Child<QComboBox>(f, "ComboBox8");
        const QSignalBlocker block(weather);
        // An index out of range becomes -1, which clears the selection instead of failing.
        weather->setCurrentIndex(c.ComboBox8 >= 0 && c.ComboBox8 < weather->count() ? c.ComboBox8 : -1);
    }
    SetEditQuiet(f, "Edit3", c.Edit3);
    SetEditQuiet(f, "Edit8", c.Edit8);
    SetEditQuiet(f, "Edit2", c.Edit2);
    SetEditQuiet(f, "Edit13", c.Edit13);
    SetCheckQuiet(f, "CheckBox17", c.CheckBox17);
    SetCheckQuiet(f, "CheckBox8", c.CheckBox8);
    SetCheckQuiet(f, "CheckBox6", c.CheckBox6);
    SetCheckQuiet(f, "RadioButton1", c.RadioButton1);
    // The record keeps only RadioButton1, and its partner is set to the opposite.
    SetCheckQuiet(f, "RadioButton2", !c.RadioButton1);
    // The task editors: filling them must not write into the task grid.
    SetCheckQuiet(f, "CheckBox3", c.CheckBox3);
    SetCheckQuiet(f, "CheckBox4", c.CheckBox4);
    SetEditQuiet(f, "Edit7", c.Edit7);
    // Edit7 is editable only while CheckBox4 is checked, as the task page's CheckBox4Click does.
    Child<QLineEdit>(f, "Edit7")->setReadOnly(!c.CheckBox4);
    SetEditQuiet(f, "Edit22", c.Edit22);
    {
        QComboBox* prism = Child<QComboBox>(f, "cmbPrismName");
        const QSignalBlocker block(prism);
        // A matching item is selected when one exists, and the edit text is set either way, so a
        // name not in the list still shows.
        const int item = prism->findText(ToQString(c.cmbPrismName));
        if (item >= 0) prism->setCurrentIndex(item);
        prism->setEditText(ToQString(c.cmbPrismName));
    }
}

void TStationPage::TakeStationName()
{
    // A run writes its backups, its history line and its station file under the name it
    // started with; another name halfway would split the station in two.
    if (ctx_.state->Run.RunExists()) {
        // The unchanged name is accepted quietly; any other text is put back to the run's name
        // under a blocker.
        if (TextOf(stationBox_) == ctx_.state->StationName) return;
        {
            const QSignalBlocker block(stationBox_);
            stationBox_->setEditText(ToQString(ctx_.state->StationName));
        }
        ctx_.dialogs->notice("", StationNameFixedDuringRun);
        return;
    }
    std::string notice;
    // SetStationName stores the name and may repair it, filling notice; with a notice the box is
    // reset to the name actually stored.
    SetStationName(*ctx_.state, TextOf(stationBox_), &notice);
    if (!notice.empty()) {
        const QSignalBlocker block(stationBox_);
        stationBox_->setEditText(ToQString(ctx_.state->StationName));
        ctx_.dialogs->notice("", notice);
    }
}

void TStationPage::ShowConnection(bool connected, const std::string& text)
{
    connection_->setText(ToQString(text));
    // Green for connected, red otherwise.
    connection_->setStyleSheet(connected ? "color: #008000;" : "color: #ff0000;");
}

void TStationPage::Button29Click()
{
    // The driver a run (or a running request) holds must not be freed under it; a paused
    // run lets go of it and goes on with the new one.
    if (DriverMustStay(ctx_)) {
        ctx_.dialogs->notice("", ConnectRefusedDuringRun);
        return;
    }
    const TConnectOutcome r =
        ConnectInstrument(*ctx_.instrument, ctx_.state->ProgramDir, true, ctx_.driverServices, ctx_.catalog);
    // When the settings could not be parsed, only the error is shown, and the label and prism list
    // stay as they were.
    if (!r.parsed) {
        ctx_.dialogs->notice("", r.error);
        return;
    }
    ShowConnection(r.connected, r.label);
    // The tooltip carries r.error even after a successful connect.
    connection_->setToolTip(ToQString(r.error));
    // The prism list is refilled from the instrument, and the typed text is kept.
    SetComboItemsKeepText(Child<QComboBox>(ctx_.form, "cmbPrismName"), ctx_.instrument->PrismNames);
}

std::string TStationPage::ObserverText() const
{
    return EditText(ctx_.form, "Edit9");
}

std::string TStationPage::RecorderText() const
{
    return EditText(ctx_.form, "Edit10");
}

std::string TStationPage::WeatherText() const
{
    return TextOf(Child<QComboBox>(ctx_.form, "ComboBox8"));
}

std::string TStationPage::StationEditText() const
{
    return TextOf(stationBox_);
}

}  // namespace rondavo
