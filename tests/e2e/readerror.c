/* Preloaded into the program, makes every read of a file named messages.txt or dreb.ini fail
 * with an input/output error, as a failing disk does; files of other names read as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int unreadable(int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0)
        return 0;
    path[n] = '\0';
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    return strcmp(name, "messages.txt") == 0 || strcmp(name, "dreb.ini") == 0;
}

#define FAILING(function)                                                                        \
    ssize_t function(int fd, void *buffer, size_t count, off_t offset)                          \
    {                                                                                            \
        ssize_t (*real)(int, void *, size_t, off_t);                                             \
        if (unreadable(fd)) {                                                                    \
            errno = EIO;                                                                         \
            return -1;                                                                           \
        }                                                                                        \
        *(void **)&real = dlsym(RTLD_NEXT, #function);                                           \
        return real(fd, buffer, count, offset);                                                  \
    }

FAILING(pread)
FAILING(pread64)
