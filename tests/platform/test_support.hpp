#pragma once
// Helpers shared by the platform tests: a private folder per test, files of
// given bytes, and other processes (another copy of the game, one without
// root's rights). What the code under test logs is read with LogCapture.

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace platform::testing_support {

// A fresh folder under the temp dir, removed with everything in it afterwards.
// Tests run in parallel processes, so the name carries the pid and a random part.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("grisk-platform-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// A forked child running fn, whose returned text the parent collects. The
// child does only fn and _exit, so nothing of the test framework runs twice.
class Child {
public:
    struct Options {
        // Tests run as root in containers, where file permissions stop nothing;
        // the child then gives up root for the "nobody" user first.
        bool withoutRoot = false;
        // The child waits for release() before it runs fn, so several start at once.
        bool held = false;
    };

    explicit Child(std::function<std::string()> fn) : Child(std::move(fn), Options{}) {}
    Child(std::function<std::string()> fn, Options options) {
        int out[2], gate[2];
        if (::pipe(out) != 0 || ::pipe(gate) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(out[0]);
            ::close(gate[1]);
            if (options.held) {
                char c;
                (void)!::read(gate[0], &c, 1);
            }
            if (options.withoutRoot && ::geteuid() == 0) {
                constexpr uid_t kNobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
            }
            const std::string text = fn();
            for (size_t done = 0; done < text.size();) {
                const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
                if (n <= 0) ::_exit(2);
                done += static_cast<size_t>(n);
            }
            ::_exit(0);
        }
        ::close(out[1]);
        ::close(gate[0]);
        out_ = out[0];
        gate_ = gate[1];
        held_ = options.held;
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (gate_ >= 0) ::close(gate_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // A byte rather than closing the pipe: children forked later hold its
    // write end too, so the reader would never see it closed.
    // Only a held child reads the gate: writing to one that has already exited
    // would raise SIGPIPE in the test.
    void release() {
        if (gate_ >= 0 && held_) (void)!::write(gate_, "g", 1);
        ::close(gate_);
        gate_ = -1;
    }

    // fn's text once the child has exited, or nothing if it had not within
    // limit (it is then killed) or did not exit cleanly.
    std::optional<std::string> result(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        release();
        if (pid_ <= 0) return std::nullopt;
        const auto giveUpAt = std::chrono::steady_clock::now() + limit;
        std::string text;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd pfd{out_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) {
                int status = 0;
                ::waitpid(pid_, &status, 0);
                reaped_ = true;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return text;
                return std::nullopt;
            }
            text.append(buf, static_cast<size_t>(n));
        }
        return std::nullopt;  // the destructor kills it
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int gate_ = -1;
    bool reaped_ = false;
    bool held_ = false;
};

}  // namespace platform::testing_support
