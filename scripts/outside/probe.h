// What the probes that measure the program from outside share: the clock, a process's figures from /proc, the
// framebuffer of an Xvfb started with -fbdir, and starting the program in a process group of its own.
#pragma once

#include <X11/XWDFile.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace probe {

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of all threads of a process.
inline double cpu_ms(pid_t pid) {
  clockid_t clock;
  timespec time{};
  if (clock_getcpuclockid(pid, &clock) == 0) clock_gettime(clock, &time);
  return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

inline double resident_mb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;
  return -1;
}

// The screen as Xvfb keeps it in its framebuffer file, read live.
struct Framebuffer {
  const char* bytes;
  size_t size, width, height;
  const uint32_t* pixels;
};

inline std::optional<Framebuffer> map_framebuffer(const char* path) {
  const int file = open(path, O_RDONLY);
  struct stat info;
  if (file < 0 || fstat(file, &info)) return std::nullopt;
  auto* bytes = static_cast<const char*>(mmap(nullptr, info.st_size, PROT_READ, MAP_SHARED, file, 0));
  close(file);
  if (bytes == MAP_FAILED) return std::nullopt;
  auto* header = reinterpret_cast<const XWDFileHeader*>(bytes);
  return Framebuffer{bytes, size_t(info.st_size), ntohl(header->pixmap_width), ntohl(header->pixmap_height),
                     reinterpret_cast<const uint32_t*>(bytes + ntohl(header->header_size) + ntohl(header->ncolors) * sz_XWDColor)};
}

// A band of screen rows, compared with how it looked at the last mark().
struct Band {
  const uint32_t* live;
  size_t size;
  std::vector<uint32_t> marked{};
  void mark() { marked.assign(live, live + size); }
  // How many pixels differ, counted up to `enough`: a poll stops once it knows, since each pass over the band
  // is processor time that the X server and the program measured may be waiting for. The first differing
  // block is found at memcmp's speed, and counting starts there.
  size_t changed(size_t enough = SIZE_MAX) const {
    constexpr size_t block = 1 << 16;
    size_t from = 0;
    while (from < size && std::memcmp(live + from, marked.data() + from, std::min(block, size - from) * 4) == 0)
      from += block;
    size_t count = 0;
    for (size_t i = from; i < size && count < enough; ++i) count += live[i] != marked[i];
    return count;
  }
  // Whether the band changed as a key shown does: in `enough` pixels, or in fewer across at least `columns` of
  // its `width` columns. A letter of a monospaced font typed over a point can change only 20 pixels, as few as
  // the caret's blink, which changes one or two columns alone.
  bool shows(size_t enough, size_t columns, size_t width) const {
    constexpr size_t block = 1 << 16;
    std::vector<bool> seen(width);
    size_t count = 0, spread = 0;
    for (size_t from = 0; from < size; from += block) {
      const size_t end = std::min(size, from + block);
      if (std::memcmp(live + from, marked.data() + from, (end - from) * 4) == 0) continue;
      for (size_t i = from; i < end; ++i) {
        if (live[i] == marked[i]) continue;
        if (++count >= enough) return true;
        if (!seen[i % width] && ++spread >= columns) return true;
        seen[i % width] = true;
      }
    }
    return false;
  }
};

// Starts the command in a process group of its own, so that killing the group ends what it started too; its
// output goes to the probe's standard error, which keeps the probe's own output for the figures.
inline pid_t launch(char** command) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(2, 1);
    execvp(command[0], command);
    _exit(127);
  }
  return pid;
}

// Ends what `launch` started with `command`. The program itself is killed with its group at once. A wrapper
// (PROGRAM naming a script that execs `perf record ... quorbin "$@"`, say) is asked to stop with SIGINT and,
// once the program under it has had a moment to quit, sees the rest of its group killed, so that it ends by
// itself and keeps what it wrote; only one still running 60 s on is killed. Whatever of the group outlives
// the wrapper is killed too, so that no program is left running into the next measure.
inline void end_program(pid_t pid, const char* command) {
  char named[PATH_MAX], running[PATH_MAX];
  const ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), running, sizeof running - 1);
  const bool wrapped = length > 0 && realpath(command, named) && std::string(named) != std::string(running, length);
  if (wrapped) {
    kill(pid, SIGINT);
    const auto waited = [pid](double for_ms) {
      for (const double from = now_ms(); now_ms() - from < for_ms;) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        usleep(10'000);
      }
      return false;
    };
    if (waited(2000)) {
      kill(-pid, SIGKILL);
      return;
    }
    if (DIR* processes = opendir("/proc")) {
      while (const dirent* entry = readdir(processes)) {
        const pid_t other = std::atoi(entry->d_name);
        if (other > 0 && other != pid && getpgid(other) == pid) kill(other, SIGKILL);
      }
      closedir(processes);
    }
    if (waited(60'000)) {
      kill(-pid, SIGKILL);
      return;
    }
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace probe
