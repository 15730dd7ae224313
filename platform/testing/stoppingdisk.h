#pragma once
// Stops the process, as a power cut or a kill does, at its `stopAt`-th
// rename: run the work in a forked child with this disk set, then look at
// what the folder holds.
#include "platform/os/diskio.h"

#include <unistd.h>

class StoppingDisk : public os::DiskIo {
public:
    explicit StoppingDisk(int stopAt) : m_stopAt(stopAt) {}
    int rename(const char* from, const char* to) override
    {
        if (++m_renames == m_stopAt)
            ::_exit(0);
        return os::DiskIo::rename(from, to);
    }

private:
    int m_stopAt, m_renames = 0;
};
