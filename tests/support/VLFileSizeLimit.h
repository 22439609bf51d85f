#pragma once

#include <csignal>
#include <sys/resource.h>

// Files grow no larger than the limit while this lives (a full disk, as far as a writer can tell); the
// signal the kernel sends for it is ignored, so the write just fails.
class VLFileSizeLimit
{
public:
    explicit VLFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~VLFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    VLFileSizeLimit(const VLFileSizeLimit &) = delete;
    VLFileSizeLimit &operator=(const VLFileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
