// Measures from outside how the program searches and compiles, by watching its threads and processes in /proc
// and the framebuffer of an Xvfb started with -fbdir.
// usage: work_probe search|visual-search|replace-all|compile|frames|early-switch|open FRAMEBUFFER X Y COMMAND...
// All but early-switch click at X, Y in the source editor once the program has opened and been still for 3 s.
//   early-switch: switches to the visual editor (Ctrl+Alt+V) EARLY_MS (200) after the first frame with text,
//            while the open's background work goes on, and prints the main thread's longest stall, processor time
//            and queueing in the 3 s after the key, and when 60,000 pixels had changed after it.
//   search:  types a query (a word of the prose, or PROBE_QUERY) into Find and then into the project search,
//            a key every 150 ms, and prints the longest time that the main thread was away from its event loop
//            in each phase, and the most time it spent on a processor in one such stall: what a stall holds
//            beyond that is the wait for a processor on a loaded machine, or a call that blocked.
//   visual-search: switches to the visual editor with the button at VISUAL_AT, opens its find bar, types a
//            query into it a key every 150 ms, steps with Enter and Shift+Enter and closes it, and prints the
//            longest time that the main thread was away from its event loop while the bar opened, while the
//            query was typed and stepped through, and when idle before. It types 3 s after the bar opens, or
//            VISUAL_FIND_WAIT_MS.
//   replace-all: opens Find and Replace (Ctrl+Alt+F), types the query and a replacement for it, clicks Replace
//            All, and prints the longest time that the main thread was away from its event loop from the click on,
//            and the most time it spent on a processor in one such stall.
//   compile: saves and compiles (Ctrl+S) a few times, of a file already saved and just after typing a letter at
//            the end of its title, which changes the first page, and prints for each the time from the key to
//            the first TeX program's exec, what the program added to its TeX runs up to the end of the last,
//            the ratio of the time to that end to the TeX runs, and the longest that the main thread was away
//            from its event loop from the key until the PDF has been still for 2 s; of an edit, also the ratio
//            of the time to the new page on screen and the time from the end of the last TeX run to that
//            page; between rounds it runs the same TeX
//            commands by hand, with the arguments, folder and environment that the program gave them, so that
//            the fastest of those can be set beside the fastest in the program.
//   frames:  compiles (Ctrl+S) and waits for the PDF, then draws large frames: wheels the PDF down and pages
//            through it, wheels the source editor down and up, switches to the visual editor and wheels it,
//            resizes the window through a few sizes, switches back to the source editor, resizes it there, resizes
//            it again with a click, a letter, Shift+Down and Page Down some 40 ms after each step, and switches
//            once more to the visual editor. For each phase it prints the longest time that the main thread was away from its
//            event loop, the main thread's processor time, the time it waited to be given a processor, the time
//            it waited in writes and in
//            futex waits, and the X server's processor time when XSERVER_PID names it; with SHOTS=DIR it keeps a screen dump after each phase.
#include <X11/XWDFile.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probe.h"

using namespace probe;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> split_nul(const std::string& bytes) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find('\0', at);
    parts.push_back(bytes.substr(at, end - at));
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  return parts;
}

std::vector<int> numbers_in(const std::string& folder) {
  std::vector<int> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') found.push_back(std::atoi(entry->d_name));
    closedir(dir);
  }
  return found;
}

Display* display = nullptr;

void xdotool(const std::string& arguments) {
  if (std::system(("xdotool " + arguments).c_str()) != 0) std::fputs("xdotool failed\n", stderr);
}

void tap(KeySym symbol, KeySym modifier = NoSymbol) {
  if (std::getenv("PROBE_STALLS")) std::fprintf(stderr, "key %s at %.0f\n", XKeysymToString(symbol), now_ms());
  const KeyCode key = XKeysymToKeycode(display, symbol), held = modifier ? XKeysymToKeycode(display, modifier) : 0;
  if (held) XTestFakeKeyEvent(display, held, True, 0);
  XTestFakeKeyEvent(display, key, True, 0);
  XTestFakeKeyEvent(display, key, False, 0);
  if (held) XTestFakeKeyEvent(display, held, False, 0);
  XFlush(display);
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Watches where the main thread is: a stall lasts while it is anywhere but waiting for events.
class MainThread {
 public:
  explicit MainThread(pid_t pid)
      : file_(open(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall").c_str(), O_RDONLY)),
        schedstat_(open(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat").c_str(), O_RDONLY)) {
    thread_ = std::thread([this] { run(); });
  }
  ~MainThread() {
    done_ = true;
    thread_.join();
    close(file_);
    close(schedstat_);
  }
  // Starts a phase; returns the longest stall of the phase before.
  double phase() {
    phase_start_ = true;
    while (phase_start_) pause_ms(1);
    return last_longest_;
  }
  // Of the phase before, as often as it was looked at: the time the main thread waited, off the processor, in
  // writes to a file or socket, in the X library's wait on its connection (for the server to read the pixels
  // that fill it, or for a reply), and in futex waits (for another thread, or for a reply that another thread
  // reads). A thread on the processor shows as running, in a call or not.
  double writing_ms() const { return last_writing_; }
  double futex_ms() const { return last_futex_; }
  // Of the phase before, the most time that the main thread spent on a processor in one stall: the work the
  // program did there, where the rest of a stall is the wait for a processor that the machine's load makes.
  double most_running_ms() const { return last_most_running_; }

 private:
  // Of the calls that an event loop waits in: poll, select, epoll_wait, ppoll, pselect6, epoll_pwait,
  // epoll_pwait2. But a poll of one descriptor with no timeout is the X library waiting on the server's
  // connection, to write pixels the server has not yet read or to read a reply, which the event loop never
  // does (it polls its own wake-up descriptor beside the connection): that is a stall, on the X server.
  static bool waits_for_events(const char* state) {
    const int call = std::atoi(state);
    if (std::strncmp(state, "running", 7) == 0) return false;
    if (call == 7) {
      unsigned long long descriptors = 0, count = 0, timeout = 0;
      return std::sscanf(state, "%*d %llx %llx %llx", &descriptors, &count, &timeout) != 3 || count != 1 ||
             static_cast<int>(timeout & 0xffffffff) != -1;
    }
    return call == 23 || call == 232 || call == 270 || call == 271 || call == 281 || call == 441;
  }
  void run() {
    char state[256];
    double busy_since = -1, longest = 0, most_running = 0, writing = 0, futex = 0, last = now_ms();
    // When the main thread was last seen busy. The probe waits for a processor on a loaded machine too, and a
    // stall that ends while it is not looking is seen to end only when it looks again: it lasted at least
    // from its start to that last look.
    double seen_busy = 0;
    // The thread's time on a processor and in the run queue when the stall going on began, and the system
    // calls it was seen in meanwhile, by number, with the time in each: it shows as running while it waits
    // for a processor too, so the calls are where it was blocked.
    Scheduled at_start;
    std::map<int, double> blocked_in;
    const auto end_stall = [&](double at) {
      const Scheduled now = scheduled();
      const double running = now.running_ms - at_start.running_ms, queued = now.queued_ms - at_start.queued_ms;
      if (at - busy_since >= report_from_) {
        std::string calls;
        for (const auto& [call, ms] : blocked_in)
          if (ms >= 0.5) calls += fmt_call(call, ms);
        if (at - seen_busy >= 1) calls += fmt_late(at - seen_busy, seen_busy - busy_since);
        std::fprintf(stderr, "stall %.1f ms at %.0f, %.1f ms of it on a processor, %.1f ms queued for one%s\n",
                     at - busy_since, busy_since, running, queued, calls.c_str());
      }
      blocked_in.clear();
      longest = std::max(longest, at - busy_since), most_running = std::max(most_running, running);
      at_start = now;
    };
    while (!done_) {
      const ssize_t size = pread(file_, state, sizeof state - 1, 0);
      const double at = now_ms();
      state[std::max<ssize_t>(size, 0)] = 0;
      const bool busy = size > 0 && !waits_for_events(state);
      // write, writev, sendmsg, and a poll that is a stall, the X library's; futex.
      const int call = busy && std::strncmp(state, "running", 7) != 0 ? std::atoi(state) : -1;
      if (call == 1 || call == 20 || call == 46 || call == 7) writing += at - last;
      if (call == 202) futex += at - last;
      if (busy_since >= 0 && call >= 0) blocked_in[call] += at - last;
      last = at;
      if (busy) seen_busy = at;
      if (busy && busy_since < 0) busy_since = at, at_start = scheduled();
      if (!busy && busy_since >= 0) end_stall(at), busy_since = -1;
      if (phase_start_) {
        // A stall going on counts in both phases, from where the new one starts.
        if (busy_since >= 0) end_stall(at), busy_since = at;
        last_longest_ = longest, last_most_running_ = most_running, last_writing_ = writing, last_futex_ = futex;
        longest = most_running = writing = futex = 0;
        phase_start_ = false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  struct Scheduled {
    double running_ms = 0, queued_ms = 0;
  };
  // ", 2.5 ms in system call 61", for the list of a stall.
  static std::string fmt_call(int call, double ms) {
    char text[64];
    std::snprintf(text, sizeof text, ", %.1f ms in system call %d", ms, call);
    return text;
  }
  // ", the probe looked 6.2 ms late, at least 1.3 ms", for the list of a stall whose end the probe saw late.
  static std::string fmt_late(double late_ms, double at_least_ms) {
    char text[96];
    std::snprintf(text, sizeof text, ", the probe looked %.1f ms late, at least %.1f ms", late_ms, at_least_ms);
    return text;
  }
  // The thread's time on a processor and waiting in the run queue for one.
  Scheduled scheduled() const {
    char text[128];
    const ssize_t size = pread(schedstat_, text, sizeof text - 1, 0);
    text[std::max<ssize_t>(size, 0)] = 0;
    double running = 0, queued = 0;
    std::sscanf(text, "%lf %lf", &running, &queued);
    return {running / 1e6, queued / 1e6};
  }
  int file_, schedstat_;
  // PROBE_STALLS=MS lists on the standard error every stall that long or longer, with how much of it the main
  // thread was on a processor, waited in the run queue for one, and was blocked in each system call, and, when
  // the probe looked again a millisecond or more after it last saw the thread busy, how late and how long the
  // stall was at least.
  double report_from_ = std::getenv("PROBE_STALLS") ? std::atof(std::getenv("PROBE_STALLS")) : 1e9;
  std::thread thread_;
  std::atomic<bool> done_ = false, phase_start_ = false;
  std::atomic<double> last_longest_ = 0, last_most_running_ = 0, last_writing_ = 0, last_futex_ = 0;
};

// The word typed into the find bars: one of the prose that the visual editor shows as well as the source,
// where a word found only in environment names finds nothing. PROBE_QUERY=WORD types another.
std::string search_query() {
  const char* query = std::getenv("PROBE_QUERY");
  return query ? query : "compact";
}

int search(pid_t pid) {
  MainThread main_thread(pid);
  // The first key from the fake keyboard, after the fake pointer's click, makes the server switch the core
  // keyboard to it, and the toolkit reads the key map and its compose table again (about 3 ms). A real
  // keyboard's keys come from one device, so a lone Shift makes that switch before anything is measured.
  tap(XK_Shift_L);
  pause_ms(500);
  main_thread.phase();
  pause_ms(2000);
  const double idle = main_thread.phase();
  const auto query = [] {
    for (const char letter : search_query()) tap(letter), pause_ms(150);
  };
  tap(XK_f, XK_Control_L);
  pause_ms(300);
  query();
  for (int next = 0; next < 3; ++next) tap(XK_Return), pause_ms(150);
  pause_ms(1000);
  tap(XK_Escape);
  pause_ms(1000);
  const double find = main_thread.phase(), find_running = main_thread.most_running_ms();
  xdotool("key ctrl+shift+f");
  pause_ms(300);
  query();
  pause_ms(2000);
  for (int next = 0; next < 3; ++next) tap(XK_Down), pause_ms(150);
  tap(XK_Escape);
  pause_ms(1000);
  const double project = main_thread.phase(), project_running = main_thread.most_running_ms();
  std::printf(R"({"idle_stall_ms":%.1f,"find_stall_ms":%.1f,"project_search_stall_ms":%.1f,"find_running_ms":%.1f,"project_search_running_ms":%.1f})" "\n",
              idle, find, project, find_running, project_running);
  return 0;
}

int visual_search(pid_t pid) {
  MainThread main_thread(pid);
  tap(XK_Shift_L);
  pause_ms(500);
  // The Visual button of the title bar.
  const char* button = std::getenv("VISUAL_AT");
  xdotool(std::string("mousemove ") + (button ? button : "1101 52") + " click 1");
  pause_ms(4000);
  XTestFakeMotionEvent(display, -1, 1598, 998, 0);
  XSync(display, False);
  tap(XK_Shift_L);
  pause_ms(1000);
  main_thread.phase();
  pause_ms(2000);
  const double idle = main_thread.phase();
  tap(XK_f, XK_Control_L);
  // Long enough for the shown text of a book to be built; VISUAL_FIND_WAIT_MS shorter has the query typed
  // and stepped through while it is built.
  pause_ms(std::getenv("VISUAL_FIND_WAIT_MS") ? std::atoi(std::getenv("VISUAL_FIND_WAIT_MS")) : 3000);
  const double open = main_thread.phase(), open_running = main_thread.most_running_ms();
  for (const char letter : search_query()) tap(letter), pause_ms(150);
  for (int next = 0; next < 3; ++next) tap(XK_Return), pause_ms(150);
  tap(XK_Return, XK_Shift_L);
  pause_ms(1000);
  tap(XK_Escape);
  pause_ms(1000);
  const double typing = main_thread.phase(), typing_running = main_thread.most_running_ms();
  std::printf(R"({"idle_stall_ms":%.1f,"visual_find_open_stall_ms":%.1f,"visual_find_typing_stall_ms":%.1f,"visual_find_open_running_ms":%.1f,"visual_find_typing_running_ms":%.1f})" "\n",
              idle, open, typing, open_running, typing_running);
  return 0;
}

// Opens Find and Replace, types the query and its replacement, PROBE_REPLACEMENT or the query with its last
// letter made a "k" ("q" for a "k"), into the field at REPLACE_AT, and clicks Replace All at REPLACE_ALL_AT.
int replace_all(pid_t pid) {
  MainThread main_thread(pid);
  tap(XK_Shift_L);
  pause_ms(500);
  main_thread.phase();
  const auto at = [](const char* name, const char* otherwise) {
    const char* place = std::getenv(name);
    return std::string("mousemove ") + (place ? place : otherwise) + " click 1";
  };
  const std::string query = search_query();
  // One that the query does not find again.
  std::string replacement = std::getenv("PROBE_REPLACEMENT") ? std::getenv("PROBE_REPLACEMENT") : query;
  if (!std::getenv("PROBE_REPLACEMENT")) replacement.back() = replacement.back() == 'k' ? 'q' : 'k';
  xdotool("key ctrl+alt+f");
  pause_ms(1000);
  for (const char letter : query) tap(letter), pause_ms(150);
  pause_ms(2000);
  xdotool(at("REPLACE_AT", "484 120"));
  pause_ms(500);
  for (const char letter : replacement) tap(letter), pause_ms(100);
  pause_ms(3000);
  main_thread.phase();
  xdotool(at("REPLACE_ALL_AT", "893 120"));
  pause_ms(4000);
  const double replaced = main_thread.phase(), replaced_running = main_thread.most_running_ms();
  std::printf(R"({"replace_all_stall_ms":%.1f,"replace_all_running_ms":%.1f})" "\n", replaced, replaced_running);
  return 0;
}

// A process that the program started, directly or through another.
struct Child {
  std::string name;
  double seen = 0, gone = 0;
  std::vector<std::string> arguments, environment;
  std::string folder;
};

bool is_tex(const std::string& name) {
  static const std::set<std::string> names{"pdflatex", "xelatex", "lualatex", "latex", "latexmk", "bibtex", "bibtex8", "biber", "makeindex", "tectonic", "pdftex", "xetex", "luatex"};
  return names.contains(name);
}

// Sweeps the program's descendants and notes when each TeX program appears and ends.
class Children {
 public:
  explicit Children(pid_t pid) : pid_(pid) { thread_ = std::thread([this] { run(); }); }
  ~Children() {
    done_ = true;
    thread_.join();
  }
  // The TeX processes seen since `since`, in the order they appeared, once none has run for a second: a
  // compile of several passes leaves moments between them with none.
  std::vector<Child> finished_since(double since) {
    std::lock_guard lock(mutex_);
    std::vector<Child> found;
    for (const auto& [pid, child] : children_)
      if (child.seen >= since && is_tex(child.name)) {
        if (child.gone == 0) return {};
        found.push_back(child);
      }
    std::ranges::sort(found, {}, &Child::gone);
    if (!found.empty() && now_ms() - found.back().gone < 1000) return {};
    std::ranges::sort(found, {}, &Child::seen);
    return found;
  }

 private:
  void run() {
    while (!done_) {
      std::set<int> alive;
      std::vector<int> parents{pid_};
      while (!parents.empty()) {
        const int parent = parents.back();
        parents.pop_back();
        const std::string tasks = "/proc/" + std::to_string(parent) + "/task/";
        for (const int task : numbers_in(tasks)) {
          std::istringstream list(slurp(tasks + std::to_string(task) + "/children"));
          for (int child; list >> child;) alive.insert(child), parents.push_back(child);
        }
      }
      const double at = now_ms();
      std::lock_guard lock(mutex_);
      for (const int pid : alive) {
        const std::string base = "/proc/" + std::to_string(pid);
        std::string name = slurp(base + "/comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        Child& child = children_[pid];
        if (child.name != name && is_tex(name)) {
          child = {name, at};
        } else if (child.name.empty()) {
          child.name = name;
        }
        // Just after the exec that renames it, a process may not have its command line yet.
        if (is_tex(child.name) && child.arguments.empty()) {
          child.arguments = split_nul(slurp(base + "/cmdline"));
          child.environment = split_nul(slurp(base + "/environ"));
          char folder[4096];
          const ssize_t size = readlink((base + "/cwd").c_str(), folder, sizeof folder);
          child.folder.assign(folder, std::max<ssize_t>(size, 0));
        }
      }
      for (auto& [pid, child] : children_)
        if (child.gone == 0 && !alive.contains(pid)) child.gone = at;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  pid_t pid_;
  std::thread thread_;
  std::atomic<bool> done_ = false;
  std::mutex mutex_;
  std::map<int, Child> children_;
};

double run_by_hand(const std::vector<Child>& runs) {
  const double start = now_ms();
  for (const Child& run : runs) {
    if (run.arguments.empty()) {
      std::fprintf(stderr, "%s ended before its command line could be read\n", run.name.c_str());
      continue;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> arguments, environment;
      for (const auto& argument : run.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
      for (const auto& variable : run.environment) environment.push_back(const_cast<char*>(variable.c_str()));
      arguments.push_back(nullptr), environment.push_back(nullptr);
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, 0), dup2(nothing, 1), dup2(nothing, 2);
      if (chdir(run.folder.c_str()) != 0) _exit(126);
      execvpe(arguments[0], arguments.data(), environment.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126)
      std::fprintf(stderr, "%s in %s could not run by hand (status %d)\n", run.arguments[0].c_str(), run.folder.c_str(), status);
  }
  return now_ms() - start;
}

// The part of the screen that shows the PDF, in the program's layout at its first start: the right of the
// window, below the toolbars and above the status bar.
struct PdfPane {
  const uint32_t* live;
  size_t width, left, top, bottom;
  std::vector<uint32_t> marked{};
  void mark() { marked.assign(live + top * width, live + bottom * width); }
  size_t changed() const {
    size_t count = 0;
    for (size_t row = top; row < bottom; ++row)
      for (size_t column = left; column < width; ++column)
        count += live[row * width + column] != marked[(row - top) * width + column];
    return count;
  }
};

// The number of the line that sets the title, or 0.
int title_line(const std::string& file) {
  std::istringstream lines(slurp(file));
  int number = 1;
  for (std::string line; std::getline(lines, line); ++number)
    if (line.starts_with("\\title{")) return number;
  return 0;
}

int compile(pid_t pid, PdfPane pdf, const std::string& file) {
  Children children(pid);
  MainThread main_thread(pid);
  // The caret goes before the brace that closes the title, whose page is the one shown first.
  const int title = title_line(file);
  if (title == 0) return std::fputs("the file sets no title\n", stderr), 1;
  xdotool("key ctrl+Home");
  for (int line = 1; line < title; ++line) tap(XK_Down);
  tap(XK_End), tap(XK_Left);
  pause_ms(300);
  struct Round {
    double exec = 0, ended = 0, shown = 0, tex = 0, hand = 0, stall = 0;
    size_t runs = 0;
    double running = 0;
  };
  std::vector<Round> rounds;
  // The first compile of a project makes its auxiliary files and counts for nothing. Then a compile just
  // after an edit, which saves first, takes turns with one of a file already saved.
  std::vector<Round> clean;
  for (int round = 0; round < 7; ++round) {
    const bool edited = round % 2 == 1;
    // What the compile before it set going, such as reading the new PDF, has ended.
    for (double from = now_ms(), used = cpu_ms(pid); now_ms() - from < 120'000;) {
      pause_ms(1000);
      const double cpu = cpu_ms(pid);
      if (cpu - std::exchange(used, cpu) < 50) break;
    }
    if (edited) tap(XK_x), pause_ms(150);
    pdf.mark();
    main_thread.phase();
    const double key = now_ms();
    tap(XK_s, XK_Control_L);
    // Shown: the last change of the PDF before the compile has ended and the PDF has been still for 2 s.
    std::vector<Child> runs;
    double shown = 0, still = key;
    while (now_ms() - key < 600'000 && ((runs = children.finished_since(key)).empty() || now_ms() - still < 2000)) {
      if (pdf.changed() > 200) pdf.mark(), shown = still = now_ms();
      pause_ms(1);
    }
    if (runs.empty()) return std::fputs("no TeX program ran\n", stderr), 1;
    const double ended = std::ranges::max(runs, {}, &Child::gone).gone;
    double tex = 0;
    for (const Child& run : runs) tex += run.gone - run.seen;
    // From the key to the end of the stillness: reading the log, the numbers and the PDF's text come after the
    // page.
    const double stall = main_thread.phase();
    Round figures{runs.front().seen - key, ended - key, std::max(shown, ended) - key, tex, 0, stall, runs.size(),
                  main_thread.most_running_ms()};
    figures.hand = run_by_hand(runs);
    if (round > 0) (edited ? rounds : clean).push_back(figures);
    {
      std::fprintf(stderr, "round %d, %.0f ms to the first:", round, figures.exec);
      for (const Child& run : runs) std::fprintf(stderr, " %s (%.0f ms)", run.name.c_str(), run.gone - run.seen);
      std::fprintf(stderr, ", %.0f ms by hand, longest stall %.1f ms (%.1f ms on a processor at most)", figures.hand,
                   figures.stall, figures.running);
      if (edited) std::fprintf(stderr, ", the page shown %.0f ms after the end", figures.shown - figures.ended);
      std::fprintf(stderr, "\n");
    }
    pause_ms(1000);
  }
  // TeX's own time varies from run to run by more than the program adds, so the program's time is set beside
  // that of the TeX runs it made, and those beside the same runs by hand.
  const auto print = [](const char* name, std::vector<Round> rounds, bool edited) {
    const auto median = [&](auto figure) {
      std::vector<double> values;
      for (const Round& round : rounds) values.push_back(figure(round));
      std::ranges::sort(values);
      return values[values.size() / 2];
    };
    const auto fastest = [&](double Round::*field) { return std::ranges::min(rounds, {}, field).*field; };
    std::printf(R"("%s":{"tex_runs":%zu,"key_to_first_exec_ms":%.1f,"slowest_key_to_first_exec_ms":%.1f,"added_ms":%.0f,"ratio":%.3f,"longest_stall_ms":%.1f,"longest_running_ms":%.1f,"tex_ms":%.0f,"by_hand_ms":%.0f)",
                name, rounds.front().runs, fastest(&Round::exec), std::ranges::max(rounds, {}, &Round::exec).exec,
                median([](const Round& round) { return round.ended - round.tex; }),
                median([](const Round& round) { return round.ended / round.tex; }),
                std::ranges::max(rounds, {}, &Round::stall).stall, std::ranges::max(rounds, {}, &Round::running).running,
                fastest(&Round::tex), fastest(&Round::hand));
    if (edited)
      std::printf(R"(,"ratio_shown":%.3f,"end_to_shown_ms":%.0f)",
                  median([](const Round& round) { return round.shown / round.tex; }),
                  median([](const Round& round) { return round.shown - round.ended; }));
    std::printf("%s", edited ? "}}\n" : "},");
  };
  std::printf("{");
  print("saved", clean, false);
  print("edited", rounds, true);
  return 0;
}


// A thread's time on a processor and its time waiting in the run queue for one, from its schedstat.
struct Scheduled {
  double running_ms = 0, waiting_ms = 0;
};

Scheduled scheduled(pid_t pid, pid_t thread) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
  double running = 0, waiting = 0;
  in >> running >> waiting;
  return {running / 1e6, waiting / 1e6};
}

void wheel(unsigned button, int clicks, int gap_ms) {
  for (int click = 0; click < clicks; ++click) {
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, 0);
    XFlush(display);
    pause_ms(gap_ms);
  }
}

void point_at(int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  pause_ms(300);
}

// The window manager's frame of the window that has the focus: the child of the root above it.
Window focused_top_level() {
  Window window = 0, root = DefaultRootWindow(display);
  int revert = 0;
  XGetInputFocus(display, &window, &revert);
  for (Window at = window; at != 0 && at != root;) {
    Window parent = 0, top = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, at, &top, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) return at;
    at = parent;
  }
  return window;
}

void set_maximized(bool maximized) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = focused_top_level();
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximized ? 1 : 0;
  event.xclient.data.l[1] = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  event.xclient.data.l[2] = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  event.xclient.data.l[3] = 1;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

int frames(pid_t pid, PdfPane pdf, const Framebuffer& screen) {
  const pid_t server = std::getenv("XSERVER_PID") ? std::atoi(std::getenv("XSERVER_PID")) : 0;
  const char* shots = std::getenv("SHOTS");
  Children children(pid);
  tap(XK_Shift_L);
  pause_ms(500);
  // The PDF: the compile has ended and the pane has been still for 2 s since it last changed.
  pdf.mark();
  const double key = now_ms();
  tap(XK_s, XK_Control_L);
  bool shown = false;
  for (double still = key; now_ms() - key < 600'000;) {
    if (pdf.changed() > 200) pdf.mark(), shown = true, still = now_ms();
    if (shown && !children.finished_since(key).empty() && now_ms() - still > 2000) break;
    pause_ms(5);
  }
  if (!shown) return std::fputs("the PDF was not shown\n", stderr), 1;
  std::fprintf(stderr, "the PDF shown %.0f ms after Ctrl+S\n", now_ms() - key);

  MainThread main_thread(pid);
  struct Phase {
    std::string name;
    double stall, running, waiting, writing, futex, server;
  };
  std::vector<Phase> phases;
  Scheduled before = scheduled(pid, pid);
  double server_before = server ? cpu_ms(server) : 0;
  const auto begin = [&] {
    main_thread.phase();
    before = scheduled(pid, pid);
    server_before = server ? cpu_ms(server) : 0;
  };
  // A phase ends a second after its last input, so that the frames it asked for are counted in it.
  const auto end = [&](const char* name) {
    pause_ms(1000);
    const double stall = main_thread.phase();
    const Scheduled after = scheduled(pid, pid);
    phases.push_back({name, stall, after.running_ms - before.running_ms, after.waiting_ms - before.waiting_ms,
                      main_thread.writing_ms(), main_thread.futex_ms(), server ? cpu_ms(server) - server_before : 0});
    if (shots && *shots)
      std::ofstream(std::string(shots) + "/" + std::to_string(phases.size()) + "-" + name + ".xwd", std::ios::binary)
          .write(screen.bytes, screen.size);
  };
  // The window, taken out of its maximised state, goes through sizes of the screen's and back.
  // With `then`, each step is followed some 40 ms later by then(step), before the frames after it are drawn.
  const auto resize = [&](const char* name, const std::function<void(int)>& then = {}) {
    set_maximized(false);
    pause_ms(1000);
    begin();
    int step = 0;
    for (const char* size : {"1200 800", "1400 900", "1000 700", "1600 1000"}) {
      xdotool(std::string("getactivewindow windowsize ") + size);
      if (then) pause_ms(40), then(step++);
      pause_ms(then ? 660 : 700);
    }
    end(name);
    set_maximized(true);
    pause_ms(1000);
  };
  const int pdf_x = int(screen.width * 78 / 100), pdf_y = int(screen.height / 2);
  const int source_x = int(screen.width * 32 / 100), source_y = int(screen.height * 42 / 100);

  begin();
  pause_ms(2000);
  end("idle");
  point_at(pdf_x, pdf_y);
  begin();
  wheel(Button5, 60, 25);
  end("pdf_wheel");
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  pause_ms(500);
  begin();
  for (int page = 0; page < 20; ++page) tap(XK_Next), pause_ms(60);
  end("pdf_pagedown");
  point_at(source_x, source_y);
  begin();
  wheel(Button5, 40, 25);
  wheel(Button4, 40, 25);
  end("source_wheel");
  // The source editor takes the focus, so that the shortcut goes to it.
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  pause_ms(500);
  begin();
  xdotool("key ctrl+alt+v");
  pause_ms(3000);
  end("to_visual");
  begin();
  wheel(Button5, 40, 25);
  wheel(Button4, 40, 25);
  end("visual_wheel");
  resize("resize");
  begin();
  xdotool("key ctrl+alt+v");
  pause_ms(3000);
  end("to_source");
  // The same sizes with the source editor on screen, scrolled some way into the text.
  point_at(source_x, source_y);
  wheel(Button5, 80, 10);
  resize("source_resize");
  // Once more, with what one does next: a click in the text, a letter, Shift+Down and Page Down.
  resize("source_resize_input", [&](int step) {
    if (step == 0) {
      XTestFakeMotionEvent(display, -1, source_x, source_y, 0);
      XTestFakeButtonEvent(display, 1, True, 0);
      XTestFakeButtonEvent(display, 1, False, 0);
      XFlush(display);
    } else {
      tap(std::array{XK_x, XK_Down, XK_Next}[step - 1], step == 2 ? XK_Shift_L : NoSymbol);
    }
  });
  // A later switch, which finds the visual editor's rows and pictures made by the first.
  begin();
  xdotool("key ctrl+alt+v");
  pause_ms(3000);
  end("to_visual_again");

  std::printf("{");
  for (size_t at = 0; at < phases.size(); ++at) {
    const Phase& phase = phases[at];
    std::printf(R"(%s"%s":{"stall_ms":%.1f,"main_cpu_ms":%.0f,"main_queued_ms":%.0f,"main_writing_ms":%.1f,"main_futex_ms":%.1f)",
                at ? "," : "", phase.name.c_str(), phase.stall, phase.running, phase.waiting, phase.writing, phase.futex);
    if (server) std::printf(R"(,"server_cpu_ms":%.0f)", phase.server);
    std::printf("}");
  }
  std::printf("}\n");
  return 0;
}
// The switch to the visual editor EARLY_MS (200) after the first frame with text, while the open's background
// work goes on: the main thread's longest stall, processor time and queueing in the 3 s after the key, and
// how long after the key 60,000 pixels had changed, as the visual editor's rows replace the source.
int early_switch(pid_t pid, Band& screen) {
  const double start = now_ms();
  tap(XK_Shift_L);
  while (screen.changed(20'000) < 20'000) {
    if (waitpid(pid, nullptr, WNOHANG) == pid || now_ms() - start > 60'000)
      return std::fputs("no frame with text\n", stderr), 1;
    pause_ms(2);
  }
  const double text = now_ms();
  const double early = std::getenv("EARLY_MS") ? std::atof(std::getenv("EARLY_MS")) : 200;
  MainThread main_thread(pid);
  pause_ms(std::max(0, int(early - (now_ms() - text))));
  main_thread.phase();
  const Scheduled before = scheduled(pid, pid);
  screen.mark();
  const double key = now_ms();
  xdotool("key ctrl+alt+v");
  double rows = -1;
  while (now_ms() - key < 3000) {
    if (rows < 0 && screen.changed(60'000) >= 60'000) rows = now_ms() - key;
    pause_ms(2);
  }
  const double stall = main_thread.phase();
  const Scheduled after = scheduled(pid, pid);
  std::printf(R"({"text_ms":%.0f,"key_ms":%.0f,"stall_ms":%.1f,"main_cpu_ms":%.0f,"main_queued_ms":%.0f,"rows_shown_ms":%.0f})"
              "\n",
              text - start, key - start, stall, after.running_ms - before.running_ms,
              after.waiting_ms - before.waiting_ms, rows);
  pause_ms(2000);
  return 0;
}

// Pixels of a band of the screen that differ from its most common colour, the ground that text is drawn on,
// and from the screen as it was before the program drew (`before`): a window half painted over the black of the
// empty screen shows no text.
size_t ink(const uint32_t* pixels, const uint32_t* before, size_t width, size_t left, size_t right, size_t top,
           size_t bottom) {
  std::map<uint32_t, size_t> seen;
  for (size_t y = top; y < bottom; y += 16)
    for (size_t x = left; x < right; x += 16) ++seen[pixels[y * width + x]];
  uint32_t ground = 0;
  size_t most = 0;
  for (const auto& [colour, count] : seen)
    if (count > most) ground = colour, most = count;
  size_t count = 0;
  for (size_t y = top; y < bottom; ++y)
    for (size_t x = left; x < right; ++x) {
      const uint32_t pixel = pixels[y * width + x];
      count += pixel != ground && pixel != before[y * width + x];
    }
  return count;
}

// The open of a file from the command line: when its text is first on screen (INK_PIXELS, 12,000, pixels of ink
// in the editor's band), the main thread's longest stall up to then and in the 4 s after, when the last large
// repaint of those 4 s came, and the processor time of the whole open. With PREPARE=visual it switches to the
// visual editor once the program is still, and with PREPARE=source leaves it as it is, and then asks it to quit,
// which keeps the mode for the next open; it prints nothing.
int open_text(pid_t pid, Band& screen, const Framebuffer& framebuffer) {
  const double start = now_ms();
  const size_t width = framebuffer.width, height = framebuffer.height;
  if (const char* prepare = std::getenv("PREPARE")) {
    double painted = 0, active = start;
    while (now_ms() - start < 120'000 && (painted == 0 || now_ms() - active < 3000)) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return std::fputs("the program ended\n", stderr), 1;
      if (screen.changed() > 20'000) screen.mark(), active = painted = now_ms();
      pause_ms(5);
    }
    if (std::string(prepare) == "visual") tap(XK_Shift_L), pause_ms(300), xdotool("key ctrl+alt+v"), pause_ms(4000);
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 1000 && waitpid(pid, nullptr, WNOHANG) != pid; ++waited) pause_ms(10);
    return 0;
  }
  MainThread main_thread(pid);
  const size_t enough = std::getenv("INK_PIXELS") ? std::atol(std::getenv("INK_PIXELS")) : 12'000;
  // A frame is read as it is being written: the text counts once two looks 10 ms apart find it.
  double text = -1, seen = -1;
  std::string shot;
  while (text < 0) {
    if (waitpid(pid, nullptr, WNOHANG) == pid || now_ms() - start > 60'000)
      return std::fputs("no frame with text\n", stderr), 1;
    const double at = now_ms();
    if (ink(framebuffer.pixels, screen.marked.data(), width, width * 22 / 100, width * 60 / 100, height * 15 / 100, height * 90 / 100) < enough)
      seen = -1;
    else if (seen < 0)
      seen = at, shot.assign(framebuffer.bytes, framebuffer.size);
    else if (at - seen >= 10)
      text = seen;
    pause_ms(2);
  }
  const double before = main_thread.phase();
  if (const char* shots = std::getenv("SHOTS"))
    std::ofstream(std::string(shots) + "/text.xwd", std::ios::binary) << shot;
  screen.mark();
  double painted = text;
  while (now_ms() - text < 4000) {
    if (screen.changed(20'000) >= 20'000) screen.mark(), painted = now_ms();
    pause_ms(5);
  }
  const double after = main_thread.phase();
  std::printf(R"({"text_ms":%.0f,"stall_to_text_ms":%.1f,"stall_after_text_ms":%.1f,"last_repaint_ms":%.0f,"cpu_ms":%.0f})" "\n",
              text - start, before, after, painted - start, cpu_ms(pid));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return std::fputs("usage: work_probe search|visual-search|replace-all|compile|frames|early-switch|open FRAMEBUFFER X Y COMMAND...\n", stderr), 2;
  const std::string mode = argv[1];
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const auto framebuffer = probe::map_framebuffer(argv[2]);
  display = XOpenDisplay(nullptr);
  if (!framebuffer || !display) return std::fputs("no framebuffer or display\n", stderr), 2;
  const auto [bytes, size, width, height, pixels] = *framebuffer;
  Band screen{pixels, width * height};

  screen.mark();
  const double start = now_ms();
  const pid_t pid = launch(argv + 5);
  if (mode == "early-switch" || mode == "open") {
    const int status = mode == "open" ? open_text(pid, screen, *framebuffer) : early_switch(pid, screen);
    if (const char* shot = std::getenv("PROBE_SHOT")) std::ofstream(shot, std::ios::binary).write(bytes, size);
    end_program(pid, argv[5]);
    return status;
  }
  // Open: the last large repaint before the program has been still, on screen and on the processor, for 3 s.
  double painted = 0, active = start, used = 0;
  while (now_ms() - start < 180'000 && (painted == 0 || now_ms() - active < 3000)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::fputs("the program ended\n", stderr), 1;
    if (screen.changed() > 20'000) screen.mark(), active = painted = now_ms();
    if (const double cpu = cpu_ms(pid); cpu - used > 100) used = cpu, active = now_ms();
    pause_ms(5);
  }
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  pause_ms(2000);

  const int status = mode == "search"          ? search(pid)
                     : mode == "visual-search" ? visual_search(pid)
                     : mode == "replace-all"   ? replace_all(pid)
                     : mode == "compile" ? compile(pid, {pixels, width, width * 62 / 100, height * 12 / 100, height * 96 / 100}, argv[argc - 1])
                     : mode == "frames"  ? frames(pid, {pixels, width, width * 62 / 100, height * 12 / 100, height * 96 / 100}, *framebuffer)
                                         : 2;
  if (const char* shot = std::getenv("PROBE_SHOT")) std::ofstream(shot, std::ios::binary).write(bytes, size);
  end_program(pid, argv[5]);
  return status;
}
