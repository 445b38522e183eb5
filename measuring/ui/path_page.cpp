/*
 * Drives the path page from two file-system models. The tree lists folders only. Choosing a folder
 * roots the file list at it, records it in selected_, and sets the project folder from it. It also
 * stores in the list's Tag whether the folder is a SURVEY folder, and shows the restore button
 * only for a run-backup folder. The file selection then decides whether the continue button shows.
 * Continuing hands the chosen file to ContinueStation and copies the loaded header into the
 * station components, and it is refused while a run exists. Restoring hands the folder to
 * RestoreStationFile and reports whichever outcome it gives.
 */
#include "measuring/ui/path_page.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include "foundation/ui/form_prj.h"
#include "measuring/continue_station.h"
#include "measuring/project_folder.h"
#include "measuring/run_paths.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "platform/ui/unread_file_icons.h"

namespace rondavo {

TPathPage::TPathPage(const TMainContext& context, TStationPage& stationPage,
                     std::function<void(const std::string&)> showProjectDir, QObject* parent)
    : QObject(parent),
      ctx_(context),
      stationPage_(stationPage),
      showProjectDir_(std::move(showProjectDir)),
      tree_(Child<QTreeView>(context.form, "ShellTreeView1")),
      folders_(qobject_cast<QFileSystemModel*>(tree_->model())),
      files_(Child<QListView>(context.form, "FileListBox1")),
      newFolder_(Child<QLineEdit>(context.form, "Edit6")),
      continue_(Child<QPushButton>(context.form, "Button32")),
      restore_(Child<QPushButton>(context.form, "Button12")),
      projectLabel_(Child<QLabel>(context.form, "Label11"))
{
    const QObject* f = context.form;
    // The layout may give the tree no QFileSystemModel. One is then made, owned by the tree,
    // because the code below needs that model type.
    if (!folders_) {
        folders_ = new QFileSystemModel(tree_);
        tree_->setModel(folders_);
    }
    // Before anything is listed: no view of a folder the user chooses ever opens its files.
    folders_->setIconProvider(UnreadFileIcons());
    // Folders only, listed by name.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Rooted at the file-system root so that SelectFolder can find an index for any path the model
    // lists.
    folders_->setRootPath(QDir::rootPath());
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);

    // The list gets its own model, so its root can follow the chosen folder without touching the
    // tree's folder-only filter.
    fileModel_ = new QFileSystemModel(files_);
    fileModel_->setObjectName("FileListBox1Model");
    fileModel_->setIconProvider(UnreadFileIcons());
    fileModel_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    fileModel_->sort(0, Qt::AscendingOrder);
    files_->setModel(fileModel_);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Nothing is listed until a folder is chosen.
    files_->setRootIndex(QModelIndex());
    // Tag 0 means no SURVEY folder is selected. ShellTreeView1Change rewrites it on every folder
    // change.
    files_->setProperty("Tag", 0);

    // The folder follows the tree's current index, not its selection, so moving with the keyboard
    // changes the folder too.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TPathPage::ShellTreeView1Change);
    connect(files_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TPathPage::FileListBox1Change);
    connect(Child<QPushButton>(f, "Button5"), &QPushButton::clicked, this, &TPathPage::Button5Click);
    connect(Child<QPushButton>(f, "Button10"), &QPushButton::clicked, this, &TPathPage::Button10Click);
    connect(Child<QPushButton>(f, "Button26"), &QPushButton::clicked, this, &TPathPage::Button26Click);
    connect(continue_, &QPushButton::clicked, this, &TPathPage::Button32Click);
    connect(restore_, &QPushButton::clicked, this, &TPathPage::Button12Click);

    // Enabled here whatever state the layout left them in.
    for (QWidget* w : std::initializer_list<QWidget*>{tree_, files_, newFolder_, continue_, restore_})
        w->setEnabled(true);
    for (const char* name : {"Button5", "Button10", "Button26"}) Child<QPushButton>(f, name)->setEnabled(true);
}

std::string TPathPage::SelectedFolder() const
{
    return selected_;
}

std::vector<std::string> TPathPage::SelectedFiles() const
{
    std::vector<std::string> paths;
    // With no folder chosen the list has no root, so the result is empty. Only column-0 entries
    // that are not folders are kept, which gives one path per selected file.
    if (selected_.empty()) return paths;
    for (const QModelIndex& i : files_->selectionModel()->selectedIndexes()) {
        if (i.column() != 0 || fileModel_->isDir(i)) continue;
        paths.push_back(ToStdString(fileModel_->filePath(i)));
    }
    return paths;
}

bool TPathPage::SurveyFolderSelected() const
{
    return files_->property("Tag").toInt() == 1;
}

void TPathPage::SelectFolder(const std::string& path)
{
    // An unknown path gives an invalid index and nothing changes. Otherwise setting the current
    // index fires ShellTreeView1Change, as a click would.
    const QModelIndex at = folders_->index(ToQString(path));
    if (!at.isValid()) return;
    tree_->setCurrentIndex(at);
    tree_->scrollTo(at);
}

void TPathPage::ShellTreeView1Change()
{
    const QModelIndex at = tree_->currentIndex();
    // The path as the file system has it: letter case is kept, only the special folder
    // names are compared without it.
    selected_ = at.isValid() ? ToStdString(folders_->filePath(at)) : std::string();
    // Cleared before re-rooting, so files of the previous folder are never returned as selected.
    files_->clearSelection();
    if (selected_.empty()) {
        files_->setRootIndex(QModelIndex());
    } else {
        // The model is pointed at the folder first, and the list's root index is then taken from
        // the same path.
        fileModel_->setRootPath(ToQString(selected_));
        files_->setRootIndex(fileModel_->index(ToQString(selected_)));
    }
    // SurveyFolderSelected and the continue button both read this Tag.
    files_->setProperty("Tag", IsSurveyFolderPath(selected_) ? 1 : 0);

    if (!selected_.empty()) {
        // The project folder follows every non-empty selection. The window title is refreshed only
        // when the form is a Tform_prj.
        ctx_.state->ProjectDir = ProjectFolderOf(selected_);
        projectLabel_->setText(ToQString(ctx_.state->ProjectDir));
        if (auto* form = qobject_cast<Tform_prj*>(ctx_.form)) form->setWindowTitle(ToQString(form->GetProjectName()));
    }
    // The file selection was just cleared, so the continue button is recomputed here as well.
    restore_->setVisible(IsRunBackupFolderPath(selected_));
    FileListBox1Change();
}

void TPathPage::FileListBox1Change()
{
    // Recomputed on each change from the SURVEY flag and the count of selected files.
    continue_->setVisible(ContinueOffered(SurveyFolderSelected(), static_cast<int>(SelectedFiles().size())));
}

void TPathPage::Reread(const QModelIndex& index)
{
    // Collapsing and then expanding makes the tree list the folder's children again after one is
    // created or removed.
    if (!index.isValid()) return;
    tree_->collapse(index);
    tree_->expand(index);
}

void TPathPage::Button5Click()
{
    // The typed name is created under the selected folder. A failure is reported, and the field is
    // cleared either way.
    const std::string typed = TextOf(newFolder_);
    if (!CreateNamedFolder(selected_, typed)) ctx_.dialogs->notice("", "创建目录失败！");
    Reread(tree_->currentIndex());
    newFolder_->clear();
}

void TPathPage::Button10Click()
{
    const QModelIndex at = tree_->currentIndex();
    if (!at.isValid() || selected_.empty()) return;
    // Taken before removal, so that the row above becomes the current folder once this one is
    // gone.
    const QModelIndex previous = tree_->indexAbove(at);
    // Only an empty folder goes; a failure is not reported.
    if (!RemoveEmptyFolder(selected_)) return;
    if (previous.isValid()) {
        tree_->setCurrentIndex(previous);
        Reread(previous);
    }
}

void TPathPage::Button26Click()
{
    // Only one file, and only the one the user sees selected.
    const std::vector<std::string> chosen = SelectedFiles();
    // Zero or several selected files do nothing.
    if (chosen.size() != 1) return;
    if (ctx_.dialogs->ask("", DeleteFileQuestion(chosen.front()), DlgType::Warning, DlgYesNo) != DlgYes) return;
    DeleteRegularFile(chosen.front());
}

bool TPathPage::RefuseDuringRun(const char* what)
{
    if (!ctx_.state->Run.RunExists()) return false;
    ctx_.dialogs->notice("", std::string("测量进行中，不能") + what + "!");
    return true;
}

void TPathPage::Button32Click()
{
    // The paused run indexes the current records; they must not be replaced under it.
    if (RefuseDuringRun("续测")) return;
    std::string name;
    const std::vector<std::string> chosen = SelectedFiles();
    if (chosen.size() == 1) {
        name = chosen.front();
    } else if (!ctx_.dialogs->openFile("续测", "", ctx_.state->ProjectDir, name) || name.empty()) {
        return;
    }
    // A name that is not an existing file loads nothing, yet the notebook still switches pages
    // below.
    if (IsExistingFile(name)) {
        // The question is asked only when continuing would discard unsaved data; any answer but
        // Yes leaves everything as it was.
        if (ContinueDiscardsData(*ctx_.state) &&
            ctx_.dialogs->ask("", DiscardUnsavedQuestion, DlgType::Warning, DlgYesNo) != DlgYes)
            return;
        // DataSaved is set only after a successful load.
        if (ContinueStationFile(name)) ctx_.state->DataSaved = 1;
    }
    // Ends on the station tab of the settings notebook.
    Child<QTabWidget>(ctx_.form, "PageControl1")->setCurrentWidget(Child<QWidget>(ctx_.form, "TabSheet1"));
    Child<QTabWidget>(ctx_.form, "PageControl2")->setCurrentWidget(Child<QWidget>(ctx_.form, "TabSheetStation"));
}

bool TPathPage::ContinueStationFile(const std::string& fileName)
{
    const TContinueOutcome out = ContinueStation(*ctx_.state, ctx_.instrument->CurrentDriver.get(), fileName);
    // A failed load shows its message, when there is one, and leaves every component untouched.
    if (!out.loaded) {
        if (!out.message.empty()) ctx_.dialogs->notice("", out.message);
        return false;
    }
    // On success the project folder, observer, recorder and weather are shown. The station name
    // from header[12] goes into cmb_stnname before TakeStationName is called.
    showProjectDir_(ctx_.state->ProjectDir);
    const QObject* f = ctx_.form;
    SetText(Child<QLineEdit>(f, "Edit9"), out.page.observer);
    SetText(Child<QLineEdit>(f, "Edit10"), out.page.recorder);
    SetComboText(Child<QComboBox>(f, "ComboBox8"), out.page.weather);
    SetComboText(Child<QComboBox>(f, "cmb_stnname"), out.header[12].str());
    stationPage_.TakeStationName();
    return true;
}

void TPathPage::Button12Click()
{
    // The same test that decides whether the restore button is shown.
    if (selected_.empty() || !IsRunBackupFolderPath(selected_)) return;
    // Remembered so that showProjectDir_ is called only when the restore changed the project
    // folder.
    const std::string before = ctx_.state->ProjectDir;
    std::string unwritten;
    std::string unreadable;
    // Returns the written file's path on success; otherwise unwritten or unreadable may name what
    // failed.
    const std::string written = RestoreStationFile(*ctx_.state, selected_, stationPage_.StationEditText(),
                                                   ctx_.clock->now(), &unwritten, &unreadable);
    if (ctx_.state->ProjectDir != before) showProjectDir_(ctx_.state->ProjectDir);
    // A failure must not look like success: every outcome is told.
    if (!written.empty())
        ctx_.dialogs->notice("", RestoredNotice + written);
    else if (!unwritten.empty())
        ctx_.dialogs->notice("", RestoreFailedNotice + unwritten);
    else if (!unreadable.empty())
        ctx_.dialogs->notice("", RestoreUnreadableNotice + unreadable);
    else
        ctx_.dialogs->notice("", NothingToRestoreNotice);
}

}  // namespace rondavo
