#pragma once
// The path page: the folder tree ShellTreeView1 (folders only) and the file list
// FileListBox1 over the file system, the project folder that a chosen folder gives, the
// folder and file commands, "续测" (continue a stored station) and "备复" (restore a
// station from a run's backups). The rules live in project_folder.h and
// continue_station.h.

#include <functional>
#include <string>

#include <QObject>

#include "measuring/ui/main_context.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace rondavo {

class TStationPage;

class TPathPage : public QObject {
    Q_OBJECT
public:
    // showProjectDir: the window's way to show a project folder (Label11 and the tree).
    TPathPage(const TMainContext& context, TStationPage& stationPage,
              std::function<void(const std::string&)> showProjectDir, QObject* parent = nullptr);

    // The folder selected in the tree, and the files selected in the list (full paths).
    std::string SelectedFolder() const;
    std::vector<std::string> SelectedFiles() const;
    // Selects a folder in the tree as the user would.
    void SelectFolder(const std::string& path);
    // True while the selected folder is a SURVEY folder (the Tag of FileListBox1).
    bool SurveyFolderSelected() const;

    // ---- handlers
    void ShellTreeView1Change();   // a folder selected
    void FileListBox1Change();     // the file selection changed
    void Button5Click();           // "创建目录"
    void Button10Click();          // "删除目录"
    void Button26Click();          // "删除文件"
    void Button32Click();          // "续测"
    void Button12Click();          // "备复"

    // ContinueStation with the window: the station becomes the current one; false when
    // the file could not be read (the reason shown).
    bool ContinueStationFile(const std::string& fileName);

private:
    bool RefuseDuringRun(const char* what);
    void Reread(const QModelIndex& index);

    TMainContext ctx_;
    TStationPage& stationPage_;
    std::function<void(const std::string&)> showProjectDir_;
    QTreeView* tree_;
    QFileSystemModel* folders_;
    QListView* files_;
    QFileSystemModel* fileModel_;
    QLineEdit* newFolder_;     // Edit6
    QPushButton* continue_;    // Button32
    QPushButton* restore_;     // Button12
    QLabel* projectLabel_;     // Label11
    std::string selected_;     // the selected folder as the tree gives it
};

}  // namespace rondavo
