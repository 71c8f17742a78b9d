#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

extern char** environ;

namespace xq::test {

struct UnprivilegedRun {
    bool ran = false;    // false only when there is no such user; `output` says so
    int status = -1;     // exit status, -1 when the program did not exit
    std::string output;  // its standard output and error together
};

// Root writes into any folder, so a case about a folder that cannot be
// written means something only for another user.  Runs this test program
// again with `args` (naming that case) as the user "nobody", from a copy
// that user can execute, with a home, temporary and runtime folder of its
// own; `env` ("NAME=value") is added to this process's environment.
inline UnprivilegedRun RunAsNobody(const std::vector<std::string>& args,
                                   const std::vector<std::string>& env = {}) {
    namespace fs = std::filesystem;
    UnprivilegedRun run;
    const passwd* user = ::getpwnam("nobody");
    if (!user || user->pw_uid == 0) {
        run.output = "there is no user \"nobody\" on this machine to run as";
        return run;
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;

    // From here on a failure is the test's: the case did not run.
    run.ran = true;
    TempDir scratch;
    ::chmod(scratch.Path().c_str(), 0711);  // reachable, not listable
    const std::string program = scratch.File("program");
    const std::string home = scratch.File("home");
    std::error_code error;
    fs::copy_file("/proc/self/exe", program, error);
    if (!error) fs::permissions(program, fs::perms(0755), error);
    if (!error) fs::create_directories(home + "/runtime", error);
    if (error) {
        run.output = "cannot make a copy for nobody in " + scratch.Path() + ": " + error.message();
        return run;
    }
    for (const std::string& folder : {home, home + "/runtime"}) {
        if (::chmod(folder.c_str(), 0700) != 0 || ::chown(folder.c_str(), uid, gid) != 0) {
            run.output = "cannot give " + folder + " to nobody: " + std::strerror(errno);
            return run;
        }
    }

    // Everything the child needs is made before fork: after it, in a
    // program that may have threads, only calls safe in a signal handler.
    std::vector<std::string> envStrings = {"HOME=" + home,
                                           "TMPDIR=" + home,
                                           "XDG_RUNTIME_DIR=" + home + "/runtime",
                                           "XDG_CONFIG_HOME=" + home + "/config",
                                           "XDG_CACHE_HOME=" + home + "/cache",
                                           "XDG_DATA_HOME=" + home + "/data"};
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : envStrings) replaced |= own.rfind(name, 0) == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : argStrings) argv.push_back(a.data());
    for (std::string& e : envStrings) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    static const char kDropFailed[] = "could not become nobody\n";
    static const char kExecFailed[] = ": cannot be run as nobody (a noexec TMPDIR?)\n";

    int out[2];
    if (::pipe(out) != 0) {
        run.output = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
            ::chdir(home.c_str()) != 0) {
            [[maybe_unused]] auto n = ::write(2, kDropFailed, sizeof kDropFailed - 1);
            ::_exit(126);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        [[maybe_unused]] auto n = ::write(2, program.data(), program.size());
        n = ::write(2, kExecFailed, sizeof kExecFailed - 1);
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) run.output.append(buffer, n);
    ::close(out[0]);
    // CTest takes GoogleTest's mark of a skipped case anywhere in the
    // output as this case's own: a child's skip must read as a failure.
    for (std::size_t at; (at = run.output.find("[  SKIPPED ]")) != std::string::npos;)
        run.output.replace(at, 12, "[  skipped ]");
    if (child < 0) {
        run.output = std::string("fork: ") + std::strerror(errno);
        return run;
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace xq::test
