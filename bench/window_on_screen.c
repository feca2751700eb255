/* The time from a program's start to its first window on the screen: the X server's word that the
 * window is mapped (MapNotify on the root window), measured from just before the program is
 * started. Runs the program ROUNDS times, ending each with SIGTERM once its window is there, and
 * prints the seconds of each round, one a line.
 *   kvor_window_on_screen ROUNDS PROGRAM [ARGS...]      (DISPLAY names the X server) */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

/* Seconds until a window is mapped, or -1 after `limit` seconds. */
static double wait_for_map(Display* display, double start, double limit) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return now_s() - start;
    }
    const double left = start + limit - now_s();
    if (left <= 0) return -1.0;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
    select(fd + 1, &readable, NULL, NULL, &tv);
  }
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int rounds = atoi(argv[1]);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  for (int round = 0; round < rounds; ++round) {
    const double start = now_s();
    const pid_t child = fork();
    if (child == 0) {
      execv(argv[2], argv + 2);
      _exit(127);
    }
    const double seconds = wait_for_map(display, start, 20.0);
    printf("%.4f\n", seconds);
    fflush(stdout);
    /* Until the program has finished starting (the connect sequence), then ended as the operator
     * would end it. */
    usleep(2500000);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XSync(display, True);
  }
  XCloseDisplay(display);
  return 0;
}
