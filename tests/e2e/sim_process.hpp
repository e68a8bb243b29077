// Runs the real grisk-sim binary as a child and talks to it line by line
// over its standard input and output, the way a script file would but with
// the test free to act between commands (stop a server, look at files).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class SimProcess {
public:
    // Starts `grisk-sim args...`; its standard error goes to `errFile`.
    SimProcess(const std::vector<std::string>& args, const std::filesystem::path& errFile) : errFile_(errFile) {
        // A program that stopped early must fail the test, not end it on a write.
        ::signal(SIGPIPE, SIG_IGN);
        std::vector<std::string> argv = {GRISK_SIM_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toSim_ = in[1];
        fromSim_ = out[0];
    }
    ~SimProcess() { finish(std::chrono::seconds(10)); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Sends script lines and returns the facts they printed (without the
    // "t=..." prefix), once all of them have run. A command the driver takes
    // a long time over still ends within `limit`; past it the answer is cut
    // short and `complete` is false.
    std::vector<std::string> ask(const std::string& lines,
                                 std::chrono::milliseconds limit = std::chrono::seconds(120)) {
        complete = false;
        // A fact no command of the game prints: a preference that is never stored.
        const std::string marker = "e2e_done_" + std::to_string(++asked_);
        const std::string sent = lines + (lines.empty() || lines.back() == '\n' ? "" : "\n") + "print pref " + marker + "\n";
        std::vector<std::string> facts;
        if (!write(sent)) return facts;
        const auto until = std::chrono::steady_clock::now() + limit;
        std::string line;
        while (readLine(line, until)) {
            const size_t space = line.find(' ');
            const std::string fact = line.rfind("t=", 0) == 0 && space != std::string::npos ? line.substr(space + 1) : line;
            if (fact == "pref " + marker + " missing") {
                complete = true;
                break;
            }
            facts.push_back(fact);
        }
        return facts;
    }

    // The last fact of an answer that starts with `prefix`, or "".
    static std::string last(const std::vector<std::string>& facts, const std::string& prefix) {
        for (auto it = facts.rbegin(); it != facts.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return "";
    }

    // Ends the script (end of input) and waits up to `limit` for the program
    // to exit; a program still running then is killed. Returns its exit code,
    // or -1 when it did not exit by itself.
    int finish(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return exitCode_;
        if (toSim_ >= 0) ::close(toSim_);
        toSim_ = -1;
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            exitCode_ = -1;
        } else {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        pid_ = -1;
        if (fromSim_ >= 0) ::close(fromSim_);
        fromSim_ = -1;
        return exitCode_;
    }

    // Everything the program wrote to its standard error so far.
    std::string errors() const {
        std::ifstream in(errFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool complete = false;  // whether the last ask() saw all of its commands run

private:
    bool write(const std::string& text) {
        size_t at = 0;
        while (toSim_ >= 0 && at < text.size()) {
            const ssize_t n = ::write(toSim_, text.data() + at, text.size() - at);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return at == text.size();
    }

    bool readLine(std::string& line, std::chrono::steady_clock::time_point until) {
        while (true) {
            if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (fromSim_ < 0 || left.count() <= 0) return false;
            pollfd p{fromSim_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::read(fromSim_, buf, sizeof buf);
            if (n <= 0) return false;
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

    std::filesystem::path errFile_;
    pid_t pid_ = -1;
    int toSim_ = -1, fromSim_ = -1;
    std::string buffer_;
    int asked_ = 0;
    int exitCode_ = -1;
};

}  // namespace e2e
