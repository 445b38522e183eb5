// The base project window: its creation step after construction, the settings file of
// the program folder, and the last-project file.

#include <fstream>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "foundation/ui/form_prj.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/temp_dir.h"

namespace {

// Gives fixed answers to the window's hooks. It records each path passed to OpenProject and counts
// LoadSettings calls, so a test can see what the creation step did.
class TestWindow : public Tform_prj {
public:
    TestWindow(std::string dir, bool autoOpen) : Tform_prj(std::move(dir)), autoOpen_(autoOpen) {}

    bool GetAutoOpen() override { return autoOpen_; }
    std::string GetProjectPath() override { return "/p/PRJ"; }
    std::string GetProjectName() override { return "PRJ"; }
    std::string GetKindTitle() override { return "导线测量"; }
    void OpenProject(const std::string& path) override { opened.push_back(path); }
    std::vector<std::string> GetSettingsLines() override { return {"a,b", "c"}; }
    std::string GetSettingsFileName() override { return "test.txt"; }
    void LoadSettings() override { ++loads; }

    std::vector<std::string> opened;
    int loads = 0;

private:
    bool autoOpen_;
};

void WriteLastProject(const TempDir& dir, const std::string& text)
{
    // Binary mode keeps the "\r\n" line ends exactly as given.
    std::ofstream(dir.file("LASTPRJ.TXT"), std::ios::binary) << text;
}

}  // namespace

TEST(FormPrj, CreationStepRunsAfterConstruction)
{
    TestApp();
    const struct {
        std::string file;
        bool autoOpen;
        std::vector<std::string> opened;
    } cases[] = {
        {"导线测量\r\n1\r\n/data/PRJ\r\n", true, {"/data/PRJ"}},
        {"导线测量\r\n 1 \r\n/data/PRJ\r\n", true, {"/data/PRJ"}},
        {"导线测量\r\n0\r\n/data/PRJ\r\n", true, {}},
        {"导线测量\r\n1\r\n", true, {}},
        {"导线测量\r\n1\r\n/data/PRJ\r\n", false, {}},
        {"", true, {}},
    };
    // A case with an empty file writes no last-project file. A project is opened only when
    // autoOpen is true, the second line reads 1 (spaces around it are allowed) and a third line
    // gives the path.
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.file.empty()) WriteLastProject(dir, c.file);
        auto w = CreateProjectWindow<TestWindow>(dir.path(), c.autoOpen);
        // Settings load once in every case, whether a project opens or not.
        EXPECT_EQ(w->loads, 1);
        EXPECT_EQ(w->opened, c.opened) << c.file;
    }
}

TEST(FormPrj, ClosingWritesTheSettingsIntoTheProgramFolder)
{
    TestApp();
    TempDir dir;
    std::ofstream(dir.file("test.txt")) << "old\nlines\nmore\n";
    TestWindow w(dir.path(), false);
    EXPECT_EQ(w.SettingsFilePath(), dir.file("test.txt"));
    EXPECT_TRUE(w.close());
    // Closing replaces the three old lines with exactly the two from GetSettingsLines.
    EXPECT_EQ(LoadListIfExists(dir.file("test.txt")), (std::vector<std::string>{"a,b", "c"}));

    w.SaveLastProject();
    // The lines are the kind title, "0" and GetProjectPath, not the path that was opened.
    EXPECT_EQ(LoadListIfExists(dir.file("LASTPRJ.TXT")), (std::vector<std::string>{"导线测量", "0", "/p/PRJ"}));

    TestWindow nowhere(dir.file("missing/folder"), false);
    // SaveSettings returns false when the folder does not exist.
    EXPECT_FALSE(nowhere.SaveSettings());
}
