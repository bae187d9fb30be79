// Another process that holds a table open, as the timetabler does while it reads or writes one,
// until the holder is released or destroyed.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tables/dbf.h"

namespace qv::test {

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

// Whether another process could take the table for exclusive use now.
inline bool freeForOthers(const std::string& dir, const std::string& name) {
    return TableHolder(dir, name).held();
}

}  // namespace qv::test
