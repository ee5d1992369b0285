#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A temporary folder under the test's private temp folder, removed at the end.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("ORVEL_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/enumXXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        // Only the folder mkdtemp made: none when it failed.
        if (!path_.empty() && path_.front() == '/') {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // Writes a file below the folder, creating the folders on the way.
    std::string write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string mkdir(const std::string& relative) const {
        const std::filesystem::path dir = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

private:
    std::string path_;
};
