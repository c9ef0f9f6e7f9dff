#pragma once
// A scratch folder of a platform test's own, removed after it, with files written and read
// by UTF-8 path through the platform layer: the same on Linux and, built for Windows,
// under wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"

class PlatformScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = plat::CreateUniqueTempFolder(plat::TempFolder(), "plt");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override { EXPECT_TRUE(plat::RemoveFolderTree(root_)); }

    // Writes a file named name in the scratch folder; its path.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = root_ + name;
        std::FILE* file = plat::OpenFile(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file) {
            EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
            std::fclose(file);
        }
        return path;
    }
    // The file's bytes, "<missing>" when it cannot be opened.
    static std::string Read(const std::string& path) {
        std::FILE* file = plat::OpenFile(path.c_str(), "rb");
        if (!file) return "<missing>";
        std::string text;
        char buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
        return text;
    }

    std::string root_;
};
