// Another process that holds a table open, as the timetabler does while it reads or writes one,
// until the holder is released or destroyed. On POSIX a child of the test; on Windows the
// helper program qv-test-table-holder, told what to hold on its command line.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <stdexcept>
#include <string>

#include "tables/dbf.h"

namespace qv::test {

#ifdef _WIN32

class TableHolder {
public:
    using Mode = tables::Table::Mode;

    TableHolder(const std::string& dir, const std::string& name, Mode mode = Mode::Exclusive) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readyRead, readyWrite, releaseRead, releaseWrite;
        if (!CreatePipe(&readyRead, &readyWrite, &inherit, 0)) throw std::runtime_error("pipe failed");
        if (!CreatePipe(&releaseRead, &releaseWrite, &inherit, 0)) {
            CloseHandle(readyRead);
            CloseHandle(readyWrite);
            throw std::runtime_error("pipe failed");
        }
        // The test's own ends stay out of the child.
        SetHandleInformation(readyRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(releaseWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = releaseRead;
        start.hStdOutput = readyWrite;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string command = "\"" QV_TABLE_HOLDER "\" \"" + dir + "\" \"" + name + "\" " +
                              (mode == Mode::Exclusive ? "exclusivo" : "compartido");
        PROCESS_INFORMATION child{};
        // Wine now and then fails a process start with ERROR_INTERNAL_ERROR and manages it a
        // moment later; that is not the locking under test, so it is tried again.
        bool started = false;
        for (int attempt = 1; attempt <= 4 && !started; ++attempt) {
            started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &start, &child);
            if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
            if (!started) Sleep(500 * attempt);
        }
        CloseHandle(readyWrite);
        CloseHandle(releaseRead);
        if (!started) {
            CloseHandle(readyRead);
            CloseHandle(releaseWrite);
            throw std::runtime_error("cannot start " QV_TABLE_HOLDER);
        }
        CloseHandle(child.hThread);
        process_ = child.hProcess;
        release_ = releaseWrite;
        char state = 0;
        DWORD got = 0;
        held_ = ReadFile(readyRead, &state, 1, &got, nullptr) && got == 1 && state == 'H';
        CloseHandle(readyRead);
    }
    ~TableHolder() { release(); }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    // Whether the other process opened the table.
    bool held() const { return held_; }

    void release() {
        if (!process_) return;
        CloseHandle(release_);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
    }

private:
    HANDLE process_ = nullptr;
    HANDLE release_ = nullptr;
    bool held_ = false;
};

#else

class TableHolder {
public:
    using Mode = tables::Table::Mode;

    TableHolder(const std::string& dir, const std::string& name, Mode mode = Mode::Exclusive) {
        int ready[2], release[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        if (::pipe(release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char state = 'E';
            try {
                tables::Table t;
                t.open(dir, name, mode);
                state = 'H';
                (void)!::write(ready[1], &state, 1);
                char c;
                (void)!::read(release[0], &c, 1);  // returns when the parent closes its end or dies
            } catch (...) {
                (void)!::write(ready[1], &state, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char state = 0;
        held_ = ::read(ready[0], &state, 1) == 1 && state == 'H';
        ::close(ready[0]);
    }
    ~TableHolder() { release(); }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    // Whether the other process opened the table.
    bool held() const { return held_; }

    void release() {
        if (pid_ <= 0) return;
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

#endif

// Whether another process could take the table for exclusive use now.
inline bool freeForOthers(const std::string& dir, const std::string& name) {
    return TableHolder(dir, name).held();
}

}  // namespace qv::test
