#pragma once
// Tests of the `ironvale` executable: a fresh temporary folder per test and the program run in it with
// its standard output and error captured.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_harness {

struct ExecutableResult {
    int code;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

class ExecutableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ironvale-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // `env`: variable settings put before the command ("NAME='value' ...").
    ExecutableResult Ironvale(const std::string& args, const std::string& env = "") const {
        const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
        const std::string cmd =
            env + " '" + IRONVALE_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    }

    std::string dir_;
};

}  // namespace testing_harness
