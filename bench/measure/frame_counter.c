/* Counts the frames a program on SDL2 shows, for bench/measure/measure_frames: loaded with
 * LD_PRELOAD, it wraps SDL_RenderPresent (SDL's renderers) and SDL_GL_SwapWindow (programs
 * that draw with OpenGL themselves) and every half second appends one line to the file named
 * by FRAME_COUNTER_OUT:
 *   <seconds since the process started> <frames shown> <process CPU seconds> <VmHWM KiB> <VmRSS KiB>
 * and, at the first frame, "first <seconds since the process started>". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static unsigned long long presents, swaps;
static double started = -1.0, lastLine = -1.0;
static FILE *out;

static double Clock(clockid_t id) {
    struct timespec t;
    if (clock_gettime(id, &t) != 0) return 0.0;
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The process's start on the boot clock, from field 22 of /proc/self/stat. */
static double ProcessStart(void) {
    char line[4096];
    FILE *f = fopen("/proc/self/stat", "r");
    if (!f) return Clock(CLOCK_BOOTTIME);
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = 0;
    char *p = strrchr(line, ')');
    unsigned long long ticks = 0;
    for (int field = 2; p && field < 22; ++field) p = strchr(p + 1, ' ');
    if (p) ticks = strtoull(p + 1, NULL, 10);
    return ticks ? (double)ticks / (double)sysconf(_SC_CLK_TCK) : Clock(CLOCK_BOOTTIME);
}

static void Memory(long *hwm, long *rss) {
    char line[256];
    FILE *f = fopen("/proc/self/status", "r");
    *hwm = *rss = 0;
    if (!f) return;
    while (fgets(line, sizeof line, f)) {
        if (!strncmp(line, "VmHWM:", 6)) *hwm = atol(line + 6);
        else if (!strncmp(line, "VmRSS:", 6)) *rss = atol(line + 6);
    }
    fclose(f);
}

static void Write(double t, int force) {
    if (!out) {
        const char *path = getenv("FRAME_COUNTER_OUT");
        out = path && *path ? fopen(path, "w") : NULL;
        if (!out) out = stderr;
    }
    if (!force && lastLine >= 0.0 && t - lastLine < 0.5) return;
    long hwm, rss;
    Memory(&hwm, &rss);
    fprintf(out, "%.3f %llu %.4f %ld %ld\n", t, presents > swaps ? presents : swaps, Clock(CLOCK_PROCESS_CPUTIME_ID),
            hwm, rss);
    fflush(out);
    lastLine = t;
}

static void Shown(void) {
    if (started < 0.0) started = ProcessStart();
    double t = Clock(CLOCK_BOOTTIME) - started;
    if ((presents > swaps ? presents : swaps) == 1) {
        Write(t, 1);
        fprintf(out, "first %.3f\n", t);
        fflush(out);
    }
    Write(t, 0);
}

void SDL_RenderPresent(void *renderer) {
    static void (*real)(void *);
    if (!real) real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    ++presents;
    Shown();
}

void SDL_GL_SwapWindow(void *window) {
    static void (*real)(void *);
    if (!real) real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++swaps;
    Shown();
}

__attribute__((destructor)) static void Last(void) {
    if (started >= 0.0) Write(Clock(CLOCK_BOOTTIME) - started, 1);
}
