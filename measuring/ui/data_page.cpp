/*
 * Runs the data page over the station files in the project's SURVEY folder. FillStationList
 * rebuilds the checkable list, and the checked and current items then drive set-aside, the
 * selection count and the preview. The preview reads one file into the tree. Zeroing works on the
 * tree's own texts and writes the results back. Set-aside and manual save change the files, so
 * each ends by refilling the list. A resize filter on the list keeps the multi-column layout in
 * step with the viewport width.
 */
#include "measuring/ui/data_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "foundation/paths.h"
#include "measuring/run_files.h"
#include "measuring/run_paths.h"
#include "measuring/set_aside_rename.h"
#include "measuring/station_list.h"
#include "measuring/station_preview.h"
#include "measuring/station_save.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "records/observation_records.h"
#include "records/station_file_reader.h"

namespace rondavo {

namespace {

// The preview box shows this caption alone, or followed by the station's name while a preview is
// shown.
inline constexpr char PreviewCaption[] = "预览测站";

}  // namespace

TDataPage::TDataPage(const TMainContext& context, TStationPage& stationPage,
                     std::function<void(const std::string&)> showProjectDir, QObject* parent)
    : QObject(parent),
      ctx_(context),
      stationPage_(stationPage),
      showProjectDir_(std::move(showProjectDir)),
      list_(Child<QListWidget>(context.form, "chkboxstn")),
      countLabel_(Child<QLabel>(context.form, "Label4")),
      selectionLabel_(Child<QLabel>(context.form, "Label16")),
      showAll_(Child<QCheckBox>(context.form, "CheckBox15")),
      byTime_(Child<QCheckBox>(context.form, "CheckBox23")),
      preview_(Child<QCheckBox>(context.form, "CheckBox18")),
      tree_(Child<QTreeWidget>(context.form, "tvStn")),
      columns_(Child<QSpinBox>(context.form, "UpDown1"))
{
    const QObject* f = context.form;
    QCheckBox* all = Child<QCheckBox>(f, "CheckBox9");
    connect(Child<QPushButton>(f, "Button9"), &QPushButton::clicked, this, &TDataPage::Button9Click);
    connect(all, &QCheckBox::clicked, this, &TDataPage::CheckBox9Click);
    connect(Child<QPushButton>(f, "Button33"), &QPushButton::clicked, this, &TDataPage::Button33Click);
    connect(list_, &QListWidget::itemClicked, this, &TDataPage::chkboxstnClick);
    // Marks set by keyboard or by "check all" count too.
    connect(list_, &QListWidget::itemChanged, this, &TDataPage::UpdateSelectionLabel);
    connect(Child<QPushButton>(f, "Button8"), &QPushButton::clicked, this, &TDataPage::Button8Click);
    connect(Child<QPushButton>(f, "Button23"), &QPushButton::clicked, this, &TDataPage::Button23Click);
    connect(columns_, &QSpinBox::valueChanged, this, &TDataPage::UpDown1Change);
    // The viewport's resize events go to eventFilter, so a multi-column layout reflows when the
    // list is resized.
    list_->viewport()->installEventFilter(this);

    // The report output is never offered.
    QTabWidget* book = Child<QTabWidget>(f, "PageControl3");
    QWidget* single = Child<QWidget>(f, "TabSheet5");
    QWidget* report = Child<QWidget>(f, "GroupBox8");
    // The lambda holds raw widget pointers that belong to the form, so it relies on the form
    // outliving the tab widget's signal.
    connect(book, &QTabWidget::currentChanged, this, [book, single, report](int) {
        if (book->currentWidget() == single) report->hide();
    });

    for (QWidget* w : std::initializer_list<QWidget*>{list_, all, showAll_, byTime_, preview_, tree_, columns_})
        w->setEnabled(true);
    for (const char* name : {"Button9", "Button33", "Button8", "Button23"}) Child<QPushButton>(f, name)->setEnabled(true);
}

std::string TDataPage::SurveyFolder() const
{
    return ProjectSubFolder(ctx_.state->ProjectDir, SurveyDirName);
}

void TDataPage::FillStationList(bool showAll, bool byTime)
{
    // StationFileList applies the show-all and time-order choices; the list shows its names in
    // that order.
    const std::vector<std::string> names = StationFileList(SurveyFolder(), showAll, byTime);
    {
        // Blocking signals stops itemChanged from running UpdateSelectionLabel once per new item;
        // the label is updated once after the count.
        const QSignalBlocker block(list_);
        list_->clear();
        for (const std::string& name : names) {
            auto* item = new QListWidgetItem(ToQString(name), list_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    countLabel_->setText(ToQString(CountLabelText("测站数", names)));
    UpdateSelectionLabel();
}

std::vector<std::string> TDataPage::ItemNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i) names.push_back(ToStdString(list_->item(i)->text()));
    return names;
}

std::vector<std::string> TDataPage::CheckedNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) names.push_back(ToStdString(list_->item(i)->text()));
    return names;
}

std::string TDataPage::CurrentName() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? ToStdString(item->text()) : std::string();
}

void TDataPage::Button9Click()
{
    FillStationList(showAll_->isChecked(), byTime_->isChecked());
}

void TDataPage::CheckBox9Click()
{
    // The mark is read from CheckBox9 itself, so clicking it both checks and unchecks every item.
    const Qt::CheckState state = Child<QCheckBox>(ctx_.form, "CheckBox9")->isChecked() ? Qt::Checked : Qt::Unchecked;
    {
        // Signals are blocked while marking, and the selection label is updated once after the
        // loop.
        const QSignalBlocker block(list_);
        for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(state);
    }
    UpdateSelectionLabel();
}

void TDataPage::Button33Click()
{
    std::vector<std::string> refused;
    // ToggleSetAside collects the names it could not switch. The list is then refilled in time
    // order whatever CheckBox23 shows, and the notice comes after the refill.
    ToggleSetAside(SurveyFolder(), CheckedNames(), &refused);
    FillStationList(showAll_->isChecked(), true);
    if (!refused.empty()) ctx_.dialogs->notice("", SetAsideRefusedNotice(refused));
}

void TDataPage::UpdateSelectionLabel()
{
    selectionLabel_->setText(ToQString(CountLabelText("选择", CheckedNames())));
}

void TDataPage::chkboxstnClick()
{
    // The selection label and the plain caption are updated on every click; the preview follows
    // only while CheckBox18 is checked and an item is current.
    UpdateSelectionLabel();
    preview_->setText(QString::fromUtf8(PreviewCaption));
    const std::string name = CurrentName();
    if (!preview_->isChecked() || name.empty()) return;
    preview_->setText(ToQString(PreviewCaption + name));
    ShowPreview(name);
}

void TDataPage::ShowPreview(const std::string& name)
{
    tree_->clear();
    const std::string folder = SurveyFolder();
    const std::string safe = SafeFileNameComponent(name);
    // Nothing is read without a project folder, or when making the name file-safe would change it,
    // so a name is never turned into a different file.
    if (folder.empty() || safe != name) return;
    // A value read as 0 would show, and be zeroed against, as if measured.
    std::vector<std::string> results;
    // On a failed read the message is shown and the tree stays empty, since it was cleared above.
    const TstationReadResult read = ReadStationResults(JoinPath(folder, name, ""), results);
    if (!read.ok) {
        ctx_.dialogs->notice("", read.message);
        return;
    }
    for (const TPreviewNode& node : BuildStationPreview(results)) {
        auto* top = new QTreeWidgetItem(tree_, QStringList{ToQString(node.text)});
        for (const std::string& child : node.children) new QTreeWidgetItem(top, QStringList{ToQString(child)});
    }
}

void TDataPage::Button8Click()
{
    // A selected direction line counts as its station, so zeroing always starts from a top-level
    // item.
    QTreeWidgetItem* t = tree_->currentItem();
    if (!t) return;
    if (t->parent()) t = t->parent();
    // The tree's texts are copied into a TPreviewTree, zeroed there, and only the children are
    // written back. The write-back indexes shown by the tree's counts, so it depends on
    // ZeroDirections keeping every node's child count.
    TPreviewTree shown;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree_->topLevelItem(i);
        TPreviewNode node;
        node.text = ToStdString(top->text(0));
        for (int c = 0; c < top->childCount(); ++c) node.children.push_back(ToStdString(top->child(c)->text(0)));
        shown.push_back(std::move(node));
    }
    ZeroDirections(shown, tree_->indexOfTopLevelItem(t));
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        for (int c = 0; c < top->childCount(); ++c)
            top->child(c)->setText(0, ToQString(shown[static_cast<std::size_t>(i)].children[static_cast<std::size_t>(c)]));
    }
}

void TDataPage::Button23Click()
{
    TStationPageTexts page;
    page.observer = stationPage_.ObserverText();
    page.recorder = stationPage_.RecorderText();
    page.weather = stationPage_.WeatherText();
    page.stationEdit = stationPage_.StationEditText();
    const TstnHeader header = BuildStationHeader(ctx_.instrument->CurrentDriver.get(), page);
    bool changedProject = false;
    // A changed project folder is shown whether the save worked or not.
    const bool saved = SaveManualCopy(*ctx_.state, header, &changedProject);
    if (changedProject) showProjectDir_(ctx_.state->ProjectDir);
    // A copy that was not written must not look as if it had been.
    if (!saved) ctx_.dialogs->notice("", "保存测站数据失败！");
    // The list is refilled even after a failed save, so it shows what is actually on disk.
    FillStationList(showAll_->isChecked(), byTime_->isChecked());
}

void TDataPage::UpDown1Change()
{
    const int n = columns_->value();
    // One column or less means a plain vertical list with the default cell size.
    if (n <= 1) {
        list_->setFlow(QListView::TopToBottom);
        list_->setWrapping(false);
        list_->setGridSize(QSize());
        return;
    }
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    // Each cell gets an equal share of the viewport width, at least 1 pixel. For example, 600
    // pixels over 3 columns gives 200-pixel cells that are the font height plus 6 pixels tall.
    const int width = std::max(1, list_->viewport()->width() / n);
    list_->setGridSize(QSize(width, list_->fontMetrics().height() + 6));
}

bool TDataPage::eventFilter(QObject* watched, QEvent* event)
{
    // Reflow happens only in multi-column mode, and the event still goes on to the base filter, so
    // the list handles its resize as usual.
    if (watched == list_->viewport() && event->type() == QEvent::Resize && columns_->value() > 1) UpDown1Change();
    return QObject::eventFilter(watched, event);
}

}  // namespace rondavo
