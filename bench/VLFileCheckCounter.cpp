// No system headers that declare the stat family here: the definitions below stand in front of the C
// library's, with its own calling convention, and forward to them.
#include "VLFileCheckCounter.h"

#include <atomic>

#include <dlfcn.h>

namespace {

// Constant-initialised like the two tallies below, so a wrapper called before main, from another
// library's initialiser, already finds it false and counts nothing.
std::atomic<bool> counting{false};
std::atomic<std::int64_t> existenceChecks{0};
std::atomic<std::int64_t> lookups{0};

// RTLD_NEXT searches the objects loaded after this one, so the lookup passes over the wrapper of
// the same name below; finding that one would make it call itself forever.
template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Relaxed order is enough because the tallies guard no other data; fetch_add still keeps
// simultaneous calls from losing counts.
void note(std::atomic<std::int64_t> &count)
{
    if (counting.load(std::memory_order_relaxed))
        count.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void VLFileCheckCounter::start()
{
    existenceChecks = 0;
    lookups = 0;
    // Switched on last, so the resets above cannot wipe out calls already counted in this run.
    counting = true;
}

// The tallies are left as they are, so a second stop without a start returns them again.
VLFileCheckCounter::Counts VLFileCheckCounter::stop()
{
    counting = false;
    return {existenceChecks.load(), lookups.load()};
}

// The static pointer is resolved once, on the first call. Noting comes before forwarding, so
// failed calls count too, and errno stays as the real function left it.
#define VL_COUNTED_PATH_CALL(counter, name, parameters, arguments)                                           \
    extern "C" int name parameters                                                                           \
    {                                                                                                        \
        using Function = int(*) parameters;                                                                  \
        static const Function real = next<Function>(#name);                                                  \
        note(counter);                                                                                       \
        return real arguments;                                                                               \
    }

// The buffer is only passed through, so void * stands in for the struct pointer.
VL_COUNTED_PATH_CALL(lookups, stat, (const char *path, void *buffer), (path, buffer))
VL_COUNTED_PATH_CALL(lookups, stat64, (const char *path, void *buffer), (path, buffer))
VL_COUNTED_PATH_CALL(lookups, lstat, (const char *path, void *buffer), (path, buffer))
VL_COUNTED_PATH_CALL(lookups, lstat64, (const char *path, void *buffer), (path, buffer))
VL_COUNTED_PATH_CALL(lookups, fstatat, (int directory, const char *path, void *buffer, int flags),
                     (directory, path, buffer, flags))
VL_COUNTED_PATH_CALL(lookups, fstatat64, (int directory, const char *path, void *buffer, int flags),
                     (directory, path, buffer, flags))
VL_COUNTED_PATH_CALL(lookups, statx,
                     (int directory, const char *path, int flags, unsigned mask, void *buffer),
                     (directory, path, flags, mask, buffer))
VL_COUNTED_PATH_CALL(existenceChecks, access, (const char *path, int mode), (path, mode))
VL_COUNTED_PATH_CALL(existenceChecks, faccessat, (int directory, const char *path, int mode, int flags),
                     (directory, path, mode, flags))
