// Files written line by line as things happen (the log, the analytics events).
#include "engine/line_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/log.h"

namespace {

// Opens the file afresh on each call, so it returns only what has already left the writer's
// buffer. A file that cannot be opened gives an empty string, which fails the comparison.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LineFile, EachLineIsInTheFileOnceWritten) {
    // The process id keeps test processes running side by side off each other's file.
    const std::string path = testing::TempDir() + "line_file_" + std::to_string(getpid()) + ".txt";
    {
        engine::FileSink sink(path);
        // The entry's last field leads the line, so {Warning, "first", 3} becomes "3 warning
        // first".
        sink.Write({engine::LogLevel::Warning, "first", 3});
        EXPECT_EQ(Read(path), "3 warning first\n") << "readable while the file is still open";
        sink.Write({engine::LogLevel::Debug, "second", 4});
        EXPECT_EQ(Read(path), "3 warning first\n4 debug second\n");
        EXPECT_EQ(sink.error(), "");
    }
    std::filesystem::remove(path);
}

TEST(LineFile, APathThatCannotBeOpenedIsRefusedAtOnce) {
    try {
        engine::LineFile file(testing::TempDir() + "no/such/folder/events.jsonl", "the events file");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open the events file " + testing::TempDir() +
                                             "no/such/folder/events.jsonl: No such file or directory");
    }
}

TEST(LineFile, TheFirstFailedWriteIsKeptAndLaterLinesDropped) {
    // /dev/full opens normally and refuses written data with "no space", so the constructor
    // succeeds and the failure first shows in Write.
    engine::LineFile file("/dev/full", "the log file");
    file.Write("a line");
    EXPECT_EQ(file.error(), "cannot write the log file /dev/full: No space left on device");
    file.Write("another");
    file.Close();
    // Neither the second Write nor Close may clear or replace the first error.
    EXPECT_EQ(file.error(), "cannot write the log file /dev/full: No space left on device");
}

}  // namespace
