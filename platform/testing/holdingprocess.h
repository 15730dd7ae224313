#pragma once
// A second process that holds a table file open until the test lets it go,
// as another program working on the same data would.
#include "platform/table/dbffile.h"

#include <QString>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

class FileHoldingProcess {
public:
    ~FileHoldingProcess()
    {
        release();
        for (int fd : {m_ready[0], m_ready[1], m_release[0], m_release[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // Starts the process and waits until it has tried to open `path`.
    void start(const QString& path)
    {
        ASSERT_EQ(pipe(m_ready), 0);
        ASSERT_EQ(pipe(m_release), 0);
        m_child = fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            table::DbfFile f;
            char c = f.open(path, false, false, nullptr) ? '1' : '0';
            (void)!write(m_ready[1], &c, 1);
            (void)!read(m_release[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        ASSERT_EQ(read(m_ready[0], &c, 1), 1);
        m_opened = c == '1';
    }
    bool opened() const { return m_opened; }
    // Lets go of the file and waits for the process to end.
    void release()
    {
        if (m_child <= 0)
            return;
        (void)!write(m_release[1], "x", 1);
        int status = 0;
        waitpid(m_child, &status, 0);
        m_child = -1;
    }

private:
    int m_ready[2] = {-1, -1};
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_opened = false;
};
