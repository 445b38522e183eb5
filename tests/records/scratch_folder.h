/*
 * Names the folder after the running test's suite and test name, so each test gets its own, and an
 * optional leaf puts Path(), File(), Write() and MakeFolder() in a subfolder of it.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& leaf = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("records_scratch_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears whatever an earlier run of the same test left before the folder is made again.
        std::filesystem::remove_all(root_);
        path_ = leaf.empty() ? root_ : root_ / leaf;
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ec);
    }
    // Copying is barred so that a single object owns and removes the root.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Writes the lines, each ended by CR LF, as the program's files are.
    void Write(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(path_ / name, std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(path_ / name); }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};
