// Starts a program and watches its top-level windows on the X display every
// 20 ms, printing when they reach the screen:
//
//   start_ms <epoch ms>       the moment just before the program was started
//   pid <pid>                 the program's process id
//   shown <ms> <window>       a window titled TITLE is first shown
//   handover <ms> <window>    another such window is shown and the first one
//                             is shown no longer (the splash gave way)
//
// Times are milliseconds after start_ms. "Shown" means viewable, at least
// partly on the screen, not minimised, not kept below, and not transparent:
// a window that is mapped but kept out of sight does not count.
//
//   bench_window_timer [--until shown|handover] [--timeout S] [--output FILE]
//                      --title TITLE -- PROGRAM [ARGS...]
//
// The program's standard output and error go to FILE (default /dev/null) and
// it keeps running after the timer ends. Exit status: 0 when the awaited
// moment came, 2 on time-out, 3 when the program ended first.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kPollMs = 20, kMaxTracked = 64 };

static double now_ms(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Windows come and go while the tree is read; a vanished one is skipped.
static int ignore_x_error(Display* display, XErrorEvent* event) {
  (void)display;
  (void)event;
  return 0;
}

struct Atoms {
  Atom net_wm_name, utf8_string, opacity, state, state_hidden, state_below;
};

static bool has_title(Display* d, const struct Atoms* a, Window w, const char* title) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  bool match = false;
  if (XGetWindowProperty(d, w, a->net_wm_name, 0, 1024, False, a->utf8_string, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    match = strcmp((const char*)data, title) == 0;
    XFree(data);
    return match;
  }
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

// Reads a 32-bit property as a list; answers how many items it holds.
static unsigned long cardinals(Display* d, Window w, Atom property, Atom kind, unsigned long* out, unsigned long max) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, property, 0, (long)max, False, kind, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return 0;
  const unsigned long n = format == 32 ? (count < max ? count : max) : 0;
  for (unsigned long i = 0; i < n; ++i) out[i] = ((unsigned long*)data)[i];
  XFree(data);
  return n;
}

static bool is_shown(Display* d, const struct Atoms* a, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable) return false;
  int x, y;
  Window child;
  const Window root = DefaultRootWindow(d);
  if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) return false;
  const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  if (x + attrs.width <= 0 || y + attrs.height <= 0 || x >= screen_w || y >= screen_h) return false;

  unsigned long values[16];
  // Fully opaque windows carry no opacity at all; nearly transparent ones are hidden.
  if (cardinals(d, w, a->opacity, XA_CARDINAL, values, 1) == 1 && values[0] < 0x01000000UL) return false;
  const unsigned long states = cardinals(d, w, a->state, XA_ATOM, values, 16);
  for (unsigned long i = 0; i < states; ++i)
    if (values[i] == a->state_hidden || values[i] == a->state_below) return false;
  return true;
}

// Collects the windows titled `title` under `w` (client windows sit inside
// the window manager's frames, so a few levels are searched).
static void collect(Display* d, const struct Atoms* a, Window w, const char* title, int depth, Window* found,
                    int* n) {
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count && *n < kMaxTracked; ++i) {
    if (has_title(d, a, children[i], title)) found[(*n)++] = children[i];
    else if (depth > 0) collect(d, a, children[i], title, depth - 1, found, n);
  }
  if (children) XFree(children);
}

static pid_t start_program(char** argv, const char* output) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || out < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  execvp(argv[0], argv);
  _exit(127);
}

static void usage(void) {
  fprintf(stderr,
          "usage: bench_window_timer [--until shown|handover] [--timeout S] [--output FILE] --title TITLE -- "
          "PROGRAM [ARGS...]\n");
  exit(64);
}

int main(int argc, char** argv) {
  const char* title = NULL;
  const char* output = "/dev/null";
  bool until_handover = true;
  double timeout_s = 60;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) usage();
    if (strcmp(argv[i], "--title") == 0) title = argv[++i];
    else if (strcmp(argv[i], "--output") == 0) output = argv[++i];
    else if (strcmp(argv[i], "--timeout") == 0) timeout_s = atof(argv[++i]);
    else if (strcmp(argv[i], "--until") == 0) until_handover = strcmp(argv[++i], "handover") == 0;
    else usage();
  }
  if (!title || i >= argc) usage();

  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "bench_window_timer: no X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_error);
  const struct Atoms a = {
      XInternAtom(d, "_NET_WM_NAME", False),        XInternAtom(d, "UTF8_STRING", False),
      XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), XInternAtom(d, "_NET_WM_STATE", False),
      XInternAtom(d, "_NET_WM_STATE_HIDDEN", False), XInternAtom(d, "_NET_WM_STATE_BELOW", False),
  };

  const double start_epoch = now_ms(CLOCK_REALTIME);
  const double start = now_ms(CLOCK_MONOTONIC);
  const pid_t pid = start_program(argv + i, output);
  if (pid < 0) {
    perror("bench_window_timer: fork");
    return 1;
  }
  printf("start_ms %.3f\npid %d\n", start_epoch, (int)pid);
  fflush(stdout);

  Window first = None;
  for (;;) {
    const double t = now_ms(CLOCK_MONOTONIC) - start;
    Window found[kMaxTracked];
    int n = 0;
    collect(d, &a, DefaultRootWindow(d), title, 3, found, &n);
    bool first_shown = false;
    Window other_shown = None;
    for (int k = 0; k < n; ++k) {
      if (!is_shown(d, &a, found[k])) continue;
      if (first == None) {
        first = found[k];
        printf("shown %.1f 0x%lx\n", t, first);
        fflush(stdout);
        if (!until_handover) return 0;
      }
      if (found[k] == first) first_shown = true;
      else other_shown = found[k];
    }
    if (first != None && !first_shown && other_shown != None) {
      printf("handover %.1f 0x%lx\n", t, other_shown);
      return 0;
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      printf("exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      return 3;
    }
    if (t > timeout_s * 1000) {
      printf("timeout %.1f\n", t);
      return 2;
    }
    const struct timespec pause = {0, kPollMs * 1000000L};
    nanosleep(&pause, NULL);
  }
}
