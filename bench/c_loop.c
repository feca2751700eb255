/* The reference loop: run mode's exchange as a plain C program would make it, with termios and
 * blocking reads, no event loop, no window. The benchmarks give the program's CPU time per
 * exchange as a ratio to this loop's.
 *   kvor_c_loop DEVICE BAUD SECONDS TIMES-FILE [VMIN | video]
 * VMIN is the terminal's minimum count: 1 (the default, as cfmakeraw leaves it) returns from each
 * read with the bytes that are there; 36 returns with the whole reply. "video" makes video mode's
 * cycle instead (VMIN 1): a measurement request and its reply, then four video-block requests,
 * each answered by 128 raw bytes and followed by a character's time of watching for a byte more;
 * both queues are flushed before each block's request, as the program does.
 * Prints "exchanges wall_s cpu_s context_switches" (a video cycle is five exchanges); TIMES-FILE
 * gets the monotonic time (ns) of every request written, one a line. */
#define _GNU_SOURCE /* ppoll */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* Reads exactly `count` bytes; 0 when the line ended or failed first. */
static int read_all(int fd, unsigned char* into, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, into + got, count - got);
    if (n <= 0) return 0;
    got += (size_t)n;
  }
  return 1;
}

/* One video cycle; 0 on a failed read or write, or a block longer than 128 bytes. */
static int video_cycle(int fd, long long char_ns, long long* writes, long* exchanges) {
  unsigned char request[36] = {0x00, 0x55, 0x00, 0x08};
  unsigned char reply[129];
  writes[(*exchanges)++] = now_ns();
  if (write(fd, request, sizeof request) != (ssize_t)sizeof request) return 0;
  if (!read_all(fd, reply, 36)) return 0;
  for (int start = 0; start < 256; start += 64) {
    tcflush(fd, TCIOFLUSH);
    memset(request, 0, sizeof request);
    request[1] = 0x55;
    request[3] = 0x09;
    request[4] = (unsigned char)(start >> 8);
    request[5] = (unsigned char)(start & 0xFF);
    writes[(*exchanges)++] = now_ns();
    if (write(fd, request, sizeof request) != (ssize_t)sizeof request) return 0;
    if (!read_all(fd, reply, 128)) return 0;
    struct pollfd p = {fd, POLLIN, 0};
    const struct timespec wait = {0, char_ns};
    if (ppoll(&p, 1, &wait, NULL) > 0) return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const int video = argc == 6 && strcmp(argv[5], "video") == 0;
  const int minimum = argc == 6 && !video ? atoi(argv[5]) : 1;
  if (minimum < 1 || minimum > 36) return 2;
  const int baud = atoi(argv[2]) == 115200 ? 115200 : 19200;
  const speed_t speed = baud == 115200 ? B115200 : B19200;
  const long long span = (long long)(atof(argv[3]) * 1e9);
  const int fd = open(argv[1], O_RDWR | O_NOCTTY);
  struct termios t;
  if (fd < 0 || tcgetattr(fd, &t) != 0) return 1;
  cfmakeraw(&t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cc[VMIN] = (cc_t)minimum;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return 1;
  tcflush(fd, TCIOFLUSH);
  unsigned char request[36] = {0x00, 0x55, 0x00, 0x08}; /* measurement request, words zero */
  unsigned char reply[36];
  static long long writes[1 << 16];
  long exchanges = 0;
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  const long long start = now_ns();
  while (video && now_ns() - start < span && exchanges < (1 << 16) - 5) {
    if (!video_cycle(fd, 10LL * 1000000000LL / baud, writes, &exchanges)) return 1;
  }
  while (!video && now_ns() - start < span && exchanges < (1 << 16)) {
    writes[exchanges] = now_ns();
    if (write(fd, request, sizeof request) != (ssize_t)sizeof request) return 1;
    if (!read_all(fd, reply, sizeof reply)) return 1;
    ++exchanges;
  }
  const double wall = (double)(now_ns() - start) / 1e9;
  getrusage(RUSAGE_SELF, &after);
  const double cpu = (double)(after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                     (double)(after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                     (double)(after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                     (double)(after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
  const long switches = (after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw);
  FILE* f = fopen(argv[4], "w");
  for (long i = 0; f != NULL && i < exchanges; ++i) fprintf(f, "%lld\n", writes[i]);
  if (f != NULL) fclose(f);
  printf("%ld %.6f %.6f %ld\n", exchanges, wall, cpu, switches);
  close(fd);
  return 0;
}
