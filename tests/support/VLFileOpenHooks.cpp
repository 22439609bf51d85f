// No system headers that declare the open family here: the definitions below stand in front of the C
// library's, with its own calling convention, and forward to them.
#include <cstdarg>

#include <dlfcn.h>

// A const at namespace scope is private to its file unless declared extern, so without the keyword
// the counter's reference to it would not link.
extern const bool vlFileOpenHooksLinked = true;

// From VLFileOpenCounter.h, whose Qt headers stay out of this file.
namespace VLFileOpenCounter {
// Repeated by hand, so a change to these signatures in the header must be made here too. A
// differing parameter list gives another linker name and fails to link.
bool flagsTakeMode(int flags);
void noteOpen(const char *path, int flags);
void noteOpenAt(int directory, const char *path, int flags);
} // namespace VLFileOpenCounter

namespace {

// RTLD_NEXT looks the name up in the libraries after the object that holds this code, which finds
// the definition the hook hides. Calling the function by its plain name would enter the hook again
// without end. dlsym() answers an untyped pointer, hence the cast to the type the caller names.
template <typename Function> Function nextOpenFunction(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// open and openat take a mode only with some flags; the checked forms of the fortified headers never do.
#define VL_TAKE_OPEN_MODE(mode, flags)                                                                       \
    unsigned mode = 0;                                                                                       \
    if (VLFileOpenCounter::flagsTakeMode(flags)) {                                                           \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        mode = va_arg(arguments, unsigned);                                                                  \
        va_end(arguments);                                                                                   \
    }
// Defines a function under the C library's own name that counts the call and passes it on. #name
// turns the same word into the text to look up, so each hook forwards to its own counterpart; the
// static keeps the result after the first call. The mode is always handed on, as 0 if the caller
// gave none, since the real function reads it only when the flags ask for it. The note comes
// before the call, so an open that then fails is counted as well.
#define VL_COUNTED_OPEN(name)                                                                                \
    extern "C" int name(const char *path, int flags, ...)                                                    \
    {                                                                                                        \
        using Function = int (*)(const char *, int, ...);                                                    \
        static const Function real = nextOpenFunction<Function>(#name);                                      \
        VL_TAKE_OPEN_MODE(mode, flags);                                                                      \
        VLFileOpenCounter::noteOpen(path, flags);                                                            \
        return real(path, flags, mode);                                                                      \
    }
// As above, with the directory descriptor in front. It goes to noteOpenAt(), which needs it to
// turn a relative path into an absolute one; the real function gets the path unchanged.
#define VL_COUNTED_OPENAT(name)                                                                              \
    extern "C" int name(int directory, const char *path, int flags, ...)                                     \
    {                                                                                                        \
        using Function = int (*)(int, const char *, int, ...);                                               \
        static const Function real = nextOpenFunction<Function>(#name);                                      \
        VL_TAKE_OPEN_MODE(mode, flags);                                                                      \
        VLFileOpenCounter::noteOpenAt(directory, path, flags);                                               \
        return real(directory, path, flags, mode);                                                           \
    }
// The real functions here have a fixed parameter list, so the hook must not be variadic either and
// has no mode to fetch or hand on.
#define VL_COUNTED_CHECKED_OPEN(name)                                                                        \
    extern "C" int name(const char *path, int flags)                                                         \
    {                                                                                                        \
        using Function = int (*)(const char *, int);                                                         \
        static const Function real = nextOpenFunction<Function>(#name);                                      \
        VLFileOpenCounter::noteOpen(path, flags);                                                            \
        return real(path, flags);                                                                            \
    }
// The same fixed form for the calls that take a directory descriptor.
#define VL_COUNTED_CHECKED_OPENAT(name)                                                                      \
    extern "C" int name(int directory, const char *path, int flags)                                          \
    {                                                                                                        \
        using Function = int (*)(int, const char *, int);                                                    \
        static const Function real = nextOpenFunction<Function>(#name);                                      \
        VLFileOpenCounter::noteOpenAt(directory, path, flags);                                               \
        return real(directory, path, flags);                                                                 \
    }

// Each name is a symbol of its own in the C library, and a caller may be bound to any of them
// depending on its large-file and fortify settings. One left out would let those opens go by
// uncounted. The form must fit the name: the variadic macros for the plain names, the checked ones
// for those ending in _2.
VL_COUNTED_OPEN(open)
VL_COUNTED_OPEN(open64)
VL_COUNTED_OPENAT(openat)
VL_COUNTED_OPENAT(openat64)
VL_COUNTED_CHECKED_OPEN(__open_2)
VL_COUNTED_CHECKED_OPEN(__open64_2)
VL_COUNTED_CHECKED_OPENAT(__openat_2)
VL_COUNTED_CHECKED_OPENAT(__openat64_2)
